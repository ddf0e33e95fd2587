// Start-up: from a fresh process to a window ready to play.
#include "app/equalizer_panel.h"
#include "app/form.h"
#include "app/mode_order.h"
#include "app/record_settings_panel.h"
#include "app/settings_panel.h"
#include "app/tags.h"

#include "recording/encoders.h"
#include "engine/engine.h"
#include "app/open_filter.h"
#include "app/window_commands.h"
#include "platform/process_priority.h"
#include "net/proxy_settings.h"
#include "radio/radio_list.h"
#include "remote/remote_commands.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimer>

namespace tavelo {

// The QtInfoMsg threshold prints info and above by default, so the qCDebug lines for the output
// device and the hand-over stay off until logging rules enable them.
Q_LOGGING_CATEGORY(lcStartup, "tavelo.app", QtInfoMsg)

namespace {

// EngineVersionMatches compares this with the upper 16 bits of the engine's version, so only the
// lower 16 bits may differ.
constexpr DWORD kEngineMajorVersion = 0x0204;
constexpr DWORD kOutputFrequency = 44100;
// These are tried in this order after the named device: the default device first, then the silent
// one.
constexpr int kDefaultDevice = -1;
constexpr int kNoSoundDevice = 0;
// PrepareSoundFontGrid makes exactly this many rows, numbered 1 to 10.
constexpr int kSoundFontRows = 10;
constexpr char kAgent[] = "Tavelo/1.0.14";

}  // namespace

// The order matters. Settings fill Stored before anything reads it, the radio list loads before
// its buttons are made, and the engine checks return false before devices, plugins, modes or
// timers are touched. ApplySettings already uses settingsPanel_ and eqPanel_, so the side panels
// must exist before this runs. Only the first argument is used.
bool TFormMyTavelo::FormCreate(const QStringList& arguments) {
  ConnectModes();
  InstallKeyPreview();
  InitialCaption = windowTitle();
  CentreOnScreen();
  // InitOutputDevice reads this list at Stored.mixerId, so it is filled before the settings are
  // applied and the device is initialised.
  FillMixerList();
  Stopped = true;
  ShowModePicture();
  QDir().mkpath(Data.dir + QStringLiteral("RLists"));
  ApplySettings(readSettingsFile(Data.settingsFile, defaultSettings(Data.dir, Data.recordRoot)));
  LoadRadioList();
  CreateStationButtons();
  ConnectStations();
  ConnectRadio();
  ConnectTray();
  ConnectRemote();
  // A mismatched engine or the lack of any usable output device ends start-up here with false.
  if (!EngineVersionMatches() || !InitOutputDevice()) return false;
  ConfigureEngine();
  LoadPluginsAndFilter();
  FillCdDriveList(Stored.cdDriveText);
  if (arguments.isEmpty()) EnterFirstMode();
  else PlayCommandLineFile(arguments.constFirst());
  QDir::setCurrent(ProgramDir);
  ApplyProcessPriority();
  ColourPositionBar();
  RegisterHotKeys();
  ApplyEncoderAvailability();
  ApplyRemoteSettings();
  LoadRemoteCommands();
  PrepareSoundFontGrid();
  CollectRadioListFiles();
  Timer2->start();
  StartMpris();
  return true;
}

void TFormMyTavelo::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->geometry();
  // A 1920 by 1080 screen and a 410 by 320 window give (755, 380). Without a primary screen the
  // window stays where it is.
  move((available.width() - width()) / 2, (available.height() - height()) / 2);
}

// QList::value returns an empty pixmap when CurrentMode has no picture.
void TFormMyTavelo::ShowModePicture() { Image1->setPixmap(IList1.value(CurrentMode)); }

// Controls take the values as if the user had set them, so their handlers run.
void TFormMyTavelo::ApplySettings(const SettingsData& settings) {
  // Stored is set first because the handlers triggered below read it.
  Stored = settings;
  CaptureMixer();
  StartVolume(settings.volumeBar);
  RadioListPath = settings.radioListPath;
  CheckBoxFullDir->setChecked(settings.fullDir);
  ChBoxRep->setChecked(settings.repeat);
  settingsPanel_->showModeOrder(settings.modeOrder);
  // Both the shown order and the order in force get the loaded one, so BordCloseClick restores
  // this order until Ok changes it.
  settingsPanel_->setOrderInForce(settings.modeOrder);
  eqPanel_->enable(settings.enableEq);
  settingsPanel_->setOptions({settings.sampleFloat, settings.highPriority, settings.alwaysOnTop, settings.minToTray});
  // Without saved bar positions, the panel keeps its own.
  if (settings.eqBars) eqPanel_->setPositions(*settings.eqBars);
  settingsPanel_->setCddbEmail(settings.cddbEmail);
}

void TFormMyTavelo::LoadRadioList() {
  StartupRadioList list = loadStartupRadioList(Data.dir, RadioListPath);
  // The loader may settle on a path other than the stored one; any error is shown after the list
  // it returned is already in place.
  RadioListPath = list.path;
  RadioList = list.lines;
  SaveRadioListOnClose = list.saveOnClose;
  Label22->setText(list.title);
  if (!list.error.isEmpty()) dialogs_.message(this, list.error);
}

void TFormMyTavelo::CreateStationButtons() {
  for (int station = 1; station <= kStationCount; ++station) {
    auto* button = new TMyButton(QString::number(station), p_SelButtons);
    button->setObjectName(QStringLiteral("SelButton%1").arg(station));
    // Station 1 lands in row 0, column 1, at x 8, y 4; station 10 sits at x 206; station 11 starts
    // the next row at y 30. StationButtons is indexed by station number, so index 0 is never
    // filled here.
    const int row = (station - 1) / 10;
    const int column = (station - 1) % 10 + 1;
    button->setGeometry(22 * column - 14, 4 + 26 * row, 22, 22);
    button->setFocusPolicy(Qt::NoFocus);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    setTag(button, station);
    StationButtons[static_cast<std::size_t>(station)] = button;
  }
  RefreshStationButtons();
}

bool TFormMyTavelo::EngineVersionMatches() {
  if (BASS_GetVersion() >> 16 == kEngineMajorVersion) return true;
  dialogs_.error(QStringLiteral("An incorrect version of libtavelo_engine was loaded"));
  return false;
}

// The output device whose name is the mixer's, else the default; without any sound server
// the engine's silent device keeps the player usable.
bool TFormMyTavelo::InitOutputDevice() {
  // The loop walks engine devices from 1 until one's name equals the mixer's or the engine runs
  // out of devices. With no match, device ends one past the last, its init fails and the default
  // is tried; an empty name skips straight to the default and silent devices.
  const QString mixerName = settingsPanel_->mixerList()->itemText(Stored.mixerId);
  int device = 1;
  BASS_DEVICEINFO info{};
  while (!mixerName.isEmpty() && BASS_GetDeviceInfo(static_cast<DWORD>(device), &info) &&
         QString::fromUtf8(info.name) != mixerName) {
    ++device;
  }
  QList<int> candidates{kDefaultDevice, kNoSoundDevice};
  if (!mixerName.isEmpty()) candidates.prepend(device);
  // The window's native id is passed to the engine's init.
  void* window = reinterpret_cast<void*>(winId());
  for (const int candidate : candidates) {
    if (BASS_Init(candidate, kOutputFrequency, 0, window, nullptr)) {
      qCDebug(lcStartup) << "output device" << candidate;
      return true;
    }
  }
  ShowEngineError(QStringLiteral("Can't initialize device"));
  return false;
}

void TFormMyTavelo::ConfigureEngine() {
  BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1);
  BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0);
  BASS_SetConfig(BASS_CONFIG_BUFFER, 2000);
  BASS_SetConfig(BASS_CONFIG_NET_BUFFER, 3000);
  SetEngineProxy(ProxySettings());
  BASS_SetConfigPtr(BASS_CONFIG_NET_AGENT, kAgent);
}

void TFormMyTavelo::LoadPluginsAndFilter() {
  QList<PluginFormat> formats;
  for (const QString& library : pluginLibraries(pluginFolder(ProgramDir))) {
    // A library that fails to load gives a zero handle and no info, so it adds no formats and the
    // rest still load.
    const HPLUGIN plugin = BASS_PluginLoad(QFile::encodeName(library).constData(), 0);
    const BASS_PLUGININFO* info = plugin ? BASS_PluginGetInfo(plugin) : nullptr;
    for (DWORD i = 0; info && i < info->formatc; ++i) {
      formats.append({QString::fromUtf8(info->formats[i].name), QString::fromUtf8(info->formats[i].exts)});
    }
  }
  // The open dialog's filter and ExtensionList are built from the formats of all loaded plugins
  // together.
  const OpenDialogFilter filter = buildOpenDialogFilter(formats);
  OpenDialog1.filter = filter.filter;
  ExtensionList = filter.extensionList;
}

void TFormMyTavelo::FillCdDriveList(const QString& savedDriveText) {
  cdMode_->EnumerateDrives(ProgramDir + QStringLiteral("CD Images"), savedDriveText);
}

void TFormMyTavelo::EnterFirstMode() { ButtonCdHdClick(this); }

void TFormMyTavelo::PlayCommandLineFile(const QString& path) {
  // ModeStep is taken for index 0 of the mode order, so later mode switches continue from there.
  // The window can only grow here, to kFilesClientHeight; it never shrinks.
  ModeStep = modeStepOf(ModeOrder(), 0);
  filesMode_->openGivenFile(path);
  if (height() < kFilesClientHeight) resize(width(), kFilesClientHeight);
}

void TFormMyTavelo::ColourPositionBar() {
  QPalette green = PB1->palette();
  green.setColor(QPalette::Highlight, QColor(0, 128, 0));
  PB1->setPalette(green);
}

void TFormMyTavelo::ApplyProcessPriority() { setProcessPriority(settingsPanel_->options().highPriority); }

// A format whose encoder is missing cannot be chosen; stored choices of it become WAVE.
void TFormMyTavelo::ApplyEncoderAvailability() {
  const FormatAvailability available = availableRecordFormats(ProgramDir);
  // The panel is told first, and then both stored choices are checked against the same
  // availability.
  recordSettingsPanel_->setAvailableFormats(available);
  Stored.radioFormat = usableRecordFormat(Stored.radioFormat, available);
  Stored.ripFormat = usableRecordFormat(Stored.ripFormat, available);
}

void TFormMyTavelo::LoadRemoteCommands() {
  IRCommands = loadRemoteCommands(Data.dir);
  // The grid is filled right after loading, so it shows the codes just read from the file.
  FillRemoteGrid();
}

void TFormMyTavelo::PrepareSoundFontGrid() {
  QTableWidget* grid = settingsPanel_->soundFontGrid();
  grid->setRowCount(kSoundFontRows);
  for (int row = 0; row < kSoundFontRows; ++row) grid->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
}

void TFormMyTavelo::CollectRadioListFiles() { RadioListFiles = radioListFileNames(Data.dir); }

void TFormMyTavelo::ShowEngineError(const QString& message) {
  dialogs_.message(this, message + QStringLiteral("\n(error code: %1)").arg(BASS_ErrorGetCode()));
}

// A file handed over while closing is dropped; one of blanks only is no file.
void TFormMyTavelo::HandOverReceived(const QString& path) {
  qCDebug(lcStartup) << "hand-over received:" << path;
  if (Closing) return;
  // While a modal dialog is open, the path goes to HandOverAfterModal instead of being acted on
  // now.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    HandOverAfterModal(path, modal);
    return;
  }
  // A path that windowCommandKey maps to a key runs the command that key would run in the current
  // mode, and is never opened as a file.
  if (const std::optional<QChar> key = windowCommandKey(path)) {
    if (const std::optional<KeyCommand> command = keyPressCommand(*key, PlayMode(CurrentMode))) RunKeyCommand(*command);
    return;
  }
  const QString file = path.trimmed();
  // Files are opened only in audio files mode; in any other mode the trimmed path is dropped.
  if (file.isEmpty() || CurrentMode != int(PlayMode::AudioFiles)) return;
  filesMode_->openGivenFile(file);
  TrayIcon1Click();
}

}  // namespace tavelo
