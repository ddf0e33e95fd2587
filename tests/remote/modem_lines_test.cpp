// The line thread on scripted modem lines (a pty has none): the real thread waits, wakes, reads
// and stamps; the script changes the lines from the test's thread with real timing.
#include "pty_pair.h"
#include "scripted_modem_lines.h"

#include "remote/serial_port_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace tavelo;
using namespace tavelo::test;

namespace {

constexpr int kWaitMs = 5000;

class LineThread : public ::testing::Test {
 protected:
  // waitUntilWaiting makes sure the line thread has entered its wait before any test changes a
  // line.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(pair.start());
    port.setCommPort(pair.portPath());
    port.setModemLineAccessForTest(lines);
    port.setActive(true);
    ASSERT_TRUE(port.Active());
    lines->waitUntilWaiting();
  }

  QTemporaryDir folder;
  // pair is declared after folder because it needs the folder's path. recorder comes after port
  // because it holds on to port, so destruction runs in the safe reverse order.
  PtyPair pair{folder.path(), QStringLiteral("lines")};
  std::shared_ptr<ScriptedModemLines> lines = std::make_shared<ScriptedModemLines>();
  TSerialPortNG port;
  PortRecorder recorder{port};
};

TEST_F(LineThread, CarrierChangesArriveInOrderStampedWhereTheThreadSawThem) {
  struct Window {
    std::int64_t from, to;
  };
  std::vector<Window> windows;
  for (int i = 0; i < 20; ++i) {
    // Each stamp must fall between the times taken just before and just after change(). The 2 ms
    // sleep keeps the windows apart.
    const std::int64_t from = steadyMs();
    lines->change(TIOCM_CAR);
    windows.push_back({from, steadyMs()});
    QThread::msleep(2);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.rlsd.size() == 20; }, kWaitMs));
  for (std::size_t i = 0; i < 20; ++i) {
    // Each change flips the carrier, and it starts off, so even-numbered changes turn it on.
    EXPECT_EQ(recorder.rlsd[i].state, i % 2 == 0) << i;
    EXPECT_GE(recorder.rlsd[i].stampMs, windows[i].from) << i;
    EXPECT_LE(recorder.rlsd[i].stampMs, windows[i].to) << i;
  }
}

TEST_F(LineThread, OneWakeRaisesEachChangedLineOnceInTheirOrder) {
  // Four lines change at one wake, and they must be raised in the fixed order CTS, DSR, Ring,
  // RLSD, whatever their order in the mask.
  lines->change(TIOCM_CAR | TIOCM_RNG | TIOCM_DSR | TIOCM_CTS);
  // Two transitions between wakes leave the bit as it was: the change is still raised, once.
  lines->change(TIOCM_CTS | TIOCM_CAR, 2);
  lines->change(TIOCM_CTS | TIOCM_CAR, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.order.size() == 8; }, kWaitMs));
  // 4 events from the first wake and 2 from each of the later two give 8 in all.
  EXPECT_EQ(recorder.order, (QStringList{"CTS", "DSR", "Ring", "RLSD", "CTS", "RLSD", "CTS", "RLSD"}));
}

TEST_F(LineThread, QuietModeDropsTheEventsThatComeMeanwhile) {
  port.setThreadQuietMode(true);
  for (int i = 0; i < 3; ++i) lines->change(TIOCM_CAR);
  QTest::qWait(100);
  port.setThreadQuietMode(false);
  lines->change(TIOCM_CAR);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.rlsd.empty(); }, kWaitMs));
  QTest::qWait(100);
  EXPECT_EQ(recorder.rlsd.size(), 1u);
  // Three flips during quiet mode leave the carrier on, and the fourth turns it off, so that is
  // the one event that must arrive.
  EXPECT_FALSE(recorder.rlsd.front().state) << "the fourth change: the carrier is off again";
}

TEST_F(LineThread, ABusyWindowThreadLosesTheSurplusNotTheOrder) {
  const int changes = static_cast<int>(SerialEventQueue::kCapacity) + 200;
  for (int i = 0; i < changes; ++i) lines->change(TIOCM_CAR);
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.rlsd.size() >= SerialEventQueue::kCapacity; }, kWaitMs));
  QTest::qWait(100);
  // Exactly kCapacity events arrive, and the 100 ms wait makes sure no more come late.
  ASSERT_EQ(recorder.rlsd.size(), SerialEventQueue::kCapacity);
  for (std::size_t i = 1; i < recorder.rlsd.size(); ++i) {
    // Each delivered change differs from the one before, and stamps never go back.
    EXPECT_NE(recorder.rlsd[i].state, recorder.rlsd[i - 1].state) << i;
    EXPECT_GE(recorder.rlsd[i].stampMs, recorder.rlsd[i - 1].stampMs) << i;
  }
  lines->change(TIOCM_CAR);
  EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.rlsd.size() == SerialEventQueue::kCapacity + 1; }, kWaitMs))
      << "once delivered, the queue takes changes again";
}

TEST_F(LineThread, ClosingWakesTheLineThreadOutOfItsWait) {
  QElapsedTimer clock;
  clock.start();
  port.setActive(false);
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_EQ(lines->interrupted(), 1) << "the wait ended by the signal, not by a change";
  // The stubborn-thread test below shows place 104 being reported together with the warning
  // ThreadIsRunning. Here the thread ends in time, so it must not appear.
  EXPECT_EQ(recorder.countPlace(104), 0);
  EXPECT_TRUE(serialThreads().isEmpty());
}

// Descriptors of this process open on the tty behind path.
int descriptorsOn(const QString& path) {
  const QString target = QFileInfo(path).canonicalFilePath();
  // Each entry in /proc/self/fd is a link to the file behind a descriptor. QDir::System is needed
  // to list links that lead to device nodes such as a pty.
  const QDir fds(QStringLiteral("/proc/self/fd"));
  int count = 0;
  for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
    if (fd.symLinkTarget() == target) ++count;
  return count;
}

TEST_F(LineThread, AThreadThatWillNotEndKeepsTheDescriptorUntilItDoes) {
  lines->beStubbornFor(std::chrono::milliseconds(2500));
  ASSERT_EQ(descriptorsOn(pair.portPath()), 1);
  QElapsedTimer clock;
  clock.start();
  port.setActive(false);
  // Closing waits for the thread for at least 15 × 75 − 10 = 1115 ms before giving up, well short
  // of the 2500 ms the thread holds out.
  EXPECT_GE(clock.elapsed(), 15 * 75 - 10);
  EXPECT_EQ(recorder.countPlace(104), 1);
  EXPECT_EQ(recorder.reports.back().message, "Warning ThreadIsRunning");
  EXPECT_FALSE(port.Active());
  EXPECT_EQ(descriptorsOn(pair.portPath()), 1) << "closed now, its number could go to the next file opened";
  EXPECT_TRUE(QTest::qWaitFor([&] { return descriptorsOn(pair.portPath()) == 0; }, kWaitMs))
      << "the thread's end closes it";
  // Once the stubborn thread does end, it leaves no serial thread behind.
  EXPECT_TRUE(serialThreads().isEmpty());
}

}  // namespace
