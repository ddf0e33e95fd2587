// What a learned remote button does, decided on plain data: the command's entry and what the
// window shows now in, a plan out; the window carries the plan out. Entries 0..29 are the
// player's own set, 30..59 the other media player's.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tavelo {

inline constexpr int kRemoteSetSize = 30;

// The window's playback modes, as the remote tells them apart.
enum class RemoteMode { AudioFiles, AudioCd, NetRadio };
inline constexpr int kStationCountForRemote = 30;

// The grid's command names of one set, row 1 first (rows without a command are empty).
const QStringList& playerCommandNames();
const QStringList& mplayerCommandNames();

// The X11 keysym that a row (0-based) of the other media player's set types into its window;
// none for the rows without a command.
std::optional<std::uint32_t> mplayerKeysym(int row);

// The remote's own state between buttons.
struct RemoteState {
  bool twoDigits = false;  // ">=10" was pressed: the next two digits make one number
  QString digits;
  int pendingNumber = 0;   // an item or station number shown, not yet played; 0 = none
  int listCursor = -1;     // index into the radio list files, -1 = none
  bool backlightOff = false;
};

// What the window shows now.
struct RemoteView {
  RemoteMode mode = RemoteMode::AudioFiles;
  int itemCount = 0;
  bool singleFileCue = false;  // Audio Files holds one CUE sheet: item 0 is its audio file
  int currentIndex = 0;        // the list index that plays (or played last)
  int station = 0;             // the current station, 0 = none chosen yet
  bool radioPaused = false;
  QStringList radioListFiles;  // the radio list files found at start-up
  QString radioListFile;       // the current radio list's file name
};

enum class RemoteAction {
  None,
  Backlight,     // send `send`
  VolumeUp,
  VolumeDown,
  Play,          // the Play button
  Stop,          // the tray menu's Stop
  Pause,         // the tray menu's Pause
  Next,
  Prev,
  RadioResume,   // the radio's pause button
  PlayStation,   // argument: station 1..30
  PlayItem,      // argument: list index to select (-1: none) before Play, the pause forgotten
  ModeSwitch,
  OpenClose,
  Record,
  Repeat,        // argument: 1 when the repeat box turns over (not on the radio)
  Shutdown,
};

struct RemotePlan {
  RemoteAction action = RemoteAction::None;
  int argument = 0;
  QByteArray send;
  std::optional<int> noticeItem;        // show this list item's text
  std::optional<int> noticeStation;     // show "<n>.<station name>"
  std::optional<QString> noticeText;
  std::optional<QString> loadRadioList;  // file name in RLists
};

// Player-set entry 0..29 pressed; updates state.
RemotePlan planRemoteCommand(int entry, const RemoteView& view, RemoteState& state);

// The 400 ms rule: a button whose command does not repeat is taken once per press; any button
// is refused within 400 ms of the last press of a non-repeating one.
class ReceptionGuard {
 public:
  static constexpr std::int64_t kSettleMs = 400;
  bool admit(std::int64_t nowMs, bool repeats);

 private:
  std::optional<std::int64_t> lastOnceMs_;
};

// "%-16s%s" of "<Repeat = True>" or "<Repeat = False>" and the caption.
QString repeatNotice(bool repeat, const QString& caption);

}  // namespace tavelo
