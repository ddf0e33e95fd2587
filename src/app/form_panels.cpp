// The radio panel and the station buttons' frame are built here; station settings, record
// settings, settings, equaliser, sleep and tags are panel classes that the window creates and
// listens to.
#include "app/equalizer_panel.h"
#include "app/form.h"
#include "app/audio_cd_mode.h"
#include "app/audio_files_mode.h"
#include "app/form_builders.h"
#include "app/record_settings_panel.h"
#include "app/settings_panel.h"
#include "app/sleep_panel.h"
#include "app/station_settings_panel.h"
#include "app/tag_panel.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>

namespace tavelo {

using namespace form;

namespace {

// Builds the button with no caption and lets setGlyph supply its face, so the three transport
// buttons below differ from text buttons only by that one call.
QPushButton* glyphButton(QWidget* parent, const char* name, const QString& glyph, const QRect& geometry,
                         const QString& hint) {
  auto* created = button(parent, name, {}, geometry, hint);
  setGlyph(created, glyph);
  return created;
}

}  // namespace

void TFormMyTavelo::CreateRadioPanels() {
  // The frame stays empty and hidden here; CreateStationButtons later fills it with 22-pixel
  // station buttons, ten to a row and 26 pixels apart, so this has to run before that.
  p_SelButtons = place(new QFrame(this), "p_SelButtons", QRect(2, 2, 404, 84));
  p_SelButtons->setAutoFillBackground(true);
  p_SelButtons->hide();

  p_radio = panel(this, "p_radio", QRect(2, 130, 404, 100));
  Label4 = label(p_radio, "Label4", {}, QRect(8, 4, 388, 18));
  // Word wrap lets a long title break onto a further line instead of being cut off at the label's
  // 388-pixel width.
  Label5 = label(p_radio, "Label5", QStringLiteral("not playing"), QRect(8, 24, 388, 30));
  Label5->setWordWrap(true);
  Label6 = label(p_radio, "Label6", {}, QRect(8, 56, 200, 16));
  Label17 = label(p_radio, "Label17", QStringLiteral("Record"), QRect(214, 56, 50, 16));
  Label17->hide();
  Label22 = label(p_radio, "Label22", {}, QRect(270, 56, 126, 16));
  // The three transport buttons are 34 pixels wide at x 8, 46 and 84, leaving 4 pixels between
  // each; the two list buttons that follow start at x 140.
  BnetRadioPause = glyphButton(p_radio, "BnetRadioPause", QStringLiteral(";"), QRect(8, 74, 34, 22),
                               QStringLiteral("Pause Current Radio (Space)"));
  BNetRadioStop = glyphButton(p_radio, "BNetRadioStop", QStringLiteral("<"), QRect(46, 74, 34, 22),
                              QStringLiteral("Stop Current Radio (S)"));
  BNetRadioRec = glyphButton(p_radio, "BNetRadioRec", QStringLiteral("="), QRect(84, 74, 34, 22),
                             QStringLiteral("Start Record"));
  btn_LoadRlst = button(p_radio, "btn_LoadRlst", QStringLiteral("Load Radio List"), QRect(140, 74, 120, 22));
  btn_SaveRlst = button(p_radio, "btn_SaveRlst", QStringLiteral("Save Radio List"), QRect(266, 74, 120, 22));
  btn_LoadRlst->hide();
  btn_SaveRlst->hide();
}

// Created in the order the window has always stacked them.
void TFormMyTavelo::CreateSidePanels() {
  // Each panel must exist before the Connect calls below and the other Connect methods in this
  // file, which dereference these pointers and connect to their signals.
  stationSettingsPanel_ = new StationSettingsPanel(this);
  recordSettingsPanel_ = new RecordSettingsPanel(this);
  settingsPanel_ = new SettingsPanel(this);
  eqPanel_ = new EqualizerPanel(this);
  sleepPanel_ = new SleepPanel(this);
  tagPanel_ = new TagPanel(this);
  // This also hooks BNetRadioRec and sb_decode, so CreateRadioPanels must have built BNetRadioRec
  // before this call.
  ConnectRecordSettings();
  connect(settingsPanel_, &SettingsPanel::highPriorityToggled, this, &TFormMyTavelo::ApplyProcessPriority);
  connect(settingsPanel_, &SettingsPanel::minToTrayToggled, this, &TFormMyTavelo::cbox_strayClick);
  ConnectSettingsPanel();
}

// "EQ" switches the equaliser with a left click and shows its panel with a right click.
void TFormMyTavelo::ConnectEqualizer() {
  // The stream is fetched through the lambda each time it is needed, so the equaliser follows
  // whichever mode is current rather than a stream taken now.
  eqPanel_->attach(Label23, [this] { return mode().stream(); });
  AddClickHook(Label23, [this] { eqPanel_->Label23Click(); });
  connect(Label23, &QWidget::customContextMenuRequested, this,
          [this] { eqPanel_->Label23ContextPopup(CurrentMode == int(PlayMode::NetRadio), FrameHeight); });
}

// "Read ID3 info" reads the entry under the list's last right click; a CUE list has no paths.
void TFormMyTavelo::ConnectTags() {
  // menuClosed runs before the entry is read. The bounds check makes a stale or missing index do
  // nothing: for example, item 3 with two paths, or any item when the path list is empty.
  connect(PM1->findChild<QAction*>(QStringLiteral("ReadID3info")), &QAction::triggered, this, [this] {
    filesMode_->menuClosed();
    const int item = filesMode_->contextItem();
    const QStringList& paths = filesMode_->pathList();
    if (item >= 0 && item < paths.size()) tagPanel_->ReadID3infoClick(paths[item], FrameHeight);
  });
}

void TFormMyTavelo::ConnectSoundFonts() {
  QTableWidget* grid = settingsPanel_->soundFontGrid();
  // Both handlers get dialogs_; the context popup also gets the click position in the grid's own
  // coordinates, as customContextMenuRequested supplies it.
  connect(grid, &QTableWidget::cellDoubleClicked, this,
          [this] { settingsPanel_->sg_SF2DblClick(dialogs_, OpenDialog1, ProgramDir); });
  connect(grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { settingsPanel_->sg_SF2ContextPopup(position, dialogs_); });
}

void TFormMyTavelo::EqualizeNewStream(std::uint32_t stream) { eqPanel_->equalizeNewStream(stream); }

void TFormMyTavelo::ConnectRecordSettings() {
  connect(recordSettingsPanel_, &RecordSettingsPanel::chooseFolderClicked, this,
          [this] { recordSettingsPanel_->BRecDirClick(dialogs_); });
  connect(recordSettingsPanel_, &RecordSettingsPanel::okClicked, this, &TFormMyTavelo::RecSetOkClick);
  connect(sb_decode, &QToolButton::clicked, this, &TFormMyTavelo::sb_decodeClick);
  // The braced list needs one element type, hence the casts. The hook consumes only a right-button
  // release, returning true so the button never sees it; every other event, left clicks included,
  // passes on to the normal handlers.
  for (QWidget* control : {static_cast<QWidget*>(BNetRadioRec), static_cast<QWidget*>(sb_decode)}) {
    AddHook(control, control, [this](QObject* watched, QEvent* event) {
      if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return false;
      BNetRadioRecMouseUp(watched);
      return true;
    });
  }
}

// Any sender other than BNetRadioRec, which here can only be sb_decode, opens the ripping set; the
// panel is filled with that set's stored folder, format and bitrate.
void TFormMyTavelo::BNetRadioRecMouseUp(QObject* sender) {
  if (sender == BNetRadioRec)
    recordSettingsPanel_->open(RecordSettingsSet::Radio, {Stored.recordRoot, Stored.radioFormat, Stored.radioBitrate});
  else
    recordSettingsPanel_->open(RecordSettingsSet::Ripping, {Stored.ripRoot, Stored.ripFormat, Stored.ripBitrate});
}

void TFormMyTavelo::RecSetOkClick() {
  // set() tells which set the panel was opened with, so Ok writes back into the same three Stored
  // fields it was filled from.
  recordSettingsPanel_->hide();
  const RecordSettings values = recordSettingsPanel_->values();
  if (recordSettingsPanel_->set() == RecordSettingsSet::Ripping) {
    Stored.ripRoot = values.folder;
    Stored.ripFormat = values.format;
    Stored.ripBitrate = values.bitrate;
  } else {
    Stored.recordRoot = values.folder;
    Stored.radioFormat = values.format;
    Stored.radioBitrate = values.bitrate;
  }
}

void TFormMyTavelo::sb_decodeClick() {
  const PlayMode kind = mode().kind();
  // An empty list has nothing to convert, and in net radio mode recording goes through
  // BNetRadioRecClick instead, so both cases return before any control is touched.
  if (ListBox1->count() == 0 || kind == PlayMode::NetRadio) return;
  // mkpath creates the rip folder along with any missing parents, and succeeds if the folder
  // already exists.
  QDir().mkpath(Stored.ripRoot);
  const QString caption = windowTitle();
  // usableRecordFormat replaces a format whose encoder is missing with an available one, so the
  // extension taken from kRecordFormats belongs to a format that can be written.
  const auto format = std::size_t(usableRecordFormat(Stored.ripFormat, availableRecordFormats(ProgramDir)));
  const auto& extension = kRecordFormats[format].extension;
  // caption is captured by value, so finishing restores the title in force before the <Record>
  // notice and re-enables the controls that are disabled below.
  const auto finished = [this, caption] {
    Notice(caption);
    sb_decode->setEnabled(true);
    chb_decodeAll->setEnabled(true);
    chb_decodeAll->setChecked(false);
    LabelOp->hide();
  };
  // leftJustified pads the 8-character tag with spaces to 16 characters before the caption is
  // appended.
  Notice(QStringLiteral("<Record>").leftJustified(16) + caption);
  // Disabling both controls keeps a second conversion from being started while this one runs.
  sb_decode->setEnabled(false);
  chb_decodeAll->setEnabled(false);
  LabelOp->show();
  const bool all = chb_decodeAll->isChecked();
  const ConversionSettings settings{ProgramDir, Stored.ripBitrate};
  const QString suffix = QString::fromLatin1(extension.data(), extension.size());
  // CD mode rips tracks and every other mode converts list files; finished is handed to the mode
  // so it can undo the busy state.
  const bool started = kind == PlayMode::AudioCd
                           ? cdMode_->startRip(all, settings, Stored.ripRoot, suffix, LabelOp, finished)
                           : filesMode_->startConversion(all, settings, Stored.ripRoot, suffix, LabelOp, finished);
  // When nothing started, finished runs at once so the controls and the caption are not left in
  // the busy state.
  if (!started) finished();
}

}  // namespace tavelo
