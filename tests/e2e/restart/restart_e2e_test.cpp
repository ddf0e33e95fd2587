// The real player restarting onto another mixer device, on a private PulseAudio daemon with two
// null sinks. The choice on the settings panel is made inside each player by a preloaded driver
// (the player has no test hook): it right-clicks the mode picture, picks the other sink and
// presses Ok. This test is the subreaper of the detached copies, so it sees how each one ended.
#include "audio_files.h"
#include "program_folder.h"
#include "pulse_control.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct LogLine {
  QString event;
  qint64 pid = 0;
  QString detail;  // line 9 for "quits"
};

class RestartingPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    module_ = pactl({"load-module", "module-null-sink", "sink_name=second", "sink_properties=device.description=Second"})
                  .trimmed();
    ASSERT_FALSE(module_.isEmpty());
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVELO_EXECUTABLE), program()));
    QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder_.write("Settings.ini", crlfLines({"/rec", "48", folder_.path() + "RLists/Tavelo.rls", "", "1", "0", "", "", "0"}));
  }
  void TearDown() override {
    for (const qint64 pid : livePlayers()) {
      ::kill(pid_t(pid), SIGTERM);
      exitCodeOf(pid);
    }
    pactl({"unload-module", module_});
  }

  QString program() const { return folder_.path() + "tavelo"; }
  QProcessEnvironment environment(bool driven) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!driven) return environment;
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TAVELO_MIXER_CHOICE_DRIVER));
    // A sanitized player refuses to start when a preloaded library comes before its runtime.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizer + (sanitizer.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    environment.insert(QStringLiteral("TAVELO_DRIVER_LOG"), folder_.path() + "driver.log");
    environment.insert(QStringLiteral("TAVELO_DRIVER_RESTARTS"), folder_.path() + "restarts");
    environment.insert(QStringLiteral("TAVELO_DRIVER_SLOW_END_MS"), QStringLiteral("1500"));
    return environment;
  }
  // The first player, set to restart that many times in a row.
  void startPlayer(int restarts) {
    folder_.write("restarts", QByteArray::number(restarts));
    first_.setProcessEnvironment(environment(true));
    // Every copy inherits these: a pipe would end the new copy at its first warning once the old
    // one's reader is gone.
    first_.setStandardOutputFile(folder_.path() + "players.out");
    first_.setProcessChannelMode(QProcess::MergedChannels);
    first_.start(program(), {});
    ASSERT_TRUE(first_.waitForStarted());
    firstPid_ = first_.processId();
  }
  bool firstEnded() { return first_.state() == QProcess::NotRunning || first_.waitForFinished(20000); }

  QList<LogLine> log() const {
    QList<LogLine> lines;
    for (const QString& text : QString::fromUtf8(folder_.read("driver.log")).split('\n', Qt::SkipEmptyParts)) {
      const QStringList fields = text.split(' ');
      lines << LogLine{fields.value(0), fields.value(1).toLongLong(), fields.size() > 3 ? fields.value(2) : QString()};
    }
    return lines;
  }
  // What the driver logged and the players said, for a failure's message.
  std::string story() const { return (folder_.read("driver.log") + folder_.read("players.out")).toStdString(); }
  QList<qint64> pidsThat(const QString& event) const {
    QList<qint64> pids;
    for (const LogLine& line : log())
      if (line.event == event) pids << line.pid;
    return pids;
  }

  // Running processes of this folder's player (an ended one waiting to be reaped has no program).
  QList<qint64> livePlayers() const {
    QList<qint64> pids;
    const QString wanted = QFileInfo(program()).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool number = false;
      const qint64 pid = entry.toLongLong(&number);
      if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == wanted) pids << pid;
    }
    return pids;
  }

  // How a detached copy ended, reaped here as its subreaper; -1 when it did not end in time.
  static int exitCodeOf(qint64 pid) {
    for (int waited = 0; waited < 1000; ++waited) {
      int status = 0;
      if (waitpid(pid_t(pid), &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      usleep(10000);
    }
    return -1;
  }

  static bool answersTheSocket() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QLocalSocket socket;
    socket.connectToServer(QStringLiteral("%1/tavelo-%2-tavelo").arg(runtime).arg(getuid()));
    return socket.waitForConnected(2000);
  }

  ProgramFolder folder_;
  QString module_;
  QProcess first_;
  qint64 firstPid_ = 0;
};

QString streamSinkOf(qint64 pid) {
  const QString pidProperty = QStringLiteral("application.process.id = \"%1\"").arg(pid);
  for (const QString& block : pactl({"list", "sink-inputs"}).split(QStringLiteral("Sink Input #"))) {
    if (block.contains(pidProperty))
      return QRegularExpression(QStringLiteral("\\n\\s*Sink: (\\d+)")).match(block).captured(1);
  }
  return {};
}

QString sinkIndex(const QString& sink) {
  for (const QString& line : pactl({"list", "short", "sinks"}).split(QLatin1Char('\n'))) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() > 1 && fields[1] == sink) return fields[0];
  }
  return {};
}

TEST_F(RestartingPlayer, TheSecondMixerChosenRestartsOntoItWithOnePlayerRunning) {
  startPlayer(1);
  ASSERT_TRUE(firstEnded()) << "the old copy ends";
  EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first_.exitCode(), 0);
  ASSERT_TRUE(waitFor([&] { return pidsThat("ready").size() == 2; }, 20000)) << story();
  const QList<LogLine> lines = log();
  const auto quits = std::find_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.event == "quits"; });
  ASSERT_NE(quits, lines.end());
  EXPECT_EQ(quits->pid, firstPid_);
  EXPECT_EQ(quits->detail, "1") << "line 9 written before the old copy ended";
  const qint64 successor = pidsThat("ready").value(1);
  EXPECT_EQ(livePlayers(), QList<qint64>{successor});
  EXPECT_TRUE(answersTheSocket());

  // A file handed over by a later copy plays in the new player, on the second sink.
  QTemporaryDir music;
  const QString tone = music.filePath(QStringLiteral("tone.wav"));
  tavelo::test::writeWav(tone.toStdString(), 44100, 2, 8 * 44100, tavelo::test::sine(440, 44100));
  QProcess handOver;
  handOver.setProcessEnvironment(environment(false));
  handOver.start(program(), {tone});
  ASSERT_TRUE(handOver.waitForFinished(10000));
  EXPECT_EQ(handOver.exitCode(), 0);
  const QString second = sinkIndex(QStringLiteral("second"));
  EXPECT_TRUE(waitFor([&] { return streamSinkOf(successor) == second; }, 10000))
      << "stream on sink " << streamSinkOf(successor).toStdString() << ", second is " << second.toStdString();
  EXPECT_EQ(livePlayers(), QList<qint64>{successor});
}

// Each old copy lingers 1.5 s after its event loop, so every new copy starts while the old one
// still runs. Zero players would mean the new copy found the old one's socket and ended (checked
// as the restarts run); two, that an old one never ended (each old copy's end is collected).
TEST_F(RestartingPlayer, TenRestartsInARowLeaveExactlyOnePlayer) {
  constexpr int kRestarts = 10;
  startPlayer(kRestarts);
  bool noneSeen = false;
  const bool done = waitFor(
      [&] {
        noneSeen = noneSeen || livePlayers().isEmpty();
        QThread::msleep(20);
        return pidsThat("ready").size() == kRestarts + 1;
      },
      90000);
  ASSERT_TRUE(done) << story();
  EXPECT_FALSE(noneSeen) << "a moment with no player";
  const QList<qint64> ready = pidsThat("ready");
  ASSERT_TRUE(firstEnded());
  EXPECT_EQ(first_.exitCode(), 0);
  for (qsizetype copy = 1; copy < kRestarts; ++copy) EXPECT_EQ(exitCodeOf(ready[copy]), 0) << "copy " << copy;
  EXPECT_EQ(pidsThat("quits"), ready.mid(0, kRestarts));
  EXPECT_EQ(livePlayers(), QList<qint64>{ready.last()});
  EXPECT_TRUE(answersTheSocket());
  EXPECT_EQ(QString::fromUtf8(folder_.read("Settings.ini")).split("\r\n").value(8), "0") << "ten toggles";
}

}  // namespace
