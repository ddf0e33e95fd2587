// The one window of the player. Its controls are both display and store of many settings;
// other subsystems read and write them by these names. Its handlers are the one entry for each
// user action and hand playback to the current mode (playback_mode.h), which owns its stream and
// state. Methods live in the .cpp file of their subject: form_controls.cpp and form_panels.cpp
// build the controls, form_startup.cpp starts the player, form_transport.cpp hands the transport
// to the modes, form_closing.cpp closes it.
#pragma once

#include "app/audio_cd_mode.h"
#include "app/audio_files_mode.h"
#include "app/dialogs.h"
#include "app/engine_events.h"
#include "app/net_radio_mode.h"
#include "app/playback_mode.h"
#include "app/settings_file.h"
#include "app/station_button.h"
#include "app/tick_timer.h"
#include "app/value_bar.h"
#include "files/playlist.h"
#include "files/position_display.h"
#include "files/key_commands.h"
#include "files/mode_switch.h"
#include "platform/audio_mixer.h"
#include "platform/data_folder.h"
#include "platform/keyboard_repeat.h"
#include "remote/power_control.h"
#include "remote/remote_codes.h"
#include "remote/remote_display.h"
#include "remote/remote_link.h"
#include "remote/remote_plan.h"
#include "remote/lirc_client.h"
#include "remote/serial_port.h"

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QSystemTrayIcon;
class QTableWidget;
class QTimer;
class QToolButton;

namespace tavelo {

class CompanionProgram;
class X11KeySender;
class EqualizerPanel;
class RecordSettingsPanel;
class SettingsPanel;
class SleepPanel;
class StationSettingsPanel;
class TagPanel;
class X11HotKeys;

class TFormMyTavelo : public QWidget, public ModeWindow, public RadioWindow, public CdWindow {
  Q_OBJECT
 public:
  // programDir: the folder of the executable, ending with '/'.
  TFormMyTavelo(Dialogs& dialogs, const QString& programDir, QWidget* parent = nullptr);
  ~TFormMyTavelo() override;

  // Start-up; false when the audio engine could not be brought up (the process then ends
  // without closing, so nothing is written). arguments: the command line after the program.
  bool FormCreate(const QStringList& arguments);
  // Whether the window may close: a conversion, rip or radio recording under way is stopped
  // only when the user agrees.
  bool FormCloseQuery();
  // Stops everything and writes the settings files; runs once, whoever asks first.
  void FormClose();
  // The system or the session ends: closing runs with the system-shutdown flag set.
  void SessionEnding();
  // Another copy of the player handed a file over, or a desktop action (app/window_commands.h).
  void HandOverReceived(const QString& path);
  // message, a line break, "(error code: N)" with the engine's last error code.
  void ShowEngineError(const QString& message) override;

  Dialogs& dialogs() override { return dialogs_; }
  const QString& programDir() const { return ProgramDir; }

  static constexpr int kFilesClientHeight = 382;

  // Main area
  QCheckBox *CheckBoxFullDir, *ChBoxRep, *chb_decodeAll;
  QComboBox* CBCDdrives;
  QPushButton *ButtonOpen, *BLockUnlock, *ButtonPrev, *ButtonPlay, *ButtonPause, *ButtonStop, *ButtonNext;
  QToolButton* sb_decode;
  QSlider* TrackBar1;
  ValueBar *PBL, *PBR, *PB1;
  QLabel *Label12, *Label13, *Label14;
  QFrame* Panel2;
  QLabel *Label9, *Label30, *LabelOp;
  QFrame* p_info;
  QLabel *Label1, *Label2, *Label3, *Image1, *Label16, *Label23, *Label29, *Label32, *Label33, *Label15, *Label34;
  QListWidget* ListBox1;

  // Radio panel and station buttons
  QFrame *p_radio, *p_SelButtons;
  QLabel *Label4, *Label5, *Label6, *Label17, *Label22;
  QPushButton *BnetRadioPause, *BNetRadioStop, *BNetRadioRec, *btn_LoadRlst, *btn_SaveRlst;
  std::array<TMyButton*, 31> StationButtons{};  // 1..30

  // Side panels: p_radioSet, p_recSet, p_settings, p_EQ, p_sleep, p_ID3info
  StationSettingsPanel* stationSettingsPanel() const { return stationSettingsPanel_; }
  RecordSettingsPanel* recordSettingsPanel() const { return recordSettingsPanel_; }
  SettingsPanel* settingsPanel() const { return settingsPanel_; }
  EqualizerPanel* eqPanel() const { return eqPanel_; }
  SleepPanel* sleepPanel() const { return sleepPanel_; }
  TagPanel* tagPanel() const { return tagPanel_; }

  // Non-visual parts
  TickTimer *Timer1, *Timer2;
  FileDialogSettings OpenDialog1;
  FileDialogSettings SaveDialog1;
  QSystemTrayIcon* TrayIcon1;
  QList<QPixmap> IList1;  // mode pictures, 32 x 32, by mode
  QMenu *PUM1, *PM1;

  // State that start-up creates and closing writes back
  QString ProgramDir;
  DataFolder Data;  // settings, radio lists, IR commands; the program folder unless start-up says otherwise
  QString InitialCaption;
  bool Stopped = true;
  int CurrentMode = 0;
  int ModeStep = 0;
  int FrameHeight = 0;  // heights set here are client heights; the window manager adds its frame
  bool Closing = false;
  bool SystemShutdown = false;
  SettingsData Stored;      // settings no control holds (record, proxy, CDDB, IR, mixer, fonts)
  QString RadioListPath;
  QStringList RadioList;
  bool SaveRadioListOnClose = true;  // false when the list file exists but could not be read
  QStringList IRCommands;
  QStringList RadioListFiles;
  QString ExtensionList;

  // ---- Transport, playlist and main timer: each action goes to the current mode ----
  void ButtonPlayClick();
  void ButtonPauseClick();
  void ButtonStopClick();
  void ListBox1DblClick();
  void Playtrack1Click();
  void ButtonOpenClick();
  void ButtonPrevClick();
  void ButtonNextClick();
  void BLockUnlockClick();
  void DeletetrackfromlistClick();
  void ListBox1ContextPopup(const QPoint& position);
  void ListBox1MouseDown();
  void Timer1Timer();
  void PB1MouseUp(int x);
  void PB1MouseMove(int x);
  void Label1Click();
  // The caption and the tray's tip, which every transport action sets together.
  void SetCaption(const QString& caption) override;
  // Tall enough for the list (at least the designed height), never past the screen's bottom;
  // a horizontal scroll bar when an item is wider than the list.
  void FitWindowToList() override;

  PlaybackMode& mode();
  AudioFilesMode& filesMode() { return *filesMode_; }
  AudioCdMode& cdMode() { return *cdMode_; }
  NetRadioMode& radioMode() { return *radioMode_; }

 private:
  void CreateModes();
  void ConnectTransport();
  ModeControls Controls();
  QWidget* dialogParent() override { return this; }
  bool IsStopped() const override { return Stopped; }
  void SetStopped(bool stopped) override { Stopped = stopped; }
  FileDialogSettings& OpenDialog() override { return OpenDialog1; }
  PlayableExtensions Playable() const override { return PlayableExtensions(ExtensionList); }
  QString SoundFontList() const override { return Stored.soundFonts; }
  bool SampleFloat() const override;
  void EqualizeNewStream(std::uint32_t stream) override;

  EngineEvents* engineEvents_ = nullptr;
  std::unique_ptr<AudioFilesMode> filesMode_;
  std::unique_ptr<AudioCdMode> cdMode_;
  std::unique_ptr<NetRadioMode> radioMode_;
  // ---- end of transport ----

  // ---- Modes, notices and single keys (form_modes.cpp, form_keys.cpp) ----
 public:
  // The mode switch (Image1's click): the window itself as sender enters the first mode of
  // the user's order, any other sender steps to the next one.
  void ButtonCdHdClick(QObject* sender);
  // Shows a text for a while at the bottom right of the screen.
  void Notice(const QString& text) override;
  // Every 100 ms: a new window caption becomes a notice; an old notice goes away. With nothing
  // left to watch (no notice shown, no IR port open) the timer sleeps until the caption changes,
  // so an idle player does not wake ten times a second.
  void Timer2Timer();
  // The window's size rule: fixed width, Net Radio's height limit, the list filling the rest.
  void FormCanResize(int newWidth, int newHeight);
  // Key preview: runs a typed character's command in the current mode.
  void FormKeyPress(const QString& typed);
  // True when a key-down is kept from the focused control.
  bool FormKeyDown() const;

  QLabel* NoticeWindow = nullptr;  // created with the first notice
  CaptionWatcher Captions;

 private:
  void ConnectModes();
  void InstallKeyPreview();
  std::array<int, 3> ModeOrder() const;
  void ResetModeDisplay();
  void ApplyModeLayout(const ModeLayout& layout);
  void ShowModePanels(const ModeLayout& layout);
  void ApplyModeButtons(const ModeLayout& layout);
  void ApplyModeList(const ModeLayout& layout);
  void ApplyModeTexts(const ModeLayout& layout);
  QLabel* CreateNoticeWindow();
  bool Timer2HasWork() const;
  void WakeTimer2();
  bool Timer2Sleeping = false;
  bool PreviewKey(QObject* receiver, QKeyEvent* key);
  void RunKeyCommand(KeyCommand command);
  // ---- end of modes, notices and single keys ----

  // ---- Station buttons, the station settings panel and radio lists (form_stations.cpp) ----
 public:
  // A right click on station button n opens the panel on that station; the paging position
  // leaves the panel where it is.
  static constexpr QPoint kPagingPosition{2, 2};
  void NetRadioButtonRClick(int station, const QPoint& position);
  void BnetOkClick();
  void btn_backClick();
  void btn_forClick();
  void Label22Click();
  void btn_LoadRlstClick();
  void btn_SaveRlstClick();
  // Asks for a station number and clicks that station's button.
  void SelectStationByNumber();
  // Reads the file into the station table and makes it the current list; false (after telling
  // the user) when it cannot be read, the table then unchanged.
  bool LoadRadioList(const QString& path);
  // Replaces the file with the station table; false (after telling the user) when it cannot.
  bool SaveRadioList(const QString& path);

 private:
  void ConnectStations();
  void RefreshStationButtons();
  void PageStation(int step);
  void ShowRadioListTitle();
  void HideRadioListButtons();
  // ---- end of station buttons ----

  // ---- Net Radio's window side (form_radio.cpp) ----
 private:
  void ConnectRadio();
  const QStringList& stationList() const override { return RadioList; }
  bool forcedToEncode(int station) const override;
  QString caption() const override { return windowTitle(); }
  bool equalizerEnabled() const override;
  void ApplyEqualizer(std::uint32_t stream) override;
  void RemoveEqualizer(std::uint32_t stream) override;
  QString radioRecordFolder() const override { return Stored.recordRoot; }
  int radioRecordFormat() const override { return Stored.radioFormat; }
  int radioRecordBitrate() const override { return Stored.radioBitrate; }
  QString encoderFolder() const override { return ProgramDir; }
  // ---- end of Net Radio ----

  // ---- Volume and the system mixer (form_mixer.cpp) ----
 public:
  TAudioMixer* AudioMixer1 = nullptr;  // its tag: the line the slider drives, kWholeLine or 0
  TAudioMixer::LineState SavedMaster;  // the sink as found at start-up, put back at closing
  TAudioMixer::LineState SavedSource;  // our stream as found at start-up
  QString SavedDevice;                 // the sink those were read from
  void TrackBar1Change(int position);
  void AudioMixer1ControlChange();

 private:
  void CreateMixer();
  void StartVolume(const std::optional<int>& storedPosition);
  void RestoreMixer();
  std::optional<int> VolumeToStore() const;
  bool FollowingMixer = false;  // the slider is moving to a value the mixer reported
  // A first start found no mixer to read: the slider's place is nobody's choice until the user
  // moves it or the mixer reports, and none is stored meanwhile.
  bool VolumeUnknown = false;
  // ---- end of volume ----

  // ---- Hot keys, keyboard repeat and window commands (form_hotkeys.cpp) ----
 public:
  // Hot keys 5-8 and the slower keyboard repeat follow whether the IR port is open: on registers
  // them and sets the repeat speed to the start-up speed div 7, off releases them and puts back
  // only a repeat rate the player itself changed.
  void SetRemoteKeys(bool portOpen);
  // Puts back a keyboard repeat rate the player changed (closing, shutting the computer down).
  void RestoreKeyboardRepeat();
  // The hot key with that identifier (1-8) was pressed.
  void HotKeyPressed(int id);
  // "Always on Top": the same X window keeps its id and geometry.
  void cbox_ontopClick(bool on);
  // "Search with Tunatic": starts the companion and docks its window under this one.
  void SearchWithTunaticClick();
  // A window of the companion's class exists (whoever started it).
  bool CompanionRunning() const;
  // Ends the companion process this player started, and nothing else.
  void EndCompanion();

 private:
  void ReleaseHotKeys();
  void RestoreFromHotKey();
  void DockCompanion();
  void DockCompanionAfterMoves();
  X11HotKeys* HotKeys = nullptr;
  KeyboardRepeat KeyRepeat;
  CompanionProgram* Companion = nullptr;
  QTimer* CompanionDockTimer = nullptr;  // a settled move docks the companion again
  // ---- end of hot keys ----

  // ---- Tray, its menu, dropped files and the web search (form_tray.cpp) ----
 public:
  // "Min to SysTray": the icon shows exactly while it is checked; a minimised window then
  // leaves the taskbar for the tray, as long as a tray host is there to hold the icon.
  void cbox_strayClick(bool on);
  // The icon's left click and "Restore Tavelo": the window back, in front, also from the tray.
  void TrayIcon1Click();
  // PUM1's transport items act on the current mode whether or not its buttons are enabled.
  void PauseClick();
  void PlayClick();
  void StopClick();
  void SearchCaptioninGoogleClick();
  void CopyToClipboardClick();
  // Opens the web search of text in the desktop's browser.
  void WebSearch(const QString& text);
  // The "i" of the info panel: shows or hides the stream's information line.
  void Label33Click();
  // Files and folders dropped on the list: read off the window thread, then played.
  void ListBox1DropFiles(const QStringList& dropped);
  bool dropScanRunning() const { return dropScans_ > 0; }
  bool HiddenInTray = false;  // minimised into the tray: no window, no taskbar entry

 private:
  void ConnectTray();
  bool TrayHoldsWindow() const;
  void MinimizeToTray();
  bool ModeStreamStarted();
  bool ListDropEvent(QEvent* event);
  void OpenDroppedFiles(const QStringList& paths);
  void HandOverAfterModal(const QString& path, QWidget* modal);
  // The companion's item is offered only while its window is not there.
  void PUM1Popup();
  int dropScans_ = 0;
  int latestDrop_ = 0;
  std::optional<QString> pendingHandOver_;
  // ---- end of tray ----

  // ---- MPRIS and the help file (form_mpris.cpp) ----
 public:
  // F1 and "Help": the program folder's "Help.pdf" in the desktop's viewer.
  void OpenHelp();

 private:
  // Puts the player on the session bus as org.mpris.MediaPlayer2.tavelo, when there is a bus.
  void StartMpris();
  // ---- end of MPRIS ----

  // ---- Settings panel: opening, Ok and Close (form_settings.cpp) ----
 public:
  // Image1's right click: the panel grows the window, is filled from the window's state and shows.
  void Image1ContextPopup();
  void BordOkClick();
  void BordCloseClick();

 private:
  void ConnectSettingsPanel();
  // ---- end of settings panel ----

  // ---- Restarting on a new mixer device (form_restart.cpp) ----
 public:
  // Ok's last step: a mixer device other than the one in use restarts the player.
  void ApplyMixerChoice();
  // Starts program detached, in folder, with no arguments; the reason when it cannot.
  using CopyStarter = std::function<std::optional<QString>(const QString& program, const QString& folder)>;
  static std::optional<QString> StartDetachedCopy(const QString& program, const QString& folder);
  // How the restart starts the new copy; the program entry gives up the single-instance socket
  // in it first, tests record it.
  CopyStarter StartNewCopy = StartDetachedCopy;

 private:
  // The id of the device cb_audioMixer selects when that is another sink still listed.
  std::optional<int> ChosenOtherMixer() const;
  void Restart();
  // ---- end of restart ----

  // ---- IR remote, power state and sleep timer (form_remote.cpp) ----
 public:
  // Label32's colour, the stored power state and, with the port open, "#1" or "#0" to the box.
  void SetPowerState(bool on);
  // Opens the receiver's port as the IR settings say (closing it first), restores the box's
  // power switch and, 400 ms later, its backlight.
  void ApplyRemoteSettings();
  // The IR RC page's grid from the command list, for the set its radio buttons choose.
  void FillRemoteGrid();
  // The port's events: a carrier-detect change, a write taken by the driver.
  void SerialPortNGRLSDEvent(tavelo::RlsdChange change);
  void SerialPortNGWriteDone();
  // A burst's code: learned while the settings panel shows, else its command runs.
  void ExecuteRemoteCode(const QString& code);
  // Toggles the repeat flag of the grid's selected row.
  void sg_rcCommDblClick();
  // A text on the receiver's display, two lines of 16 characters at a time.
  void ShowOnDisplay(const QString& text);
  bool RemotePortOpen() const { return RemoteLink1 && RemoteLink1->isOpen(); }
  // Timer2's IR duties: the display's paging and the end of a quiet burst.
  void RemoteTimerDuties();
  // Closing: the box's power and backlight off and the farewell line, with their pauses.
  void SayFarewellToRemote();
  // Tests put a recorder in place of the serial port, or of logind.
  void setRemoteLink(std::unique_ptr<RemoteLink> link) { RemoteLink1 = std::move(link); }
  void setPowerControl(std::unique_ptr<PowerControl> power) { Power = std::move(power); }

  void btn_sleepClick();
  void Label29Click() { btn_sleepClick(); }
  void Label29ContextPopup();
  void Button1Click();
  void Label32Click();
  // Timer1's sleep duty: once a minute of playing, the minutes left count down.
  void SleepDuty();
  // Puts the keyboard repeat back and asks the system to power off; the answer only goes to
  // the log (the session's end closes the player).
  void ShutDownComputer();

  TSerialPortNG* SerialPortNG1 = nullptr;
  LircClient* Lirc = nullptr;  // lircd's codes, a second source beside the receiver box
  X11KeySender* MPlayerKeys = nullptr;  // the other media player's set, typed into its window

 private:
  void ConnectRemote();
  void ConnectSleep();
  RemoteView CurrentRemoteView() const;
  void RunRemoteCommand(int entry);
  void RunRemotePlan(const RemotePlan& plan);
  void ShowRemoteNotices(const RemotePlan& plan);
  void LearnRemoteCode(const QString& code);
  // A command of the other media player's set, when its window exists.
  void DriveMPlayer(int row, bool repeats);
  QTableWidget* RemoteGrid() const;
  int RemoteSetOffset() const;
  void ShowPowerState();
  void ShowSleepArmed(bool armed);
  void StopForSleep();

  std::unique_ptr<RemoteLink> RemoteLink1;
  std::unique_ptr<PowerControl> Power;
  RemoteCodeReader RemoteCodes;
  ReceptionGuard RemoteReceptions;
  RemoteState Remote;
  RemoteDisplay Display;
  QTimer* BacklightTimer = nullptr;
  // ---- end of IR remote ----

  // ---- Audio CD's window side (form_cd.cpp) ----
 public:
  CddbSettings cddbSettings() const override;

 private:
  void ConnectCd();
  // ---- end of Audio CD ----


 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Controls (form_controls.cpp, form_panels.cpp)
  void CreateMainArea();
  void CreateInfoPanel();
  void CreateRadioPanels();
  void CreateSidePanels();
  void ConnectEqualizer();
  void ConnectTags();
  void ConnectSoundFonts();
  void ConnectRecordSettings();
  // A right click on the radio's record button or on sb_decode opens that set's settings.
  void BNetRadioRecMouseUp(QObject* sender);
  void RecSetOkClick();
  // The red record button: converts the list (or its selected item) into the ripping format.
  void sb_decodeClick();
  StationSettingsPanel* stationSettingsPanel_ = nullptr;
  RecordSettingsPanel* recordSettingsPanel_ = nullptr;
  SettingsPanel* settingsPanel_ = nullptr;
  EqualizerPanel* eqPanel_ = nullptr;
  SleepPanel* sleepPanel_ = nullptr;
  TagPanel* tagPanel_ = nullptr;
  void CreateNonVisualParts();
  void CreateMenus();

  // Start-up steps (form_startup.cpp)
  void CentreOnScreen();
  void ShowModePicture();
  void ApplySettings(const SettingsData& settings);
  void LoadRadioList();
  void CreateStationButtons();
  bool EngineVersionMatches();
  bool InitOutputDevice();
  void ConfigureEngine();
  void LoadPluginsAndFilter();
  void FillCdDriveList(const QString& savedDriveText);
  void ApplyEncoderAvailability();
  void LoadRemoteCommands();
  void PrepareSoundFontGrid();
  void CollectRadioListFiles();
  void EnterFirstMode();
  void PlayCommandLineFile(const QString& path);
  void FillMixerList();
  void CaptureMixer();
  void RegisterHotKeys();
  void ApplyProcessPriority();
  void ColourPositionBar();

  // Closing steps (form_closing.cpp)
  SettingsData CollectSettings() const;
  void ReportSaveFailures(const QStringList& failures);

  // Installs a hook that calls into the window; the window removes it before its controls go.
  void AddHook(QObject* watched, QObject* owner, std::function<bool(QObject*, QEvent*)> handler);
  // Runs click on a left click of a control that has no click of its own (a label, a picture).
  void AddClickHook(QWidget* control, std::function<void()> click);

  Dialogs& dialogs_;
  bool closed_ = false;
  QList<QObject*> hooks_;
};

}  // namespace tavelo
