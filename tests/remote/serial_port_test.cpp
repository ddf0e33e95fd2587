// The serial port on socat's pseudo-terminal pairs: what it sets on the tty, bytes both ways,
// writes, reopening, hang-ups, and the paths it refuses.
#include "pty_pair.h"

#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace tavelo;
using namespace tavelo::test;

namespace {

// Upper bound for the waits below. qWaitFor returns as soon as its condition holds, so passing
// runs are not slowed by it.
constexpr int kWaitMs = 5000;

// Members are built in declaration order, so the folder exists before the pair uses its path, and
// the port exists before the recorder attaches to it. SetUp starts the pair and names its port
// without opening it.
class SerialPortOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(pair.start());
    port.setCommPort(pair.portPath());
  }

  QTemporaryDir folder;
  PtyPair pair{folder.path(), QStringLiteral("a")};
  TSerialPortNG port;
  PortRecorder recorder{port};
};

TEST_F(SerialPortOnPty, OpensTheTtyExclusivelyAsRaw9600EightNoneOne) {
  // termios belongs to the tty, so a descriptor opened before the port reads what the port set.
  const int fd = ::open(QFile::encodeName(pair.portPath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // The descriptor is opened before setActive because, once TIOCEXCL is set, further opens of the
  // tty are refused for ordinary users.
  port.setActive(true);
  ASSERT_TRUE(port.Active());
  termios tio{};
  ASSERT_EQ(::tcgetattr(fd, &tio), 0);
  int exclusive = 0;
  ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
  ::close(fd);

  EXPECT_EQ(::cfgetispeed(&tio), B9600);
  EXPECT_EQ(::cfgetospeed(&tio), B9600);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u) << "no parity, one stop bit, no handshake";
  EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << "raw: no line editing, echo or signals";
  EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IXON | IXOFF | ISTRIP), 0u) << "raw: bytes as they come";
  EXPECT_EQ(tio.c_oflag & OPOST, 0u) << "raw: bytes as they are sent";
  EXPECT_EQ(exclusive, 1) << "TIOCEXCL: no second program opens the receiver";
}

// Places are compared in the order they were reported. Only reports with noise 0 must carry
// ENOTTY; the others are skipped. In the end only the thread named serial-bytes is still running.
TEST_F(SerialPortOnPty, ModemLineFailuresAreReportedAndBytesStillFlowBothWays) {
  port.setActive(true);
  ASSERT_TRUE(port.Active());
  port.SendText("#1");
  EXPECT_EQ(pair.readPeer(2, kWaitMs), QByteArray("#1"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.writesDone == 1; }, kWaitMs));
  pair.writePeer("hello");
  EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.received == "hello"; }, kWaitMs));

  // A pty has no modem lines: DTR and RTS cannot be raised, the line thread says so once and ends.
  EXPECT_EQ(recorder.errorPlaces(), (std::vector<quint32>{601, 501, 9905}));
  for (const PortRecorder::Report& report : recorder.reports) {
    if (report.noise != 0) continue;
    EXPECT_EQ(report.code, static_cast<quint32>(ENOTTY)) << report.place;
  }
  EXPECT_EQ(serialThreads(), QStringList{QStringLiteral("serial-bytes")});
}

TEST_F(SerialPortOnPty, BytesArriveInOrderBothWays) {
  port.setActive(true);
  ASSERT_TRUE(port.Active());
  // Each text is sent when the last one is done, as the remote's display does.
  QByteArray expected;
  // 200 sends of five bytes each, "0000;" to "0199;", each started from the OnWriteDone of the one
  // before, so readPeer waits for exactly 1000 bytes.
  int next = 0;
  const auto sendNext = [&] {
    if (next == 200) return;
    const QByteArray text = QByteArray::number(next++).rightJustified(4, '0') + ';';
    expected += text;
    port.SendText(text);
  };
  QObject::connect(&port, &TSerialPortNG::OnWriteDone, sendNext);
  sendNext();
  const QByteArray sent = pair.readPeer(200 * 5, kWaitMs * 2);
  EXPECT_EQ(next, 200);
  EXPECT_EQ(sent, expected);

  QByteArray pattern;
  // 64 KiB in a 251-byte cycle, so a lost, repeated or reordered chunk shows up as a mismatch with
  // the pattern.
  for (int i = 0; i < 64 * 1024; ++i) pattern += static_cast<char>(i * 7 % 251);
  pair.writePeer(pattern);
  EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.received.size() >= pattern.size(); }, kWaitMs * 2));
  EXPECT_EQ(recorder.received, pattern);
}

// RTOExtraDelayTime sets how long the port gathers bytes after the last one. With 300 ms, a 20 ms
// pause between "abc" and "def" yields one delivery; with 0, a 200 ms pause yields two. Each case
// reopens the port so its settings apply, and closes it for the next case.
TEST_F(SerialPortOnPty, ReceivedBytesAreGatheredByTheReadRule) {
  struct Case {
    const char* name;
    qint16 extraMs;
    int pauseMs;
    int clusters;
  };
  const Case cases[] = {
      {"a pause shorter than the gathering time gives one block", 300, 20, 1},
      {"a pause longer than the gathering time gives two blocks", 0, 200, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSerialSettings settings;
    settings.RTOCharDelayTime = 0;
    settings.RTOExtraDelayTime = c.extraMs;
    port.setSettings(settings);
    port.setActive(true);
    recorder.received.clear();
    recorder.clusters = 0;
    pair.writePeer("abc");
    QThread::msleep(static_cast<unsigned long>(c.pauseMs));
    pair.writePeer("def");
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.received == "abcdef"; }, kWaitMs));
    EXPECT_EQ(recorder.clusters, c.clusters);
    port.setActive(false);
  }
}

// A WTOExtraDelayTime of 300 ms bounds the write. Since the peer never reads, the megabyte stays
// in progress, and the second send is refused once at place 901. The stuck write then times out at
// 9701 and still ends with a single OnWriteDone.
TEST_F(SerialPortOnPty, ASendDuringAWriteIsDroppedAndAStuckWriteTimesOutWithItsEnd) {
  TSerialSettings settings;
  settings.WTOCharDelayTime = 0;
  settings.WTOExtraDelayTime = 300;
  port.setSettings(settings);
  port.setActive(true);
  ASSERT_TRUE(port.Active());
  // The peer reads nothing: a megabyte fills every buffer on the way.
  port.SendText(QByteArray(1024 * 1024, 'x'));
  EXPECT_TRUE(port.SendInProgress());
  port.SendText("#3");
  EXPECT_EQ(recorder.countPlace(901), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.writesDone == 1; }, kWaitMs));
  EXPECT_EQ(recorder.countPlace(9701), 1);
  EXPECT_FALSE(port.SendInProgress());
  QTest::qWait(200);
  EXPECT_EQ(recorder.writesDone, 1) << "the dropped send has no end of its own";
}

// Opens and closes are counted by report places 110 and 100. Naming the open port again changes
// nothing. Naming the other pair closes once and opens again, and the next send reaches only the
// new peer.
TEST_F(SerialPortOnPty, TheSamePortNameDoesNothingAnotherReopens) {
  PtyPair other(folder.path(), QStringLiteral("b"));
  ASSERT_TRUE(other.start());
  port.setActive(true);
  ASSERT_TRUE(port.Active());
  const auto opens = [&] { return recorder.countPlace(110); };
  const auto closes = [&] { return recorder.countPlace(100); };
  EXPECT_EQ(opens(), 1);

  port.setCommPort(pair.portPath());
  EXPECT_EQ(opens(), 1);
  EXPECT_EQ(closes(), 0);

  port.setCommPort(other.portPath());
  EXPECT_TRUE(port.Active());
  EXPECT_EQ(opens(), 2);
  EXPECT_EQ(closes(), 1);
  port.SendText("#0");
  EXPECT_EQ(other.readPeer(2, kWaitMs), QByteArray("#0"));
  EXPECT_EQ(pair.readPeer(1, 200), QByteArray());
}

// The 200 ms pause lets the worker enter its wait before the close. Place 104 never appears, and
// no serial thread outlives setActive(false).
TEST_F(SerialPortOnPty, ClosingWhileTheWorkerWaitsEndsItAtOnce) {
  port.setActive(true);
  ASSERT_TRUE(port.Active());
  QTest::qWait(200);  // the worker is inside a 75 ms wait
  QElapsedTimer clock;
  clock.start();
  port.setActive(false);
  // The eventfd ends the wait; the bound is far below the 15 × 75 ms closing gives a worker.
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_FALSE(port.Active());
  EXPECT_EQ(recorder.countPlace(104), 0);
  EXPECT_TRUE(serialThreads().isEmpty());
}

// Stopping the pair hangs up the port's side. After the port goes inactive and its threads end, a
// further 300 ms shows the hang-up reported only once, at 9804. Restarting the pair makes the same
// path usable again.
TEST_F(SerialPortOnPty, AHangUpIsReportedOnceClosesThePortAndCanBeReopened) {
  port.setActive(true);
  ASSERT_TRUE(port.Active());
  QTest::qWait(100);
  const std::size_t before = recorder.errorPlaces().size();
  pair.stop();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !port.Active() && serialThreads().isEmpty(); }, kWaitMs));
  QTest::qWait(300);
  const std::vector<quint32> places = recorder.errorPlaces();
  // Only the places added since the count taken before the hang-up are compared.
  EXPECT_EQ(std::vector<quint32>(places.begin() + static_cast<long>(before), places.end()),
            std::vector<quint32>{9804});
  EXPECT_TRUE(serialThreads().isEmpty()) << "no worker is left polling a dead descriptor";

  ASSERT_TRUE(pair.start());
  port.setActive(true);
  EXPECT_TRUE(port.Active());
  port.SendText("#1");
  EXPECT_EQ(pair.readPeer(2, kWaitMs), QByteArray("#1"));
}

// Both flow limits above 100 are cut to 100, with one warning each; the second warning has noise
// 1. With ErrorNoise 0, the failed open of a missing device leaves one report at 112, and the
// noise-2 progress message is filtered out.
TEST(SerialPortSettings, FlowLimitsAreCutAndErrorNoiseFiltersReports) {
  TSerialPortNG port;
  PortRecorder recorder(port);
  TSerialSettings settings;
  settings.XONLimDiv = 150;
  settings.XOFFLimDiv = 101;
  port.setSettings(settings);
  EXPECT_EQ(port.Settings().XONLimDiv, 100);
  EXPECT_EQ(port.Settings().XOFFLimDiv, 100);
  ASSERT_EQ(recorder.reports.size(), 2u);
  EXPECT_EQ(recorder.reports[0].message, "Warning XOnLimDef set to 100");
  EXPECT_EQ(recorder.reports[1].message, "Warning XOffLimDef set to 100");
  EXPECT_EQ(recorder.reports[1].noise, 1);

  settings = port.Settings();
  settings.ErrorNoise = 0;
  port.setSettings(settings);
  recorder.reports.clear();
  port.setCommPort(QStringLiteral("/nonexistent/ttyUSB9"));
  port.setActive(true);
  EXPECT_EQ(recorder.errorPlaces(), std::vector<quint32>{112});
  EXPECT_EQ(recorder.reports.size(), 1u) << "the progress message (noise 2) is not reported";
}

// Paths that are not a tty: the port stays inactive at once, writes nothing and starts no thread.
TEST(SerialPortRefuses, PathsThatAreNotATty) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("Settings.ini"));
  const QByteArray fileText = "keep me\r\n";
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(fileText);
  }
  const QString fifo = folder.filePath(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // A reader holds the FIFO open, non-blocking so that opening needs no writer. A write from the
  // port could then succeed, and the read at the end would find its bytes.
  const int fifoReader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifoReader, 0);

  struct Case {
    const char* name;
    QString path;
    int code;
  };
  // A missing path fails with ENOENT and every other kind of non-tty with ENOTTY. Each case builds
  // a fresh port, so its recorder sees only that case's reports.
  const Case cases[] = {
      {"a missing port", folder.filePath(QStringLiteral("ttyUSB7")), ENOENT},
      {"a regular file", file, ENOTTY},
      {"/dev/null", QStringLiteral("/dev/null"), ENOTTY},
      {"a directory", folder.path(), ENOTTY},
      {"a FIFO", fifo, ENOTTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSerialPortNG port;
    PortRecorder recorder(port);
    port.setCommPort(c.path);
    QElapsedTimer clock;
    clock.start();
    port.setActive(true);
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_FALSE(port.Active());
    ASSERT_EQ(recorder.errorPlaces(), std::vector<quint32>{112});
    EXPECT_EQ(recorder.reports.back().message, "Error reopening Port");
    EXPECT_EQ(recorder.reports.back().code, static_cast<quint32>(c.code));
    EXPECT_TRUE(serialThreads().isEmpty());

    // A send on the refused port is reported once at 903, and 50 ms later still no write has
    // ended.
    port.SendText("#1");
    EXPECT_EQ(recorder.countPlace(903), 1) << "a send to a closed port fails";
    QTest::qWait(50);
    EXPECT_EQ(recorder.writesDone, 0);
  }
  // The file's bytes, CR LF included, must be unchanged after all five attempts.
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), fileText);
  char byte = 0;
  EXPECT_LE(::read(fifoReader, &byte, 1), 0) << "nothing was written into the FIFO";
  ::close(fifoReader);
}

}  // namespace
