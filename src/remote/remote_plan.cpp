/*
 * Turns a pressed remote entry, with a snapshot of the window's view and the remote's own state,
 * into a RemotePlan that the caller carries out; of the arguments, only the RemoteState is
 * changed. Digits, the two-digit mode, Up/Down and the list cursor keep state between presses, so
 * a number or a radio list can be built up and then taken with Enter. Alongside sit the fixed name
 * tables of both command sets, the keysym table of the second set, the 400 ms press filter and the
 * repeat notice text.
 */
#include "remote/remote_plan.h"

#include <iterator>

namespace tavelo {

namespace {

// Values follow the rows of playerCommandNames: kDigit0 is 8, kDigit9 17, ">=10" 18, and so on up
// to kDown at 28; row 29 has no entry.
enum PlayerCommand {
  kBackLight, kVolumeUp, kVolumeDown, kPlay, kStop, kPause, kNext, kPrevious,
  kDigit0, kDigit9 = kDigit0 + 9, kTwoDigits, kMode, kOpenClose, kRecord, kRepeat, kShutdown,
  kListForward, kListBackward, kEnter, kUp, kDown,
};

bool isRadio(const RemoteView& view) { return view.mode == RemoteMode::NetRadio; }

// Only the action and its argument are set; send and every notice stay empty.
RemotePlan act(RemoteAction action, int argument = 0) { return {action, argument, {}, {}, {}, {}, {}}; }

// A list number n (1-based; 0 plays with nothing selected) when the list holds it.
RemotePlan playListNumber(int number, const RemoteView& view) {
  // With a single CUE sheet, item 0 is the audio file, so the numbers move up one: pressing 1
  // gives 2 and plays index 1. Without it, 0 gives index -1, a play with nothing selected.
  if (view.mode == RemoteMode::AudioFiles && view.singleFileCue) ++number;
  // A number past the end gives an empty plan: with 5 items, 7 does nothing.
  if (number > view.itemCount) return {};
  return act(RemoteAction::PlayItem, number - 1);
}

RemotePlan playStationNumber(int number) {
  // A 0 digit on the radio gives nothing, as stations start at 1.
  if (number < 1 || number > kStationCountForRemote) return {};
  return act(RemoteAction::PlayStation, number);
}

RemotePlan digit(int value, const RemoteView& view, RemoteState& state) {
  if (state.twoDigits) {
    state.digits += QString::number(value);
    // The first digit only waits; ">=10", 1, 2 collects "12" and plays number 12.
    if (state.digits.size() < 2) return {};
    bool isNumber = false;
    int number = state.digits.toInt(&isNumber);
    if (!isNumber) number = 1;
    state.twoDigits = false;
    state.digits.clear();
    return isRadio(view) ? playStationNumber(number) : playListNumber(number, view);
  }
  if (isRadio(view)) return playStationNumber(value);
  return playListNumber(value, view);
}

// Goes only one past either end to the opposite end, not modulo: wrapped(31, 1, 30) is 1. This
// holds for the steps of ±1 used here.
int wrapped(int value, int first, int last) {
  if (value > last) return first;
  if (value < first) return last;
  return value;
}

RemotePlan stepPendingNumber(int step, const RemoteView& view, RemoteState& state) {
  RemotePlan plan;
  if (isRadio(view)) {
    // The first Up or Down only shows the current station without stepping. With no station
    // chosen, it stays 0 and shows nothing, so the next press starts over from view.station.
    state.pendingNumber = state.pendingNumber == 0
                              ? view.station
                              : wrapped(state.pendingNumber + step, 1, kStationCountForRemote);
    if (state.pendingNumber != 0) plan.noticeStation = state.pendingNumber;
    return plan;
  }
  if (view.itemCount == 0) return plan;
  // The first press shows the playing item (currentIndex + 1); later presses step and wrap within
  // 1..itemCount.
  state.pendingNumber =
      state.pendingNumber == 0 ? view.currentIndex + 1 : wrapped(state.pendingNumber + step, 1, view.itemCount);
  plan.noticeItem = state.pendingNumber - 1;
  return plan;
}

RemotePlan moveListCursor(int step, const RemoteView& view, RemoteState& state) {
  const int count = int(view.radioListFiles.size());
  // The first press puts the cursor on the current list's file without moving; a file not in the
  // list gives -1, so nothing is shown and the next press tries again.
  if (state.listCursor == -1) state.listCursor = int(view.radioListFiles.indexOf(view.radioListFile));
  else state.listCursor = wrapped(state.listCursor + step, 0, count - 1);
  RemotePlan plan;
  if (state.listCursor != -1) plan.noticeText = view.radioListFiles.value(state.listCursor);
  return plan;
}

RemotePlan enter(const RemoteView& view, RemoteState& state) {
  RemotePlan plan;
  if (isRadio(view)) {
    if (state.pendingNumber != 0) plan = playStationNumber(state.pendingNumber);
  } else if (state.pendingNumber <= view.itemCount) {
    plan = act(RemoteAction::PlayItem, state.pendingNumber - 1);
  }
  state.pendingNumber = 0;
  // Set after the play plan is chosen, so one Enter can both play and load the chosen radio list.
  if (state.listCursor != -1) {
    plan.loadRadioList = view.radioListFiles.value(state.listCursor);
    state.listCursor = -1;
  }
  return plan;
}

RemotePlan backlight(RemoteState& state) {
  RemotePlan plan = act(RemoteAction::Backlight);
  // The first press sends "#2", the next "#3", and so on alternately.
  plan.send = state.backlightOff ? "#3" : "#2";
  state.backlightOff = !state.backlightOff;
  return plan;
}

RemotePlan play(const RemoteView& view) {
  if (!isRadio(view)) return act(RemoteAction::Play);
  if (view.radioPaused) return act(RemoteAction::RadioResume);
  // With no station chosen yet, Play starts station 1.
  return act(RemoteAction::PlayStation, view.station == 0 ? 1 : view.station);
}

RemotePlan step(int by, const RemoteView& view) {
  if (!isRadio(view)) return act(by > 0 ? RemoteAction::Next : RemoteAction::Prev);
  // Before any station, Next starts at 1 and Previous at 30.
  const int from = view.station == 0 ? (by > 0 ? 0 : kStationCountForRemote + 1) : view.station;
  return act(RemoteAction::PlayStation, wrapped(from + by, 1, kStationCountForRemote));
}

}  // namespace

const QStringList& playerCommandNames() {
  static const QStringList names{
      "Back Light", "Volume +", "Volume -", "Play", "Stop", "Pause", "Next", "Previous", "0", "1",
      "2", "3", "4", "5", "6", "7", "8", "9", ">=10", "Mode",
      "Open/Close", "Record", "Repeat", "Shutdown PC", " ->", " <-", "Enter", "Up", "Down", ""};
  return names;
}

const QStringList& mplayerCommandNames() {
  // Seventeen commands and thirteen empty rows make the 30 rows of one set.
  static const QStringList names{
      "Play", "Stop", "Pause", "Volume +", "Volume -", "Brightness +", "Brightness -", "Contrast +", "Contrast -",
      "+10 sec.", "-10 sec.", "+1 min.", "-1 min.", "Toggle OSD", "Full screen", "Mute", "Audio stream",
      "", "", "", "", "", "", "", "", "", "", "", "", ""};
  return names;
}

std::optional<std::uint32_t> mplayerKeysym(int row) {
  constexpr std::uint32_t kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54;
  // Play, Stop, Pause, volume, brightness, contrast, seeking, OSD, full screen, mute, audio stream.
  static constexpr std::uint32_t keysyms[] = {'p', 's', ' ', '0', '9', '2', '1', '4', '3',
                                              kRight, kLeft, kUp, kDown, 'o', 'f', 'm', 'a'};
  // Rows 17..29, the ones without a command, and negative rows give no keysym.
  if (row < 0 || row >= int(std::size(keysyms))) return std::nullopt;
  return keysyms[row];
}

RemotePlan planRemoteCommand(int entry, const RemoteView& view, RemoteState& state) {
  // Digits are tested first because they span ten entries that a single case label cannot cover.
  if (entry >= kDigit0 && entry <= kDigit9) return digit(entry - kDigit0, view, state);
  switch (entry) {
    case kBackLight: return backlight(state);
    case kVolumeUp: return act(RemoteAction::VolumeUp);
    case kVolumeDown: return act(RemoteAction::VolumeDown);
    case kPlay: return play(view);
    case kStop: return act(RemoteAction::Stop);
    case kPause: return act(RemoteAction::Pause);
    case kNext: return step(+1, view);
    case kPrevious: return step(-1, view);
    case kTwoDigits:
      // Any half-entered two-digit number is dropped, so the next two digits start afresh.
      state.digits.clear();
      state.twoDigits = true;
      return {};
    case kMode: return act(RemoteAction::ModeSwitch);
    case kOpenClose: return view.mode == RemoteMode::AudioCd ? act(RemoteAction::OpenClose) : RemotePlan{};
    case kRecord: return view.mode == RemoteMode::AudioCd ? RemotePlan{} : act(RemoteAction::Record);
    // The radio gets 0, so the repeat box is not turned over there.
    case kRepeat: return act(RemoteAction::Repeat, isRadio(view) ? 0 : 1);
    case kShutdown: return act(RemoteAction::Shutdown);
    case kListForward: return moveListCursor(+1, view, state);
    case kListBackward: return moveListCursor(-1, view, state);
    case kEnter: return enter(view, state);
    case kUp: return stepPendingNumber(+1, view, state);
    case kDown: return stepPendingNumber(-1, view, state);
    // Unknown entries, including row 29, do nothing.
    default: return {};
  }
}

bool ReceptionGuard::admit(std::int64_t nowMs, bool repeats) {
  // Settled when no non-repeating press has come yet or more than 400 ms have passed since it:
  // after one at 1000, a press at 1400 is refused and one at 1401 is admitted.
  const bool settled = !lastOnceMs_ || nowMs - *lastOnceMs_ > kSettleMs;
  // A non-repeating press is stamped even when refused, so pressing such a button again and again
  // keeps refusing every button.
  if (!repeats) lastOnceMs_ = nowMs;
  return settled;
}

QString repeatNotice(bool repeat, const QString& caption) {
  const QString state = QStringLiteral("<Repeat = %1>").arg(repeat ? QStringLiteral("True") : QStringLiteral("False"));
  // "<Repeat = True>" is 15 characters and gets one space, "<Repeat = False>" is 16 and gets none,
  // so the caption always starts on the second display line.
  return state.leftJustified(16) + caption;
}

}  // namespace tavelo
