// The caption watcher on Timer2 and the notice window at the bottom right of the screen.
#include "app/glyphs.h"
#include "app/tags.h"
#include "modes_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace tavelo;

namespace {

class CaptionNotice : public ModesWindow {
 protected:
  // Every test here starts from a started window, and ModesWindow's start() must succeed before
  // any tick.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(start()); }
  QLabel* notice() { return form().NoticeWindow; }
  // The notice counts as shown only when it exists, is visible and carries exactly this text.
  bool noticeShows(const QString& text) { return notice() && notice()->isVisible() && notice()->text() == text; }
  void ticks(int count) {
    // The timer slot is called directly, so the count of ticks is exact and independent of the
    // clock.
    for (int tick = 0; tick < count; ++tick) form().Timer2Timer();
  }
};

TEST_F(CaptionNotice, NewCaptionBecomesANoticeAtTheBottomRightOfTheScreen) {
  form().Timer2Timer();
  // The first tick turns the caption present at start-up into the notice.
  ASSERT_TRUE(noticeShows("Tavelo Mode ->  Audio Files"));
  EXPECT_TRUE(notice()->isWindow());
  EXPECT_TRUE(notice()->windowFlags() & Qt::FramelessWindowHint);
  const QScreen* screen = form().screen();
  const QRect placed = notice()->geometry();
  // The notice sits 6 px in from the screen's right edge, on the bottom of the available area, 16
  // px high and 8 px wider than its text.
  EXPECT_EQ(placed.right(), screen->geometry().right() - 6);
  EXPECT_EQ(placed.bottom(), screen->availableGeometry().bottom());
  EXPECT_EQ(placed.height(), 16);
  EXPECT_EQ(placed.width(), notice()->fontMetrics().horizontalAdvance(notice()->text()) + 8);
}

TEST_F(CaptionNotice, OnlyTheCaptionSeenAtTheTickIsShown) {
  form().Timer2Timer();
  form().setWindowTitle(QStringLiteral("Play a.mp3"));
  form().setWindowTitle(QStringLiteral("Play b.mp3"));
  // Both title changes fall between ticks, so only the later one is shown and remembered.
  form().Timer2Timer();
  EXPECT_TRUE(noticeShows("Play b.mp3"));
  EXPECT_EQ(form().Captions.lastSeen(), "Play b.mp3");
}

TEST_F(CaptionNotice, StaysTwoHundredTicksAndANewerOneStartsAgain) {
  form().Timer2Timer();
  // With the first tick, this makes 200 ticks, and the notice is still up.
  ticks(199);
  EXPECT_TRUE(notice()->isVisible());
  form().setWindowTitle(QStringLiteral("Play c.mp3"));
  ticks(200);  // the new caption restarts the count
  EXPECT_TRUE(noticeShows("Play c.mp3"));
  // This is the 201st tick since the new caption, and it hides the notice.
  ticks(1);
  EXPECT_FALSE(notice()->isVisible());
  ticks(5);  // an unchanged caption brings nothing back
  EXPECT_FALSE(notice()->isVisible());
}

// An idle player must not wake ten times a second: with no notice shown the running timer sleeps
// until the caption changes.
TEST_F(CaptionNotice, TheRunningTimerSleepsWhileThereIsNothingToWatch) {
  // The timer is started explicitly here. Elsewhere it is only ticked by hand and never runs.
  form().Timer2->start();
  form().Timer2Timer();
  ticks(199);
  EXPECT_TRUE(notice()->isVisible());
  EXPECT_TRUE(form().Timer2->isActive()) << "a notice shown keeps it awake";
  ticks(1);
  EXPECT_FALSE(notice()->isVisible());
  EXPECT_FALSE(form().Timer2->isActive());
  form().setWindowTitle(QStringLiteral("Play d.mp3"));
  EXPECT_TRUE(form().Timer2->isActive()) << "a new caption wakes it";
  form().Timer2Timer();
  EXPECT_TRUE(noticeShows("Play d.mp3"));
  EXPECT_TRUE(form().Timer2->isActive());
}

TEST_F(CaptionNotice, ATimerStoppedOnPurposeStaysStopped) {
  form().Timer2Timer();
  // Timer2 is never started in this test, only ticked by hand. So a new caption must not start it:
  // waking applies only to a timer that stopped itself.
  ticks(200);
  form().setWindowTitle(QStringLiteral("Play e.mp3"));
  EXPECT_FALSE(form().Timer2->isActive());
}

TEST_F(CaptionNotice, RadioRecordingMarksTheNotice) {
  form().Timer2Timer();
  // The recording flag is on only across the tick that picks up the caption. It is enough to give
  // the notice the "<Record>" prefix and its padding.
  form().radioMode().setRecordRunning(true);
  form().setWindowTitle(QStringLiteral("Radio - Song"));
  form().Timer2Timer();
  form().radioMode().setRecordRunning(false);
  EXPECT_TRUE(noticeShows("<Record>        Radio - Song"));
}

TEST_F(CaptionNotice, NothingIsShownWhileClosing) {
  form().Closing = true;
  form().Notice(QStringLiteral("Bye"));
  // A notice may remain from start-up, so the check is only that "Bye" did not replace it.
  EXPECT_FALSE(noticeShows("Bye"));  // the start-up volume's notice may still be up
  form().Closing = false;
}

}  // namespace
