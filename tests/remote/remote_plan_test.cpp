// What each remote button does in each mode, and the 400 ms rule.
#include "remote/remote_plan.h"

#include <gtest/gtest.h>

using namespace tavelo;

namespace {

// Row numbers of the player's command set. The ten digits take rows 8 to 17 (kDigit0 + d), which
// is why the two-digit entry is row 18, the row named ">=10" below.
enum Entry {
  kBackLight = 0, kPlay = 3, kStop = 4, kPause = 5, kNext = 6, kPrevious = 7, kDigit0 = 8,
  kTwoDigits = 18, kMode = 19, kOpenClose = 20, kRecord = 21, kRepeat = 22, kShutdown = 23,
  kListForward = 24, kListBackward = 25, kEnter = 26, kUp = 27, kDown = 28, kUnnamed = 29,
};

// Views are built in field order: mode, item count, single-file CUE flag, then a fourth value the
// expectations treat as the current item index (files(5) shows 4 on the first Up, cd(3) shows 2).
// After that come the radio station, where 0 means none played yet, and the paused flag.
RemoteView files(int items = 20, bool cue = false) { return {RemoteMode::AudioFiles, items, cue, 4, 0, false, {}, {}}; }
RemoteView cd(int items = 12) { return {RemoteMode::AudioCd, items, false, 2, 0, false, {}, {}}; }
RemoteView radio(int station = 0, bool paused = false) { return {RemoteMode::NetRadio, 0, false, 0, station, paused, {}, {}}; }

struct Outcome {
  RemoteAction action;
  int argument;
};

// Runs the entries in order on one state; the last plan's action.
Outcome press(const RemoteView& view, std::initializer_list<int> entries) {
  // Each call gets a fresh state, so digits or a cursor pending from one case never carry into the
  // next; only the last entry's plan is returned.
  RemoteState state;
  RemotePlan plan;
  for (const int entry : entries) plan = planRemoteCommand(entry, view, state);
  return {plan.action, plan.argument};
}

int digit(int d) { return kDigit0 + d; }

TEST(RemotePlan, CommandsByMode) {
  using A = RemoteAction;
  const struct {
    const char* name;
    RemoteView view;
    std::initializer_list<int> entries;
    A action;
    int argument;
  } cases[] = {
      {"Play in Audio Files", files(), {kPlay}, A::Play, 0},
      {"Play on the radio before any station", radio(), {kPlay}, A::PlayStation, 1},
      {"Play on the radio replays the station", radio(7), {kPlay}, A::PlayStation, 7},
      {"Play on a paused radio resumes", radio(7, true), {kPlay}, A::RadioResume, 0},
      {"Next in Audio CD", cd(), {kNext}, A::Next, 0},
      {"Next on station 30 wraps to 1", radio(30), {kNext}, A::PlayStation, 1},
      {"Previous on station 1 wraps to 30", radio(1), {kPrevious}, A::PlayStation, 30},
      {"Next before any station: 1", radio(), {kNext}, A::PlayStation, 1},
      {"Previous before any station: 30", radio(), {kPrevious}, A::PlayStation, 30},
      {"Stop is the tray's", radio(3), {kStop}, A::Stop, 0},
      {"Pause is the tray's", files(), {kPause}, A::Pause, 0},
      {"digit 3 plays the third item", files(), {digit(3)}, A::PlayItem, 2},
      {"digit 0 plays with nothing selected", files(), {digit(0)}, A::PlayItem, -1},
      {"digit past the list does nothing", files(2), {digit(3)}, A::None, 0},
      {"digit with a single-file CUE list skips the file's line", files(20, true), {digit(3)}, A::PlayItem, 3},
      {"digit 5 on the radio", radio(), {digit(5)}, A::PlayStation, 5},
      {"digit 0 on the radio does nothing", radio(), {digit(0)}, A::None, 0},
      {">=10 1 2 plays the 12th item", files(), {kTwoDigits, digit(1), digit(2)}, A::PlayItem, 11},
      {">=10 1 2 with a single-file CUE list plays track 12", files(20, true), {kTwoDigits, digit(1), digit(2)}, A::PlayItem, 12},
      {">=10 1 waits for the second digit", files(), {kTwoDigits, digit(1)}, A::None, 0},
      {">=10 1 2 past the list does nothing", cd(11), {kTwoDigits, digit(1), digit(2)}, A::None, 0},
      {">=10 1 2 plays station 12", radio(), {kTwoDigits, digit(1), digit(2)}, A::PlayStation, 12},
      {">=10 3 5 on the radio does nothing", radio(), {kTwoDigits, digit(3), digit(5)}, A::None, 0},
      {"after two digits single digits again", radio(), {kTwoDigits, digit(3), digit(5), digit(4)}, A::PlayStation, 4},
      {"Open/Close in Audio CD", cd(), {kOpenClose}, A::OpenClose, 0},
      {"Open/Close elsewhere does nothing", files(), {kOpenClose}, A::None, 0},
      {"Record in Audio Files", files(), {kRecord}, A::Record, 0},
      {"Record on the radio", radio(2), {kRecord}, A::Record, 0},
      {"Record in Audio CD does nothing", cd(), {kRecord}, A::None, 0},
      {"Repeat turns the box over in Audio Files", files(), {kRepeat}, A::Repeat, 1},
      {"Repeat on the radio only shows it", radio(), {kRepeat}, A::Repeat, 0},
      {"Mode", cd(), {kMode}, A::ModeSwitch, 0},
      {"Shutdown PC", radio(), {kShutdown}, A::Shutdown, 0},
      {"the unnamed row does nothing", files(), {kUnnamed}, A::None, 0},
      {"Up Up Enter plays the item after next", files(), {kUp, kUp, kEnter}, A::PlayItem, 5},
      {"Enter without a pending number plays with nothing selected", files(), {kEnter}, A::PlayItem, -1},
      {"Down Enter on the radio plays the station below", radio(8), {kDown, kDown, kEnter}, A::PlayStation, 7},
      {"Enter on the radio without a pending number does nothing", radio(8), {kEnter}, A::None, 0},
  };
  for (const auto& c : cases) {
    const Outcome outcome = press(c.view, c.entries);
    EXPECT_EQ(outcome.action, c.action) << c.name;
    EXPECT_EQ(outcome.argument, c.argument) << c.name;
  }
}

// Up and Down first show the current item or station unchanged and only then step, wrapping at
// either end: cd(3) starts on 2, then Down gives 1, then 0, then wraps to 2. Empty optionals mean
// no notice, as on an empty list or before any station.
TEST(RemotePlan, PendingNumberWrapsAndIsShown) {
  const struct {
    const char* name;
    RemoteView view;
    std::initializer_list<int> entries;
    std::optional<int> item, station;
  } cases[] = {
      {"Up first shows the current item", files(5), {kUp}, 4, {}},
      {"Up past the last item wraps to the first", files(5), {kUp, kUp}, 0, {}},
      {"Down first shows the current item", cd(3), {kDown}, 2, {}},
      {"Down past the first item wraps to the last", cd(3), {kDown, kDown, kDown, kDown}, 2, {}},
      {"Up on an empty list shows nothing", files(0), {kUp}, {}, {}},
      {"Down on an empty list shows nothing", cd(0), {kDown}, {}, {}},
      {"Up on the radio shows the current station", radio(30), {kUp}, {}, 30},
      {"Up on station 30 wraps to 1", radio(30), {kUp, kUp}, {}, 1},
      {"Down on station 1 wraps to 30", radio(1), {kDown, kDown}, {}, 30},
      {"Up before any station shows nothing", radio(), {kUp}, {}, {}},
  };
  for (const auto& c : cases) {
    RemoteState state;
    RemotePlan plan;
    for (const int entry : c.entries) plan = planRemoteCommand(entry, c.view, state);
    EXPECT_EQ(plan.noticeItem, c.item) << c.name;
    EXPECT_EQ(plan.noticeStation, c.station) << c.name;
  }
}

// The cursor starts on the current list file and wraps both ways through the three names. Enter
// asks for the list under the cursor and sets the cursor back to -1.
TEST(RemotePlan, RadioListCursorPicksAListForEnter) {
  RemoteView view = radio(4);
  view.radioListFiles = {"Jazz.rls", "News.rls", "Rock.rls"};
  view.radioListFile = "News.rls";
  RemoteState state;
  EXPECT_EQ(planRemoteCommand(kListForward, view, state).noticeText, "News.rls") << "first press: the current list";
  EXPECT_EQ(planRemoteCommand(kListForward, view, state).noticeText, "Rock.rls");
  EXPECT_EQ(planRemoteCommand(kListForward, view, state).noticeText, "Jazz.rls") << "past the end wraps";
  EXPECT_EQ(planRemoteCommand(kListBackward, view, state).noticeText, "Rock.rls") << "below the first wraps";
  const RemotePlan enter = planRemoteCommand(kEnter, view, state);
  EXPECT_EQ(enter.loadRadioList, "Rock.rls");
  EXPECT_EQ(state.listCursor, -1);

  // When the current list is not among the files, the cursor has nowhere to start, so there is no
  // notice and Enter loads nothing.
  view.radioListFile = "Lost.rls";
  EXPECT_FALSE(planRemoteCommand(kListForward, view, state).noticeText) << "a list not found at start-up";
  EXPECT_FALSE(planRemoteCommand(kEnter, view, state).loadRadioList);
}

// The toggle lives in RemoteState, so the same state must be passed on every press; the first
// press sends "#2".
TEST(RemotePlan, BackLightTogglesBetweenOffAndOn) {
  RemoteState state;
  EXPECT_EQ(planRemoteCommand(kBackLight, files(), state).send, "#2");
  EXPECT_EQ(planRemoteCommand(kBackLight, files(), state).send, "#3");
  EXPECT_EQ(planRemoteCommand(kBackLight, files(), state).send, "#2");
}

// Both sets hold kRemoteSetSize names, and the other set leaves row 17 unnamed.
TEST(RemotePlan, CommandNamesOfBothSets) {
  ASSERT_EQ(playerCommandNames().size(), kRemoteSetSize);
  ASSERT_EQ(mplayerCommandNames().size(), kRemoteSetSize);
  EXPECT_EQ(playerCommandNames().at(18), ">=10");
  EXPECT_EQ(playerCommandNames().at(24), " ->");
  EXPECT_EQ(mplayerCommandNames().at(16), "Audio stream");
  EXPECT_EQ(mplayerCommandNames().at(17), "");
}

// Rows with a name map to a key and rows without one map to none. Row -1 is out of range, so
// QStringList::value returns an empty string there and the two checks still agree.
TEST(RemotePlan, TheOtherPlayersSetTypesItsKeysAndTheUnnamedRowsNone) {
  const struct {
    int row;
    std::optional<std::uint32_t> keysym;
  } cases[] = {{0, 'p'}, {1, 's'}, {2, ' '}, {3, '0'}, {4, '9'}, {5, '2'}, {6, '1'}, {7, '4'}, {8, '3'},
               {9, 0xff53}, {10, 0xff51}, {11, 0xff52}, {12, 0xff54}, {13, 'o'}, {14, 'f'}, {15, 'm'},
               {16, 'a'}, {17, std::nullopt}, {29, std::nullopt}, {-1, std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(mplayerKeysym(c.row), c.keysym) << c.row;
    EXPECT_EQ(mplayerCommandNames().value(c.row).isEmpty(), !c.keysym) << "a named row has a key: " << c.row;
  }
}

// Times are in milliseconds. A non-repeating reception is admitted only when more than 400 ms have
// passed since the previous one: 511 - 110 = 401 passes, 400 fails. A repeating one passes every
// time, except that at 300 it is refused within 400 ms of the non-repeating one at 0; at 401 it
// passes.
TEST(ReceptionGuard, FourHundredMillisecondRule) {
  const struct {
    const char* name;
    std::vector<std::pair<std::int64_t, bool>> receptions;  // time, repeats
    std::vector<bool> admitted;
  } cases[] = {
      {"a held button that does not repeat acts once", {{0, false}, {110, false}, {220, false}, {330, false}}, {true, false, false, false}},
      {"it acts again after 400 ms without it", {{0, false}, {110, false}, {511, false}}, {true, false, true}},
      {"exactly 400 ms is too soon", {{0, false}, {400, false}}, {true, false}},
      {"a repeating button acts every time", {{0, true}, {110, true}, {220, true}}, {true, true, true}},
      {"a repeating one within 400 ms of a non-repeating one is refused", {{0, false}, {300, true}, {401, true}}, {true, false, true}},
  };
  for (const auto& c : cases) {
    ReceptionGuard guard;
    std::vector<bool> admitted;
    for (const auto& [at, repeats] : c.receptions) admitted.push_back(guard.admit(at, repeats));
    EXPECT_EQ(admitted, c.admitted) << c.name;
  }
}

// "<Repeat = True>" has 15 characters and gets one space of padding; "<Repeat = False>" already
// has 16 and gets none.
TEST(RemotePlan, RepeatNoticeIsPaddedToSixteen) {
  EXPECT_EQ(repeatNotice(true, "Play a.mp3"), "<Repeat = True> Play a.mp3");
  EXPECT_EQ(repeatNotice(false, "Net Radio"), "<Repeat = False>Net Radio");
}

}  // namespace
