// The line thread on scripted modem lines (a pty has none): the real thread waits, wakes, reads
// and stamps; the script changes the lines from the test's thread with real timing.
#include "pty_pair.h"

#include "remote/serial_port_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace tavelo;
using namespace tavelo::test;

namespace {

constexpr int kWaitMs = 5000;

// Modem lines whose changes the test makes; each change wakes the waiting thread through a pipe,
// and a wait is ended by a signal just as TIOCMIWAIT is.
class ScriptedModemLines final : public ModemLineAccess {
 public:
  ScriptedModemLines() { ::pipe2(pipe_, O_CLOEXEC); }
  ~ScriptedModemLines() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }

  bool read(int, ModemLines& lines) override {
    std::lock_guard lock(mutex_);
    lines = lines_;
    return true;
  }

  bool waitForChange(int) override {
    {
      std::lock_guard lock(mutex_);
      waiting_ = true;
    }
    changed_.notify_all();
    for (;;) {
      const bool stubborn = std::chrono::steady_clock::now() < stubbornUntil();
      pollfd fd{pipe_[0], POLLIN, 0};
      const int ready = ::poll(&fd, 1, stubborn ? 20 : -1);
      std::lock_guard lock(mutex_);
      if (ready > 0) {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(pipe_[0], &byte, 1);
        waiting_ = false;
        return true;
      }
      if (std::chrono::steady_clock::now() < stubbornUntil_) continue;
      if (ready < 0) ++interrupted_;
      waiting_ = false;
      errno = EINTR;
      return false;
    }
  }

  // Changes the lines given by mask (TIOCM_* bits) and waits until the thread has read the change.
  void change(int mask, int transitionsEach = 1) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_; });
    lines_.bits ^= mask;
    const int bits[] = {TIOCM_CTS, TIOCM_DSR, TIOCM_RNG, TIOCM_CAR};
    for (int i = 0; i < 4; ++i)
      if (mask & bits[i]) lines_.transitions[i] += transitionsEach;
    waiting_ = false;
    [[maybe_unused]] const ssize_t written = ::write(pipe_[1], "x", 1);
    changed_.wait(lock, [&] { return waiting_; });  // back in its wait: the change was handled
  }

  void waitUntilWaiting() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_; });
  }

  // The thread ignores the signals that would end its wait until then.
  void beStubbornFor(std::chrono::milliseconds time) {
    std::lock_guard lock(mutex_);
    stubbornUntil_ = std::chrono::steady_clock::now() + time;
  }

  std::chrono::steady_clock::time_point stubbornUntil() {
    std::lock_guard lock(mutex_);
    return stubbornUntil_;
  }

  int interrupted() {
    std::lock_guard lock(mutex_);
    return interrupted_;
  }

 private:
  int pipe_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable changed_;
  ModemLines lines_;
  bool waiting_ = false;
  int interrupted_ = 0;
  std::chrono::steady_clock::time_point stubbornUntil_{};
};

class LineThread : public ::testing::Test {
 protected:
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
    const std::int64_t from = steadyMs();
    lines->change(TIOCM_CAR);
    windows.push_back({from, steadyMs()});
    QThread::msleep(2);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.rlsd.size() == 20; }, kWaitMs));
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(recorder.rlsd[i].state, i % 2 == 0) << i;
    EXPECT_GE(recorder.rlsd[i].stampMs, windows[i].from) << i;
    EXPECT_LE(recorder.rlsd[i].stampMs, windows[i].to) << i;
  }
}

TEST_F(LineThread, OneWakeRaisesEachChangedLineOnceInTheirOrder) {
  lines->change(TIOCM_CAR | TIOCM_RNG | TIOCM_DSR | TIOCM_CTS);
  // Two transitions between wakes leave the bit as it was: the change is still raised, once.
  lines->change(TIOCM_CTS | TIOCM_CAR, 2);
  lines->change(TIOCM_CTS | TIOCM_CAR, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.order.size() == 8; }, kWaitMs));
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
  EXPECT_FALSE(recorder.rlsd.front().state) << "the fourth change: the carrier is off again";
}

TEST_F(LineThread, ABusyWindowThreadLosesTheSurplusNotTheOrder) {
  const int changes = static_cast<int>(SerialEventQueue::kCapacity) + 200;
  for (int i = 0; i < changes; ++i) lines->change(TIOCM_CAR);
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.rlsd.size() >= SerialEventQueue::kCapacity; }, kWaitMs));
  QTest::qWait(100);
  ASSERT_EQ(recorder.rlsd.size(), SerialEventQueue::kCapacity);
  for (std::size_t i = 1; i < recorder.rlsd.size(); ++i) {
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
  EXPECT_EQ(recorder.countPlace(104), 0);
  EXPECT_TRUE(serialThreads().isEmpty());
}

// Descriptors of this process open on the tty behind path.
int descriptorsOn(const QString& path) {
  const QString target = QFileInfo(path).canonicalFilePath();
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
  EXPECT_GE(clock.elapsed(), 15 * 75 - 10);
  EXPECT_EQ(recorder.countPlace(104), 1);
  EXPECT_EQ(recorder.reports.back().message, "Warning ThreadIsRunning");
  EXPECT_FALSE(port.Active());
  EXPECT_EQ(descriptorsOn(pair.portPath()), 1) << "closed now, its number could go to the next file opened";
  EXPECT_TRUE(QTest::qWaitFor([&] { return descriptorsOn(pair.portPath()) == 0; }, kWaitMs))
      << "the thread's end closes it";
  EXPECT_TRUE(serialThreads().isEmpty());
}

}  // namespace
