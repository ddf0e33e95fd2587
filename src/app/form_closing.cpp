// Closing: the one place where the player's state goes back to disk and every resource is freed.
#include "app/equalizer_panel.h"
#include "app/form.h"
#include "app/settings_panel.h"

#include "engine/engine.h"
#include "radio/radio_list.h"
#include "remote/remote_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>

namespace tavelo {

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace {

// What the user is asked before closing ends a run; empty when nothing runs.
QString stopRunQuestion(bool converting, bool ripping, bool recording) {
  // The checks run in this order and only the first that holds is asked: with a conversion and a
  // radio recording both running, the user sees only the converting question.
  if (converting)
    return QStringLiteral("Converting is not finished yet.\nStop it and close Tavelo? The file being made is "
                          "discarded; the files already made are kept.");
  if (ripping)
    return QStringLiteral("Ripping the CD is not finished yet.\nStop it and close Tavelo? The track being "
                          "ripped is discarded; the tracks already ripped are kept.");
  if (recording)
    return QStringLiteral("A radio recording is running.\nStop it and close Tavelo? What has been recorded so "
                          "far is kept.");
  return {};
}

}  // namespace

bool TFormMyTavelo::FormCloseQuery() {
  // Once FormClose has run there is nothing left to stop, so a second close is always allowed.
  if (closed_ || SystemShutdown) return true;  // nobody can answer while the system goes down
  const QString question = stopRunQuestion(filesMode_->conversionRunning(), cdMode_->ripRunning(),
                                           radioMode_->recordRunning());
  // An empty question means nothing is running, so the window closes without a dialog; otherwise
  // the user's answer decides.
  return question.isEmpty() || dialogs_.confirm(this, question);
}

void TFormMyTavelo::FormClose() {
  // closeEvent and SessionEnding can both reach this, and the flag keeps the saving and freeing
  // below to a single run.
  if (closed_) return;
  closed_ = true;
  RestoreKeyboardRepeat();
  // Both timers stop before the modes and the engine are torn down, so no tick runs against a
  // half-closed player.
  Timer1->stop();
  Timer2->stop();
  Closing = true;
  resize(width(), 0);
  setWindowTitle(QStringLiteral("Closing Tavelo ..."));
  EndCompanion();
  // A relative RadioListPath then resolves against the program folder rather than wherever the
  // current directory had moved.
  QDir::setCurrent(ProgramDir);

  QStringList failures;
  // A failed write does not end closing: its message is kept, the remaining files are still
  // written, and every failure is reported together at the end.
  const auto save = [&failures](const FileWriteResult& result) {
    if (!result.ok) failures << result.message;
  };
  // When the list file exists but could not be read, it is not overwritten with the table, which
  // would be empty or incomplete.
  if (SaveRadioListOnClose) save(saveRadioList(RadioListPath, RadioList));
  RadioList.clear();
  // The settings are collected here, while the controls and panels they are read from still exist.
  save(saveSettingsFile(Data.dir, CollectSettings()));
  // The modes give up their streams before BASS_Free frees the engine, and the plugins are freed
  // after it.
  filesMode_->releaseEngine();
  radioMode_->close();
  cdMode_->close();
  BASS_Free();
  BASS_PluginFree(0);
  RestoreMixer();
  // The IR command file is written only when IR is in use.
  if (Stored.useIr) save(saveRemoteCommands(Data.dir, IRCommands));
  IRCommands.clear();
  ReleaseHotKeys();
  SayFarewellToRemote();
  TrayIcon1->hide();
  RadioListFiles.clear();
  // The report comes last, so the user sees one message only after every write has been attempted.
  ReportSaveFailures(failures);
}

// One report for everything that could not be saved. While the system shuts down nobody can
// answer a dialog, so the report goes to the error output instead.
void TFormMyTavelo::ReportSaveFailures(const QStringList& failures) {
  if (failures.isEmpty()) return;
  const QString text = failures.join(QLatin1Char('\n'));
  if (SystemShutdown) qCCritical(lcStartup).noquote() << text;
  else dialogs_.message(this, text);
}

void TFormMyTavelo::SessionEnding() {
  // The flag is set before close() so that FormCloseQuery returns true without a dialog and
  // ReportSaveFailures writes to the log instead.
  SystemShutdown = true;
  close();
  // close() reaches FormClose through closeEvent, so the settings are written before quit ends the
  // event loop.
  QCoreApplication::quit();
}

SettingsData TFormMyTavelo::CollectSettings() const {
  // The copy starts from Stored, so settings that no control holds pass through unchanged; only
  // the fields below are refreshed from the controls.
  SettingsData settings = Stored;
  // This may be empty when the volume is unknown, in which case no volume is stored.
  settings.volumeBar = VolumeToStore();
  settings.radioListPath = RadioListPath;
  settings.cdDriveText = CBCDdrives->currentText();
  settings.fullDir = CheckBoxFullDir->isChecked();
  settings.repeat = ChBoxRep->isChecked();
  settings.modeOrder = settingsPanel_->modeOrder();
  settings.modeOrderCode = modeOrderCode(settingsPanel_->orderInForce());
  settings.enableEq = eqPanel_->enabled();
  const GeneralOptions options = settingsPanel_->options();
  settings.sampleFloat = options.sampleFloat;
  settings.highPriority = options.highPriority;
  settings.alwaysOnTop = options.alwaysOnTop;
  settings.minToTray = options.minToTray;
  settings.eqBars = eqPanel_->positions();
  settings.cddbEmail = settingsPanel_->cddbEmail();
  return settings;
}

}  // namespace tavelo
