// The sleep timer's end with "Shutdown PC" ticked, through the window's own power-off request
// to a logind stand-in on a private system bus (never the machine's logind): the stand-in only
// logs the call, so the test runner lives on as a user's session would not.
#include "app/sleep_panel.h"
#include "files_fixture.h"
#include "private_system_bus.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tavelo;

namespace {

// The bus comes first: the window must find it when it first asks for the system bus.
struct WithPrivateSystemBus {
  PrivateSystemBus bus;
};

class SleepShutdown : public WithPrivateSystemBus, public FilesWindow {
 protected:
  // Playing, the timer armed for its last minute with "Shutdown PC" ticked, then that minute
  // ends on Timer1's ticks.
  void sleepThroughTheLastMinute() {
    open(tone("song.wav", 120));
    ASSERT_FALSE(form->Stopped);
    form->sleepPanel()->minutesEdit()->setText("1");
    form->sleepPanel()->shutdownBox()->setChecked(true);
    form->btn_sleepClick();
    ASSERT_TRUE(form->sleepPanel()->armed());
    form->Timer1->setTag(299);
    form->Timer1Timer();
    EXPECT_TRUE(form->Stopped);
    EXPECT_EQ(form->sleepPanel()->startStopButton()->text(), "Start");
  }
};

TEST_F(SleepShutdown, TheLastMinuteAsksLogindToPowerOffWithoutAPrompt) {
  bus.startLogind();
  ASSERT_NO_FATAL_FAILURE(sleepThroughTheLastMinute());
  QTRY_VERIFY_WITH_TIMEOUT(bus.log().contains("PowerOff"), 5000);
  EXPECT_EQ(bus.log().count("PowerOff False"), 1) << bus.log().toStdString();
  EXPECT_FALSE(form->Closing) << "the session's end, not the request, closes the player";
}

TEST_F(SleepShutdown, WithoutLogindTheRequestFailsWhileTheWindowStaysResponsive) {
  ASSERT_NO_FATAL_FAILURE(sleepThroughTheLastMinute());
  // The request fails within its 2 s time-out while the window keeps handling its events.
  QElapsedTimer waited;
  waited.start();
  int turns = 0;
  while (waited.elapsed() < 2500) {
    QTest::qWait(50);
    ++turns;
  }
  EXPECT_GT(turns, 25) << "the window thread was held";
  EXPECT_FALSE(form->Closing);
  EXPECT_FALSE(form->sleepPanel()->armed());
}

}  // namespace
