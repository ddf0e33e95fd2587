/*
 * Builds a side panel for a recording root folder, one of seven file formats and a bitrate, and
 * shows it for the radio set or another set. open loads the given values into the controls, and
 * values() reads them back as they stand. The chosen format decides whether the bitrate drop-down
 * is enabled, and every path that changes the format re-derives that. The folder field's validator
 * refuses a "^" or control character while typing, and the folder picker applies the same check to
 * the paths it sets.
 */
#include "app/record_settings_panel.h"

#include "app/dialogs.h"
#include "app/form_builders.h"
#include "app/setting_text.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QRadioButton>

namespace tavelo {

using namespace form;

namespace {

// Indices 0 to 2 enable the bitrate drop-down; 3 and every later index disable it.
constexpr int kFirstFormatWithoutBitrate = 3;  // FLAC, APE, WV and WAVE have no bitrate

}  // namespace

RecordSettingsPanel::RecordSettingsPanel(QWidget* parent)
    : SidePanel(parent, "p_recSet", QRect(16, 134, 376, 236)) {
  folder_ = edit(this, "ERecDir", QRect(8, 42, 318, 22));
  folder_->setValidator(new SettingTextValidator(folder_));
  caption(folder_, QStringLiteral("Record Root Directory"), QRect(8, 22, 200, 18));
  connect(button(this, "BRecDir", QStringLiteral(">>"), QRect(330, 42, 36, 22)), &QPushButton::clicked, this,
          &RecordSettingsPanel::chooseFolderClicked);
  auto* group = place(new QGroupBox(QStringLiteral("Record File Format"), this), "RGRecFileFormat",
                      QRect(8, 70, 200, 160));
  formats_ = radioItems<kRecordFormatCount>(
      group,
      {QStringLiteral("MP3 file"), QStringLiteral("AAC file"), QStringLiteral("OGG file"), QStringLiteral("FLAC file"),
       QStringLiteral("APE file"), QStringLiteral("WV file"), QStringLiteral("WAVE file")},
      18, 19);
  // MP3 starts checked, so a format is already checked before open sets the stored one.
  formats_[0]->setChecked(true);
  for (QRadioButton* format : formats_)
    connect(format, &QRadioButton::clicked, this, &RecordSettingsPanel::RGRecFileFormatClick);
  bitrate_ = dropDown(this, "cb_bitrate", QRect(220, 88, 146, 22),
                      {QStringLiteral("64 kbps"), QStringLiteral("96 kbps"), QStringLiteral("128 kbps"),
                       QStringLiteral("160 kbps"), QStringLiteral("192 kbps"), QStringLiteral("256 kbps"),
                       QStringLiteral("320 kbps")});
  connect(button(this, "RecSetOk", QStringLiteral("Ok"), QRect(296, 206, 70, 22)), &QPushButton::clicked, this,
          &RecordSettingsPanel::okClicked);
  closeOn(closeButton(this, "BRecSetClose", QRect(346, 2, 22, 20)));
}

void RecordSettingsPanel::setAvailableFormats(const FormatAvailability& available) {
  // The flags are read by index, in the same order as the radio items.
  for (std::size_t format = 0; format < formats_.size(); ++format) formats_[format]->setEnabled(available[format]);
}

void RecordSettingsPanel::open(RecordSettingsSet set, const RecordSettings& values) {
  set_ = set;
  // The radio set shows the panel higher up (y 140) than the other set (y 220).
  move(48, set == RecordSettingsSet::Radio ? 140 : 220);
  folder_->setText(values.folder);
  // An out-of-range stored format, such as -1 or 7, leaves whichever item was checked before.
  if (values.format >= 0 && values.format < kRecordFormatCount) formats_[std::size_t(values.format)]->setChecked(true);
  bitrate_->setCurrentIndex(values.bitrate);
  // setChecked does not emit clicked, so the drop-down's enabled state is derived again here.
  RGRecFileFormatClick();
  show();
  raise();
}

RecordSettings RecordSettingsPanel::values() const {
  // The format is -1 only when no radio item is checked.
  return {folder_->text(), checkedFormat(), bitrate_->currentIndex()};
}

void RecordSettingsPanel::BRecDirClick(Dialogs& dialogs) {
  const QString shown = folder_->text();
  // An empty field, or a folder that no longer exists, starts the picker with an empty path.
  const QString start = !shown.isEmpty() && QDir(shown).exists() ? shown : QString();
  const QString chosen =
      dialogs.pickFolder(window(), QStringLiteral("Select Directory to Save Recorded Tracks"), start);
  // A cancelled pick returns empty and leaves the field unchanged.
  if (chosen.isEmpty()) return;
  // setText bypasses the edit's validator, so a picked path is checked here; a refused path leaves
  // the field unchanged.
  if (!storableInSetting(chosen)) {
    dialogs.message(window(), kSettingCaretRefusal);
    return;
  }
  folder_->setText(chosen);
}

void RecordSettingsPanel::RGRecFileFormatClick() {
  const int format = checkedFormat();
  // Example: OGG (2) enables the drop-down, FLAC (3) disables it, and -1 disables it too.
  bitrate_->setEnabled(format >= 0 && format < kFirstFormatWithoutBitrate);
}

int RecordSettingsPanel::checkedFormat() const {
  for (std::size_t format = 0; format < formats_.size(); ++format)
    if (formats_[format]->isChecked()) return int(format);
  return -1;
}

}  // namespace tavelo
