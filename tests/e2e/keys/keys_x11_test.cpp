// The window's X11 side on a real desktop: hot keys pressed with xdotool move the sound server's
// volume and the window, a key held by another client is skipped, "Always on Top" keeps the
// window, the keyboard repeat goes back only when the player changed it, and the companion
// program is docked, follows the window and ends with it.
#include "player_process.h"
#include "program_folder.h"
#include "pulse_control.h"

#include "app/settings_panel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <csignal>
#include <cstdlib>
#include <memory>

namespace {

// Runs a program and returns its trimmed standard output, waiting at most 10 s; the result is
// empty when nothing was printed.
QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(10000);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList& arguments) { return run(QStringLiteral("xdotool"), arguments); }
// Reads one X property of a window, passing its id to xprop in decimal.
QString xprop(qulonglong window, const QString& property) {
  return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), property});
}

// Takes the dB figure from pactl's volume line for the test sink; -1000 when no dB value is found,
// so a failed read never equals a real volume.
double sinkDecibels() {
  const QString line = pactl({"get-sink-volume", "nullsink"});
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(-?[0-9.]+) dB")).match(line);
  return match.hasMatch() ? match.captured(1).toDouble() : -1000.0;
}

// Reads the Num Lock state from xset's indicator listing.
bool numLockOn() { return run(QStringLiteral("xset"), {QStringLiteral("q")}).contains(QRegularExpression("Num Lock:\\s+on")); }

void setNumLock(bool on) {
  // Num_Lock toggles, so a key press is sent only when the state differs from the one wanted.
  if (numLockOn() != on) xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
}

// "delay" and "rate" as xset reports the auto-repeat.
QString repeatRate() {
  // "auto repeat delay: 500 repeat rate: 25" in xset q gives "500/25"; without a match both
  // captures are empty and the result is "/".
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("auto repeat delay:\\s+(\\d+)\\s+repeat rate:\\s+(\\d+)"))
          .match(run(QStringLiteral("xset"), {QStringLiteral("q")}));
  return match.captured(1) + QLatin1Char('/') + match.captured(2);
}

void setRepeatRate(const QString& delay, const QString& rate) {
  run(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("rate"), delay, rate});
}

// Runs the event loop for ms by waiting on a condition that never holds; the wait's false result
// is ignored.
void runEventsFor(int ms) {
  waitFor([] { return false; }, ms);
}

constexpr xcb_keysym_t kKeypadAdd = 0xffab;
constexpr xcb_keysym_t kKeypadZero = 0xffb0;

// Another X client grabbing Alt + a key on the root, as the player does.
class OtherClient {
 public:
  // A connection of its own, apart from the player's, so its grabs compete with the player's as
  // another program's would; it uses the first screen's root window.
  OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~OtherClient() { xcb_disconnect(connection_); }
  // Whether Alt + the key is free: grabbed and let go at once.
  bool grabAlt(xcb_keysym_t keysym = kKeypadAdd) {
    if (!hold(keysym)) return false;
    xcb_ungrab_key(connection_, keycodeOf(keysym), root_, XCB_MOD_MASK_1);
    xcb_flush(connection_);
    return true;
  }
  // Grabs Alt + the key until this client ends; false when someone else holds it.
  bool hold(xcb_keysym_t keysym) {
    // A checked grab: xcb_request_check waits for the server's reply, so a refusal because another
    // client holds the key comes back here as an error, which is then freed.
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_grab_key_checked(connection_, 1, root_, XCB_MOD_MASK_1, keycodeOf(keysym),
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool granted = error == nullptr;
    std::free(error);
    return granted;
  }

 private:
  // Gives the first keycode mapped to the keysym, or 0 when there is none; the symbol table is
  // built and freed on each call.
  xcb_keycode_t keycodeOf(xcb_keysym_t keysym) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t keycode = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return keycode;
  }
  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
};

class KeysDesktop : public ::testing::Test {
 protected:
  // Every test starts with the sink at 50% and Num Lock off, so volume steps can move either way
  // and the Num Lock cases start from a known state.
  void SetUp() override {
    pactl({"set-sink-volume", "nullsink", "50%"});
    setNumLock(false);
  }
  // Waits until the window is exposed, then runs events for another 300 ms before the test acts.
  void start() {
    form_ = std::make_unique<StartedForm>(folder_);
    ASSERT_TRUE(form_->create());
    (*form_)->show();
    ASSERT_TRUE(waitFor([this] { return (*form_)->windowHandle() && (*form_)->windowHandle()->isExposed(); }));
    runEventsFor(300);
  }
  // Another window takes the focus, so keys reach the player only through its hot keys (its
  // own key commands would also step the volume on "+" and "-").
  void focusElsewhere() {
    elsewhere_.setWindowTitle(QStringLiteral("Another program"));
    elsewhere_.resize(200, 100);
    elsewhere_.show();
    elsewhere_.activateWindow();
    ASSERT_TRUE(waitFor([this] { return elsewhere_.isActiveWindow(); }));
  }
  void close() {
    (*form_)->FormClose();
    form_->created = false;
  }
  TFormMyTavelo& form() { return **form_; }
  // Presses the keys and waits until the sink's volume moves (or 2 s pass); the change in dB.
  double volumeChangeAfter(const QString& keys) {
    const double before = sinkDecibels();
    xdotool({QStringLiteral("key"), keys});
    waitFor([before] { return sinkDecibels() != before; }, 2000);
    return sinkDecibels() - before;
  }

  ProgramFolder folder_;
  std::unique_ptr<StartedForm> form_;
  QWidget elsewhere_;
};

TEST_F(KeysDesktop, AltKeypadPlusAndMinusStepTheSinkVolumeWhateverNumLockSays) {
  start();
  focusElsewhere();
  const struct {
    const char* name;
    bool numLock;
    const char* keys;
    int direction;
  } cases[] = {
      {"Alt+KP_Add, NumLock off", false, "alt+KP_Add", 1},
      {"Alt+KP_Add, NumLock on", true, "alt+KP_Add", 1},
      {"Alt+KP_Subtract, NumLock on", true, "alt+KP_Subtract", -1},
      {"Alt+KP_Subtract, NumLock off", false, "alt+KP_Subtract", -1},
  };
  // The product of change and direction is positive only when a +1 press raised the volume or a -1
  // press lowered it.
  for (const auto& c : cases) {
    setNumLock(c.numLock);
    const double change = volumeChangeAfter(QString::fromLatin1(c.keys));
    EXPECT_GT(change * c.direction, 0.0) << c.name << ": " << change << " dB";
  }
  setNumLock(false);
}

TEST_F(KeysDesktop, KeypadThreeMinimisesAndKeypadNineRestores) {
  start();
  // Alt+KP_3 must minimise both in Qt and in the window manager's WM_STATE ("Iconic"); Alt+KP_9
  // brings back "Normal".
  xdotool({QStringLiteral("key"), QStringLiteral("alt+KP_3")});
  EXPECT_TRUE(waitFor([this] { return form().isMinimized(); }));
  EXPECT_TRUE(waitFor([this] { return xprop(form().winId(), "WM_STATE").contains("Iconic"); }));
  xdotool({QStringLiteral("key"), QStringLiteral("alt+KP_9")});
  EXPECT_TRUE(waitFor([this] { return !form().isMinimized() && form().isVisible(); }));
  EXPECT_TRUE(waitFor([this] { return xprop(form().winId(), "WM_STATE").contains("Normal"); }));
}

TEST_F(KeysDesktop, AKeyAnotherClientHoldsIsSkippedAndTheOthersWork) {
  OtherClient other;
  // The grab is taken before the player starts, so the player finds Alt+KP_Add already held.
  ASSERT_TRUE(other.hold(kKeypadAdd));
  start();
  focusElsewhere();
  EXPECT_LT(volumeChangeAfter(QStringLiteral("alt+KP_Subtract")), 0.0);
  // The held key never reaches the player: the volume stays put through the 2 s wait.
  EXPECT_EQ(volumeChangeAfter(QStringLiteral("alt+KP_Add")), 0.0);
}

TEST_F(KeysDesktop, ClosingLetsAnotherClientGrabTheKeys) {
  start();
  OtherClient other;
  EXPECT_FALSE(other.grabAlt()) << "the player holds Alt+KP_Add while it runs";
  close();
  EXPECT_TRUE(other.grabAlt());
}

TEST_F(KeysDesktop, AfterSigtermTheKeysAreFreeAndTheUsersRepeatRateStands) {
  setRepeatRate("500", "25");
  PlayerFolder folder;
  RuntimeFolder runtime;
  // The player runs as a separate process on the same display, so a real SIGTERM can end it.
  PlayerProcess player(folder, runtime);
  player.setDisplay(QString::fromLocal8Bit(qgetenv("DISPLAY")));
  ASSERT_TRUE(player.startAndWaitUntilReady());
  OtherClient other;
  // Polls until the probe grab fails, which means the player has taken the key.
  ASSERT_TRUE(waitFor([&other] { return !other.grabAlt(); }, 10000)) << "the player never took Alt+KP_Add";
  // The user changes the rate while the player runs; after SIGTERM (exit code 0) the key must be
  // free and this rate must stand.
  setRepeatRate("300", "20");
  EXPECT_EQ(player.terminateAndWait(SIGTERM), 0);
  EXPECT_TRUE(other.grabAlt());
  EXPECT_EQ(repeatRate(), "300/20");
  setRepeatRate("660", "25");
}

TEST_F(KeysDesktop, TheRemoteKeysAreHeldExactlyWhileTheRemotePortIsOpen) {
  start();
  OtherClient other;
  const struct {
    const char* name;
    bool portOpen;
  } cases[] = {{"port opened", true}, {"port closed", false}, {"port opened again", true}};
  for (const auto& c : cases) {
    form().SetRemoteKeys(c.portOpen);
    // Alt+KP_0 is free only while the port is closed, whereas Alt+KP_Add stays held in every case.
    EXPECT_EQ(other.grabAlt(kKeypadZero), !c.portOpen) << c.name;
    EXPECT_FALSE(other.grabAlt(kKeypadAdd)) << c.name << ": hot key 1 stays";
  }
}

TEST_F(KeysDesktop, MonitorKeysOnAServerWithoutDpmsDoNothing) {
  start();
  form().SetRemoteKeys(true);
  focusElsewhere();
  // Both keys are sent with the remote keys on; without DPMS the window must still be visible and
  // not minimised 1.5 s later.
  xdotool({QStringLiteral("key"), QStringLiteral("alt+KP_2")});
  xdotool({QStringLiteral("key"), QStringLiteral("alt+KP_8")});
  runEventsFor(1500);
  EXPECT_TRUE(form().isVisible());
  EXPECT_FALSE(form().isMinimized());
}

TEST_F(KeysDesktop, AlwaysOnTopKeepsTheWindowItsIdAndItsPlace) {
  start();
  auto* box = form().settingsPanel()->findChild<QCheckBox*>(QStringLiteral("cbox_ontop"));
  ASSERT_NE(box, nullptr);
  const WId id = form().winId();
  const QRect place = form().frameGeometry();
  box->setChecked(true);
  EXPECT_TRUE(waitFor([&] { return xprop(id, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"); }));
  runEventsFor(300);
  // Toggling "on top" must not recreate the window: same id, same frame, and xdotool still finds
  // it under its class.
  EXPECT_EQ(form().winId(), id);
  EXPECT_EQ(form().frameGeometry(), place);
  EXPECT_TRUE(xdotool({"search", "--class", "TFormMyTavelo"}).split('\n').contains(QString::number(id)));
  box->setChecked(false);
  EXPECT_TRUE(waitFor([&] { return !xprop(id, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"); }));
  EXPECT_EQ(form().winId(), id);
}

TEST_F(KeysDesktop, TheRepeatRateGoesBackOnlyWhenThePlayerSetTheOneInForce) {
  setRepeatRate("500", "25");
  const struct {
    const char* name;
    bool remoteOn;       // the IR port opened: the player slows the repeat
    const char* userRate;  // the user's own xset meanwhile, or null
    const char* after;
  } cases[] = {
      {"the player slowed it, nobody else changed it", true, nullptr, "500/25"},
      {"the player slowed it, the user set another since", true, "300", "300/20"},
      {"the player never changed it, the user did", false, "300", "300/20"},
  };
  for (const auto& c : cases) {
    // Each case starts from 500/25 with a new window, which is reset at the end of the loop.
    setRepeatRate("500", "25");
    start();
    if (c.remoteOn) {
      form().SetRemoteKeys(true);
      EXPECT_EQ(repeatRate(), "500/5") << c.name << ": speed 25 div 7";
    }
    // The user's own change during the run; the expected results show that the player restores the
    // rate only when the one in force is still the rate it set.
    if (c.userRate) setRepeatRate(QString::fromLatin1(c.userRate), "20");
    close();
    EXPECT_EQ(repeatRate(), QString::fromLatin1(c.after)) << c.name;
    form_.reset();
  }
  setRepeatRate("660", "25");
}

// The companion's window on the desktop: its client area's place and size.
QRect companionGeometry() {
  // Uses the first window of that class; when the search finds none, the result is an empty QRect.
  const QString window = xdotool({"search", "--class", "qmar::WindowEvents"}).section('\n', 0, 0);
  if (window.isEmpty()) return {};
  const QString shell = xdotool({"getwindowgeometry", "--shell", window});
  // Reads "NAME=value" from getwindowgeometry's shell output; 0 when the name is absent.
  const auto value = [&shell](const char* name) {
    return QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(name))).match(shell).captured(1).toInt();
  };
  return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

// Docked: at the window's left edge, right under its frame, 100 high.
bool dockedUnder(const QRect& frame) {
  const QRect companion = companionGeometry();
  // The left edges must lie within 10 px, and the top between the frame's bottom and 40 px below
  // it, e.g. 300 to 340 for a frame ending at 300.
  return std::abs(companion.left() - frame.left()) <= 10 && companion.top() >= frame.bottom() &&
         companion.top() <= frame.bottom() + 40 && companion.height() == 100;
}

TEST_F(KeysDesktop, TheCompanionDocksFollowsTheWindowAndEndsWithIt) {
  // The program is copied to the folder path the player looks in before the window starts.
  QDir().mkpath(folder_.path() + "Tunatic");
  ASSERT_TRUE(QFile::copy(QStringLiteral(TAVELO_STAND_IN_COMPANION), folder_.path() + "Tunatic/Tunatic"));
  start();
  EXPECT_FALSE(form().CompanionRunning());
  form().SearchWithTunaticClick();
  ASSERT_TRUE(waitFor([this] { return form().CompanionRunning(); }, 10000));
  EXPECT_TRUE(waitFor([this] { return dockedUnder(form().frameGeometry()); }))
      << "companion at " << companionGeometry().y() << ", window frame bottom " << form().frameGeometry().bottom();
  // Moves the window by (60,40); docking must follow it.
  form().move(form().pos() + QPoint(60, 40));
  EXPECT_TRUE(waitFor([this] { return dockedUnder(form().frameGeometry()); }))
      << "companion at " << companionGeometry().x() << ", window frame left " << form().frameGeometry().left();
  close();
  EXPECT_TRUE(waitFor([this] { return !form().CompanionRunning(); }));
}

TEST_F(KeysDesktop, ClosingLeavesACompanionWindowThePlayerDidNotStart) {
  // Started by the test before the player; the player finds it running but must leave it alone at
  // closing.
  QProcess other;
  other.start(QStringLiteral(TAVELO_STAND_IN_COMPANION), {});
  ASSERT_TRUE(other.waitForStarted());
  start();
  ASSERT_TRUE(waitFor([this] { return form().CompanionRunning(); }, 10000));
  close();
  runEventsFor(500);
  EXPECT_EQ(other.state(), QProcess::Running);
  EXPECT_TRUE(form().CompanionRunning());
  other.terminate();
  other.waitForFinished(5000);
}

// A companion that writes its process id and then exits at once or never opens a window.
TEST_F(KeysDesktop, ACompanionWithoutAWindowIsNotDockedAndClosingEndsIt) {
  const struct {
    const char* name;
    const char* script;
    bool runsUntilClosing;
  } cases[] = {
      {"exits at once", "#!/bin/sh\necho $$ > \"$0.pid\"\nexit 0\n", false},
      {"never opens a window", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 60\n", true},
  };
  for (const auto& c : cases) {
    // Each script writes its own pid to a file beside itself; "exec sleep" keeps that same pid
    // alive.
    folder_.write("Tunatic/Tunatic", c.script);
    QFile::setPermissions(folder_.path() + "Tunatic/Tunatic", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    start();
    form().SearchWithTunaticClick();
    ASSERT_TRUE(waitFor([this] { return !folder_.read("Tunatic/Tunatic.pid").trimmed().isEmpty(); })) << c.name;
    // /proc/<pid> exists exactly while the process lives.
    const QString process = "/proc/" + QString::fromLatin1(folder_.read("Tunatic/Tunatic.pid")).trimmed();
    runEventsFor(500);
    // The exiting script is gone and the sleeping one lives, but neither counts as running because
    // neither opens a window.
    EXPECT_EQ(QFile::exists(process), c.runsUntilClosing) << c.name;
    EXPECT_FALSE(form().CompanionRunning()) << c.name;
    close();
    // Closing also ends the windowless companion that is still alive.
    EXPECT_FALSE(QFile::exists(process)) << c.name << ": ended at closing";
    // The pid file is removed so the next case waits for a fresh pid.
    QFile::remove(folder_.path() + "Tunatic/Tunatic.pid");
    form_.reset();
  }
}

TEST_F(KeysDesktop, AMissingCompanionProgramDoesNothing) {
  start();
  form().SearchWithTunaticClick();
  runEventsFor(300);
  EXPECT_FALSE(form().CompanionRunning());
}

}  // namespace
