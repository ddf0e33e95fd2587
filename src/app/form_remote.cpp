// The IR remote's receiver box, the power state it switches and the sleep timer.
#include "app/form.h"
#include "app/settings_panel.h"
#include "app/sleep_panel.h"

#include "platform/x11_key_sender.h"
#include "radio/radio_list.h"
#include "remote/sleep_minutes.h"
#include "util/delay.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QSlider>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

namespace tavelo {

// Defined by Q_LOGGING_CATEGORY in the start-up file; here it carries the warning logged when
// power-off is refused.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace {

// BacklightTimer waits this long after ApplyRemoteSettings has sent the power state before it
// sends its own text.
constexpr int kBacklightDelayMs = 400;  // the box is still taking the power command before it
// SleepDuty takes a minute off whenever Timer1's tag is a multiple of this, for example at tags
// 300, 600 and 900.
constexpr int kTicksPerMinute = 300;    // Timer1 ticks
// These three place the sleep panel for Label29ContextPopup: top 180 in the 309-pixel radio
// window, otherwise top 248 in kFilesClientHeight.
constexpr int kRadioClientHeight = 309;
constexpr int kSleepPanelTopRadio = 180;
constexpr int kSleepPanelTop = 248;
const QColor kPowerOnColour(255, 0, 0);
const QColor kGreyColour(0x80, 0x80, 0x80);
const QColor kArmedColour(255, 255, 255);
// Only exactly this value counts as on; ShowPowerState, Label32Click and ApplyRemoteSettings treat
// any other stored value as off.
const QString kOn = QStringLiteral("on");
const QString kMPlayerWindowClass = QStringLiteral("MPlayer");  // MPlayer's X11 class

// Works on a copy of the palette and changes only the WindowText role, so the widget's other
// colours are kept.
void setTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

// A QTableWidget cell has no item until one is set, so the item is created on first use and handed
// to the grid, which owns it from then on.
QTableWidgetItem* cell(QTableWidget* grid, int row, int column) {
  QTableWidgetItem* item = grid->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    grid->setItem(row, column, item);
  }
  return item;
}

}  // namespace

void TFormMyTavelo::ConnectRemote() {
  SerialPortNG1 = new TSerialPortNG(this);
  SerialPortNG1->setObjectName(QStringLiteral("SerialPortNG1"));
  connect(SerialPortNG1, &TSerialPortNG::OnRLSDEvent, this, &TFormMyTavelo::SerialPortNGRLSDEvent);
  connect(SerialPortNG1, &TSerialPortNG::OnWriteDone, this, &TFormMyTavelo::SerialPortNGWriteDone);
  Lirc = new LircClient(this);
  MPlayerKeys = new X11KeySender(this);
  connect(Lirc, &LircClient::codeReceived, this, &TFormMyTavelo::ExecuteRemoteCode);
  // Only a missing link or power control is created here; one already set before this call is
  // kept.
  if (!RemoteLink1) RemoteLink1 = std::make_unique<SerialPortLink>(*SerialPortNG1);
  if (!Power) Power = makeLogindPowerControl();
  BacklightTimer = new QTimer(this);
  BacklightTimer->setSingleShot(true);
  BacklightTimer->setTimerType(Qt::PreciseTimer);
  BacklightTimer->setInterval(kBacklightDelayMs);
  // The timer is single-shot, so this text goes out once, kBacklightDelayMs after each start in
  // ApplyRemoteSettings.
  connect(BacklightTimer, &QTimer::timeout, this, [this] { RemoteLink1->SendText("#3"); });
  connect(settingsPanel_, &SettingsPanel::remoteSetChosen, this, &TFormMyTavelo::FillRemoteGrid);
  connect(settingsPanel_, &SettingsPanel::remoteGridDoubleClicked, this, &TFormMyTavelo::sg_rcCommDblClick);
  Label32->setCursor(Qt::PointingHandCursor);
  AddClickHook(Label32, [this] { Label32Click(); });
  ConnectSleep();
}

// Each call begins from a fully stopped state, so it can run again after the settings change: the
// pending timer is stopped, the port closed, and the power controls disabled and hidden.
void TFormMyTavelo::ApplyRemoteSettings() {
  BacklightTimer->stop();
  RemoteLink1->close();
  sleepPanel_->powerOffBox()->setEnabled(false);
  Label32->hide();
  if (!Stored.useIr) {
    Lirc->stop();
    SetRemoteKeys(false);
    return;
  }
  Lirc->start();
  RemoteLink1->open(Stored.irPort);
  // The box is told the stored state, so it matches what the window shows even if the state
  // changed while the port was closed.
  RemoteLink1->SendText(Stored.powerState == kOn ? "#1" : "#0");
  RemoteCodes.restart();
  ShowPowerState();
  Label32->show();
  sleepPanel_->powerOffBox()->setEnabled(true);
  BacklightTimer->start();
  // Remote keys follow whether the port actually opened, so a failed open leaves them off even
  // with IR enabled.
  SetRemoteKeys(RemoteLink1->isOpen());
  WakeTimer2();  // the display's paging and the end of a burst run on its ticks
}

void TFormMyTavelo::SerialPortNGRLSDEvent(RlsdChange change) {
  // Each line change is fed in with its timestamp; a code comes back only when a change completes
  // one, and it then takes the same path as codes from Lirc.
  if (const auto code = RemoteCodes.change(change.stampMs)) ExecuteRemoteCode(*code);
}

// Paging runs only while the link is open, and a turn pushes Timer2's tag forward by addTicks,
// which delays the next page. Polling runs even when the port is closed.
void TFormMyTavelo::RemoteTimerDuties() {
  if (RemoteLink1->isOpen()) {
    if (const auto turn = Display.pageTick(Timer2->tag())) {
      Timer2->setTag(Timer2->tag() + turn->addTicks);
      RemoteLink1->SendText(turn->send);
    }
  }
  if (const auto code = RemoteCodes.poll(steadyNowMs())) ExecuteRemoteCode(*code);
}

// IRCommands holds pairs: a code at each even index followed by its repeat flag. The search steps
// by two, so a code at index 6 is entry 3, with its flag at index 7. Entries from kRemoteSetSize
// on belong to the second set, which RemoteSetOffset places at 2 * kRemoteSetSize.
void TFormMyTavelo::ExecuteRemoteCode(const QString& code) {
  if (!isUsableCode(code)) return;
  // While the settings panel is visible, a received code is learned into the grid instead of being
  // run.
  if (settingsPanel_->isVisibleTo(this)) {
    LearnRemoteCode(code);
    return;
  }
  qsizetype line = 0;
  while (line < IRCommands.size() && IRCommands.at(line) != code) line += 2;
  if (line >= IRCommands.size()) return;
  const int entry = int(line / 2);
  // value() returns an empty string past the end, so a missing flag counts as repeating, just as
  // FillRemoteGrid shows it as Yes.
  const bool repeats = IRCommands.value(line + 1) != QLatin1String("0");
  if (entry >= kRemoteSetSize) {
    DriveMPlayer(entry - kRemoteSetSize, repeats);
    return;
  }
  // admit decides from the time and the repeat flag whether this reception runs; a refused
  // reception is dropped.
  if (!RemoteReceptions.admit(steadyNowMs(), repeats)) return;
  RunRemoteCommand(entry);
}

// Without its window (or off X11) the command does nothing, and does not count as a reception.
// A hidden window is shown for every command of the set, also for the rows that send no key.
void TFormMyTavelo::DriveMPlayer(int row, bool repeats) {
  const X11Window window = findWindowByClass(kMPlayerWindowClass);
  // A window id of 0 means no window of that class was found.
  if (window == 0) return;
  // The window is raised before admit is called, so even a refused repeat brings it into view.
  showWindow(window);
  if (!RemoteReceptions.admit(steadyNowMs(), repeats)) return;
  if (const std::optional<std::uint32_t> keysym = mplayerKeysym(row)) MPlayerKeys->send(window, *keysym);
}

// Only the code is replaced, at the even index of the first selected row in the set on show; the
// repeat flag stays as it was. With the second set shown, row 2 writes index 2 * kRemoteSetSize +
// 4. With no selection, the code is dropped.
void TFormMyTavelo::LearnRemoteCode(const QString& code) {
  QTableWidget* grid = RemoteGrid();
  const QModelIndexList selected = grid->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  const int row = selected.constFirst().row();
  IRCommands[RemoteSetOffset() + 2 * row] = code;
  cell(grid, row, 1)->setText(QStringLiteral("Now Programmed"));
}

QTableWidget* TFormMyTavelo::RemoteGrid() const { return settingsPanel_->remoteGrid(); }
int TFormMyTavelo::RemoteSetOffset() const { return settingsPanel_->mplayerSetShown() ? 2 * kRemoteSetSize : 0; }

// This is a snapshot for planRemoteCommand. The current index comes from the CD mode only in CD
// mode, and from the files mode in every other mode, radio included.
RemoteView TFormMyTavelo::CurrentRemoteView() const {
  RemoteView view;
  view.mode = RemoteMode(CurrentMode);
  view.itemCount = ListBox1->count();
  view.singleFileCue = !filesMode_->cueRecord().isEmpty();
  view.currentIndex = view.mode == RemoteMode::AudioCd ? cdMode_->currentTrack() : filesMode_->currentTrack();
  view.station = radioMode_->station();
  view.radioPaused = radioMode_->paused();
  view.radioListFiles = RadioListFiles;
  view.radioListFile = QFileInfo(RadioListPath).fileName();
  return view;
}

// Actions run before notices, so a notice naming a list item reads ListBox1 after the command has
// changed it. A radio list named by the plan loads last, from RLists under ProgramDir.
void TFormMyTavelo::RunRemoteCommand(int entry) {
  const RemotePlan plan = planRemoteCommand(entry, CurrentRemoteView(), Remote);
  RunRemotePlan(plan);
  ShowRemoteNotices(plan);
  if (plan.loadRadioList) LoadRadioList(ProgramDir + QStringLiteral("RLists/") + *plan.loadRadioList);
}

// Buttons are "clicked" through their handlers, so a disabled one still acts, as from the tray.
void TFormMyTavelo::RunRemotePlan(const RemotePlan& plan) {
  // The action is looked up by object name in PUM1; if no such action exists, the command does
  // nothing.
  const auto trayAction = [this](const char* name) {
    if (auto* action = PUM1->findChild<QAction*>(QLatin1String(name))) action->trigger();
  };
  switch (plan.action) {
    case RemoteAction::None: break;
    case RemoteAction::Backlight: RemoteLink1->SendText(plan.send); break;
    case RemoteAction::VolumeUp: TrackBar1->setValue(TrackBar1->value() + 1); break;
    case RemoteAction::VolumeDown: TrackBar1->setValue(TrackBar1->value() - 1); break;
    case RemoteAction::Play: ButtonPlayClick(); break;
    case RemoteAction::Stop: trayAction("Stop"); break;
    case RemoteAction::Pause: trayAction("Pause"); break;
    case RemoteAction::Next: ButtonNextClick(); break;
    case RemoteAction::Prev: ButtonPrevClick(); break;
    case RemoteAction::RadioResume: radioMode_->BnetRadioPauseClick(); break;
    case RemoteAction::PlayStation: radioMode_->NetRadioButtonClick(plan.argument); break;
    // The row is selected first because the double-click handler plays the current row.
    case RemoteAction::PlayItem:
      ListBox1->setCurrentRow(plan.argument);
      ListBox1DblClick();
      break;
    case RemoteAction::ModeSwitch: ButtonCdHdClick(Image1); break;
    case RemoteAction::OpenClose: ButtonOpenClick(); break;
    case RemoteAction::Record:
      // Outside net radio this goes to sb_decodeClick, which does nothing when the list is empty.
      if (CurrentMode == int(RemoteMode::NetRadio)) radioMode_->BNetRadioRecClick();
      else sb_decodeClick();
      break;
    case RemoteAction::Repeat:
      // A zero argument leaves the check box alone and only announces the current state.
      if (plan.argument) ChBoxRep->setChecked(!ChBoxRep->isChecked());
      Notice(repeatNotice(ChBoxRep->isChecked(), windowTitle()));
      break;
    case RemoteAction::Shutdown: ShutDownComputer(); break;
  }
}

// Each notice is optional, and they run in the order item, station, text; an item index out of
// range yields no item and so no notice.
void TFormMyTavelo::ShowRemoteNotices(const RemotePlan& plan) {
  if (plan.noticeItem)
    if (const QListWidgetItem* item = ListBox1->item(*plan.noticeItem)) Notice(item->text());
  if (plan.noticeStation)
    Notice(QString::number(*plan.noticeStation) + QLatin1Char('.') + stationName(RadioList, *plan.noticeStation));
  if (plan.noticeText) Notice(*plan.noticeText);
}

// Shows the set chosen in the panel, reading each row from line offset + 2 * row. An empty code
// reads Empty, a flag of 0 reads No, and any other flag, a missing one included, reads Yes,
// matching ExecuteRemoteCode.
void TFormMyTavelo::FillRemoteGrid() {
  QTableWidget* grid = RemoteGrid();
  grid->setHorizontalHeaderLabels({QStringLiteral("Command"), QStringLiteral("Status"), QStringLiteral("Rep.")});
  const int offset = RemoteSetOffset();
  const QStringList& names = offset == 0 ? playerCommandNames() : mplayerCommandNames();
  for (int row = 0; row < kRemoteSetSize; ++row) {
    const int line = offset + 2 * row;
    cell(grid, row, 0)->setText(names.value(row));
    cell(grid, row, 1)->setText(IRCommands.value(line).isEmpty() ? QStringLiteral("Empty") : QStringLiteral("Programmed"));
    cell(grid, row, 2)->setText(IRCommands.value(line + 1) == QLatin1String("0") ? QStringLiteral("No") : QStringLiteral("Yes"));
  }
}

void TFormMyTavelo::sg_rcCommDblClick() {
  QTableWidget* grid = RemoteGrid();
  const QModelIndexList selected = grid->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  const int row = selected.constFirst().row();
  // Flips the flag by its shown text: anything but Yes becomes Yes and stores 1, while Yes becomes
  // No and stores 0.
  const bool repeats = cell(grid, row, 2)->text() != QLatin1String("Yes");
  cell(grid, row, 2)->setText(repeats ? QStringLiteral("Yes") : QStringLiteral("No"));
  IRCommands[RemoteSetOffset() + 2 * row + 1] = repeats ? QStringLiteral("1") : QStringLiteral("0");
}

void TFormMyTavelo::ShowOnDisplay(const QString& text) { RemoteLink1->SendText(Display.show(text)); }

// After each finished write, Display may hand back more to send; an empty result ends the chain.
void TFormMyTavelo::SerialPortNGWriteDone() {
  const QByteArray due = Display.writeDone();
  if (!due.isEmpty()) RemoteLink1->SendText(due);
}

// Runs only with the link open. The fixed pauses of 100, 100, 200 and 200 ms space out the four
// sends before the port closes. The stamp is day/month/two-digit year followed by 24-hour time.
void TFormMyTavelo::SayFarewellToRemote() {
  if (!RemoteLink1->isOpen()) return;
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm"));
  const QString farewell = SystemShutdown ? QStringLiteral("#cWin Shutdown at ") : QStringLiteral("#cClose Tavelo at ");
  DelayMs(100);
  RemoteLink1->SendText("#0");
  DelayMs(100);
  RemoteLink1->SendText("#2");
  DelayMs(200);
  // toLatin1 replaces characters outside Latin-1, so the text goes out as single bytes.
  RemoteLink1->SendText((farewell + stamp).toLatin1());
  DelayMs(200);
  RemoteLink1->close();
}

// ---- power ----

void TFormMyTavelo::SetPowerState(bool on) {
  // The state is stored and shown even with the port closed; ApplyRemoteSettings sends it when the
  // port next opens.
  Stored.powerState = on ? kOn : QStringLiteral("off");
  ShowPowerState();
  if (RemoteLink1->isOpen()) RemoteLink1->SendText(on ? "#1" : "#0");
}

void TFormMyTavelo::ShowPowerState() { setTextColour(Label32, Stored.powerState == kOn ? kPowerOnColour : kGreyColour); }

// Any stored value other than on switches the state to on.
void TFormMyTavelo::Label32Click() { SetPowerState(Stored.powerState != kOn); }

void TFormMyTavelo::ShutDownComputer() {
  // Keyboard repeat is restored first. The power-off request answers later through the callback,
  // and a refusal is only logged.
  RestoreKeyboardRepeat();
  Power->powerOff([](bool accepted) {
    if (!accepted) qCWarning(lcStartup) << "the system did not power off";
  });
}

// ---- sleep timer ----

void TFormMyTavelo::ConnectSleep() {
  // Label29 gets a black background with grey text while disarmed; a left click goes through the
  // click hook and a right click opens the panel.
  Label29->setAutoFillBackground(true);
  QPalette palette = Label29->palette();
  palette.setColor(QPalette::Window, Qt::black);
  Label29->setPalette(palette);
  setTextColour(Label29, kGreyColour);
  Label29->setCursor(Qt::PointingHandCursor);
  AddClickHook(Label29, [this] { Label29Click(); });
  connect(Label29, &QWidget::customContextMenuRequested, this, &TFormMyTavelo::Label29ContextPopup);
  connect(sleepPanel_, &SleepPanel::startStopClicked, this, &TFormMyTavelo::btn_sleepClick);
}

void TFormMyTavelo::btn_sleepClick() {
  // Acts as a toggle: when already armed, a click disarms and hides the panel.
  if (sleepPanel_->armed()) {
    sleepPanel_->showDisarmed();
    ShowSleepArmed(false);
    sleepPanel_->hide();
    return;
  }
  // SleepDuty counts minutes by Timer1's tag, so arming is refused while Timer1 is stopped.
  if (!Timer1->isActive()) {
    dialogs_.message(this, QStringLiteral("Can`t start Sleep mode!"));
    return;
  }
  const std::optional<int> minutes = parseSleepMinutes(sleepPanel_->minutesEdit()->text());
  // Unparsable minutes cause a beep and select the text for a new entry; the panel stays open and
  // nothing is armed.
  if (!minutes) {
    dialogs_.beep();
    sleepPanel_->selectMinutes();
    return;
  }
  sleepPanel_->showArmed(*minutes);
  ShowSleepArmed(true);
  sleepPanel_->hide();
}

void TFormMyTavelo::ShowSleepArmed(bool armed) {
  setTextColour(Label29, armed ? kArmedColour : kGreyColour);
  Label29->setText(armed ? sleepPanel_->minutesEdit()->text() + QStringLiteral(" m") : QStringLiteral("sleep"));
}

void TFormMyTavelo::Label29ContextPopup() {
  const bool radio = CurrentMode == int(RemoteMode::NetRadio);
  sleepPanel_->open(radio ? kSleepPanelTopRadio : kSleepPanelTop, radio ? kRadioClientHeight : kFilesClientHeight);
}

void TFormMyTavelo::Button1Click() { sleepPanel_->hide(); }

// With 2 minutes armed, the first multiple of 300 leaves 1 and the next leaves 0. Playback then
// stops, btn_sleepClick sees the panel still armed and disarms it, the minutes return to the
// default, and the power box and shutdown act if checked.
void TFormMyTavelo::SleepDuty() {
  if (!sleepPanel_->armed() || Timer1->tag() % kTicksPerMinute != 0) return;
  sleepPanel_->setMinutesLeft(sleepPanel_->minutesLeft() - 1);
  ShowSleepArmed(true);
  if (sleepPanel_->minutesLeft() > 0) return;
  StopForSleep();
  btn_sleepClick();
  sleepPanel_->setMinutesLeft(SleepPanel::kDefaultMinutes);
  if (sleepPanel_->powerOffBox()->isChecked()) SetPowerState(false);
  if (sleepPanel_->shutdownBox()->isChecked()) ShutDownComputer();
}

void TFormMyTavelo::StopForSleep() {
  // Net radio stops through its own button handler; every other mode stops through
  // ButtonStopClick.
  if (CurrentMode == int(RemoteMode::NetRadio)) radioMode_->BNetRadioStopClick();
  else ButtonStopClick();
}

}  // namespace tavelo
