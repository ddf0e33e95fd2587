// Keys of the other media player's set typed into a stand-in of its window on a real X server
// (ctest runs this under Xvfb with a window manager and again without one): each key goes down
// and about 20 ms later up, the focus comes back to the window that had it, a hidden window is
// shown first, and a window gone midway gets nothing.
#include "platform/x11_display.h"
#include "platform/x11_key_sender.h"
#include "platform/x11_windows.h"
#include "remote/remote_plan.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <xcb/xcb.h>

using namespace tavelo;

namespace {

constexpr int kWaitMs = 10000;

// The stand-in program and what it printed so far.
class StandIn {
 public:
  explicit StandIn(const QStringList& arguments = {}) {
    process_.start(QStringLiteral(TAVELO_MPLAYER_STAND_IN), arguments);
    ready_ = QTest::qWaitFor([&] { return lines().contains("ready"); }, kWaitMs);
  }
  ~StandIn() {
    process_.kill();
    process_.waitForFinished(kWaitMs);
  }
  bool ready() const { return ready_; }
  bool running() const { return process_.state() == QProcess::Running; }
  QList<QByteArray> lines() {
    output_ += process_.readAllStandardOutput();
    return output_.split('\n');
  }
  // The X server times of each press and release of a key, as the window got them.
  struct Key {
    int key;
    qint64 pressMs = -1;
    qint64 releaseMs = -1;
  };
  QList<Key> keys() {
    QList<Key> got;
    for (const QByteArray& line : lines()) {
      const QList<QByteArray> words = line.split(' ');
      if (words.size() != 3) continue;
      if (words[0] == "press") got << Key{words[1].toInt(), words[2].toLongLong()};
      else if (words[0] == "release" && !got.isEmpty()) got.last().releaseMs = words[2].toLongLong();
    }
    return got;
  }

 private:
  QProcess process_;
  QByteArray output_;
  bool ready_ = false;
};

bool viewable(X11Window window) {
  const X11Display display = *x11Display();
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(display.connection, xcb_get_window_attributes(display.connection, window), nullptr);
  const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return shown;
}

X11Window inputFocus() {
  const X11Display display = *x11Display();
  xcb_get_input_focus_reply_t* reply =
      xcb_get_input_focus_reply(display.connection, xcb_get_input_focus(display.connection), nullptr);
  const X11Window focus = reply ? reply->focus : 0;
  std::free(reply);
  return focus;
}

// A window named by a property of the root window: the window manager's active window
// (_NET_ACTIVE_WINDOW), its own window (_NET_SUPPORTING_WM_CHECK); 0 when not set.
X11Window rootWindowProperty(const QByteArray& name) {
  const X11Display display = *x11Display();
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      display.connection, xcb_intern_atom(display.connection, 1, name.size(), name.constData()), nullptr);
  if (!atom) return 0;
  xcb_get_property_reply_t* property = xcb_get_property_reply(
      display.connection, xcb_get_property(display.connection, 0, display.root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  std::free(atom);
  const X11Window active = property && xcb_get_property_value_length(property) == 4
                               ? *static_cast<const X11Window*>(xcb_get_property_value(property))
                               : 0;
  std::free(property);
  return active;
}

class MPlayerKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x11Display()) << "needs an X server (ctest starts Xvfb)";
    own.resize(200, 100);
    own.show();
    ownWindow = X11Window(own.winId());
  }

  // This program's own window takes the focus, as the player's has it when a button is pressed:
  // through the window manager, or at once as a click would (the toolkit's own request carries an
  // older time than the stand-in's focus and the server would ignore it). A window manager must
  // also have noticed: the sender asks it which window to give the focus back to.
  bool focusOwnWindow() {
    own.activateWindow();
    const X11Display display = *x11Display();
    xcb_set_input_focus(display.connection, XCB_INPUT_FOCUS_PARENT, ownWindow, XCB_CURRENT_TIME);
    xcb_flush(display.connection);
    const bool windowManager = rootWindowProperty("_NET_SUPPORTING_WM_CHECK") != 0;
    return QTest::qWaitFor(
        [&] {
          return inputFocus() == ownWindow && (!windowManager || rootWindowProperty("_NET_ACTIVE_WINDOW") == ownWindow);
        },
        kWaitMs);
  }

  // Sends keysym to the window of class "MPlayer" from the focused own window, and waits for the
  // send to end.
  bool sendToStandIn(std::uint32_t keysym) {
    const X11Window window = findWindowByClass(QStringLiteral("MPlayer"));
    if (window == 0 || !focusOwnWindow()) return false;
    QSignalSpy finished(&sender, &X11KeySender::finished);
    sender.send(window, keysym);
    return finished.wait(kWaitMs);
  }

  QWidget own;
  X11Window ownWindow = 0;
  X11KeySender sender;
};

TEST_F(MPlayerKeys, EachKeyOfTheSetGoesDownThenUpAfterTwentyMillisecondsAndTheFocusComesBack) {
  StandIn standIn;
  ASSERT_TRUE(standIn.ready());
  const struct {
    int row;
    int key;
  } cases[] = {{0, Qt::Key_P},     {1, Qt::Key_S},    {2, Qt::Key_Space}, {3, Qt::Key_0},  {4, Qt::Key_9},
               {5, Qt::Key_2},     {6, Qt::Key_1},    {7, Qt::Key_4},     {8, Qt::Key_3},  {9, Qt::Key_Right},
               {10, Qt::Key_Left}, {11, Qt::Key_Up},  {12, Qt::Key_Down}, {13, Qt::Key_O}, {14, Qt::Key_F},
               {15, Qt::Key_M},    {16, Qt::Key_A}};
  for (const auto& c : cases) {
    ASSERT_TRUE(sendToStandIn(*mplayerKeysym(c.row))) << c.row;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !standIn.keys().isEmpty() && standIn.keys().last().releaseMs >= 0; },
                                kWaitMs))
        << c.row;
    const StandIn::Key got = standIn.keys().last();
    EXPECT_EQ(got.key, c.key) << c.row;
    EXPECT_GE(got.releaseMs - got.pressMs, X11KeySender::kKeyDownMs - 1) << c.row;
    EXPECT_LT(got.releaseMs - got.pressMs, 500) << c.row;
    EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus() == ownWindow; }, kWaitMs)) << "focus back, row " << c.row;
  }
  EXPECT_EQ(standIn.keys().size(), std::size(cases));
}

TEST_F(MPlayerKeys, AHiddenWindowIsShownBeforeItsKey) {
  StandIn standIn({"--hidden"});
  ASSERT_TRUE(standIn.ready());
  const X11Window window = findWindowByClass(QStringLiteral("MPlayer"));
  ASSERT_NE(window, 0u);
  ASSERT_FALSE(viewable(window));
  ASSERT_TRUE(sendToStandIn('p'));
  EXPECT_TRUE(viewable(window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.keys().size() == 1; }, kWaitMs));
  EXPECT_EQ(standIn.keys().first().key, Qt::Key_P);
  EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus() == ownWindow; }, kWaitMs));
}

TEST_F(MPlayerKeys, ShowingAHiddenWindowMapsItAndLeavesAShownOneAlone) {
  StandIn standIn({"--hidden"});
  ASSERT_TRUE(standIn.ready());
  const X11Window window = findWindowByClass(QStringLiteral("MPlayer"));
  ASSERT_NE(window, 0u);
  ASSERT_FALSE(viewable(window));
  for (int time = 0; time < 2; ++time) {
    showWindow(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewable(window); }, kWaitMs)) << time;
  }
  EXPECT_TRUE(standIn.keys().isEmpty());
}

TEST_F(MPlayerKeys, AWindowGoneMidwayGetsNothingAndTheNextSendStillWorks) {
  {
    StandIn vanishing({"--quit-when-shown"});
    ASSERT_TRUE(vanishing.ready());
    ASSERT_TRUE(sendToStandIn('p')) << "the send ends";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vanishing.running(); }, kWaitMs));
    EXPECT_TRUE(vanishing.keys().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return inputFocus() == ownWindow; }, kWaitMs));
  }
  StandIn standIn;
  ASSERT_TRUE(standIn.ready());
  ASSERT_TRUE(sendToStandIn('s'));
  ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.keys().size() == 1 && standIn.keys().first().releaseMs >= 0; },
                              kWaitMs));
  EXPECT_EQ(standIn.keys().first().key, Qt::Key_S);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
