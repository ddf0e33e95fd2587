// LIRC codes: lircd's line format, the client's framing on a local socket, and a real lircd fed by
// irsend, restarted under the client.
#include "remote/lirc_client.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavelo;

namespace {

constexpr int kWaitMs = 5000;

TEST(LircLines, ACodeLineBecomesRemoteAndButton) {
  struct Case {
    const char* line;
    std::optional<QString> code;
  };
  // A code line has exactly four fields: a hex code, a hex repeat count, the button and the
  // remote. Leading and trailing blanks, tabs and a carriage return are tolerated. Three or five
  // fields, a SIMULATE command and non-hex numbers give no code.
  const Case cases[] = {
      {"0000000000010067 00 KEY_UP devinput", QStringLiteral("lirc:devinput:KEY_UP")},
      {"000000037ff07bef 0a vol+ Yamaha_RAV", QStringLiteral("lirc:Yamaha_RAV:vol+")},
      {"  0067   01 KEY_DOWN\tdevinput \r", QStringLiteral("lirc:devinput:KEY_DOWN")},
      {"", std::nullopt},
      {"BEGIN", std::nullopt},
      {"SIMULATE 0000000000010067 00 KEY_UP devinput", std::nullopt},
      {"0000000000010067 00 KEY_UP", std::nullopt},
      {"0000000000010067 00 KEY_UP devinput extra", std::nullopt},
      {"00000000000100g7 00 KEY_UP devinput", std::nullopt},
      {"0000000000010067 zz KEY_UP devinput", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(lircCodeFromLine(c.line), c.code) << c.line;
}

TEST(LircLines, TheSocketPathComesFromTheEnvironment) {
  // The variable is unset again so later tests see the default path.
  qputenv("LIRC_SOCKET_PATH", "/tmp/elsewhere/lircd");
  EXPECT_EQ(defaultLircSocketPath(), "/tmp/elsewhere/lircd");
  qunsetenv("LIRC_SOCKET_PATH");
  EXPECT_EQ(defaultLircSocketPath(), "/var/run/lirc/lircd");
}

// A stand-in lircd: the test writes what the daemon would, in pieces.
TEST(LircClientFraming, LinesSplitAcrossReadsLongLinesAndRepliesAreSortedOut) {
  QTemporaryDir folder;
  QLocalServer server;
  ASSERT_TRUE(server.listen(folder.filePath(QStringLiteral("lircd"))));
  LircClient client;
  QStringList codes;
  QObject::connect(&client, &LircClient::codeReceived, [&](const QString& code) { codes << code; });
  client.start(server.fullServerName());
  ASSERT_TRUE(server.waitForNewConnection(kWaitMs));
  QLocalSocket* daemon = server.nextPendingConnection();
  // Each piece is flushed and followed by a 30 ms wait, so the client gets it as a separate read
  // and must join lines itself.
  const auto send = [&](const QByteArray& bytes) {
    daemon->write(bytes);
    daemon->flush();
    QTest::qWait(30);
  };
  send("0000000000010067 00 KEY_");
  send("UP devinput\n");
  // A line of 2 KiB that looks like a code: dropped whole, although it comes in three pieces.
  send("0000000000010067 00 " + QByteArray(1000, 'A'));
  send(QByteArray(1000, 'B'));
  send(" devinput\n");
  // Reply blocks from BEGIN to END are not codes, even when a line inside looks like one, as in
  // the next block.
  send("BEGIN\nSIGHUP\nEND\n");
  send("BEGIN\n0000000000010067 00 KEY_UP devinput\nEND\n");
  // 20 bytes of prefix and 9 bytes of " devinput" add up to 29, so this line is exactly
  // kMaxLineBytes long without its newline and must still be accepted.
  const QByteArray longest = "0000000000010067 00 " + QByteArray(LircClient::kMaxLineBytes - 29, 'C') + " devinput";
  ASSERT_EQ(longest.size(), LircClient::kMaxLineBytes);
  send(longest + "\n0000000000010068 01 KEY_DOWN remote2\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return codes.size() >= 3; }, kWaitMs));
  // The extra 50 ms lets any wrongly produced fourth code arrive before the list is compared.
  QTest::qWait(50);
  EXPECT_EQ(codes, (QStringList{"lirc:devinput:KEY_UP", "lirc:devinput:" + QString(LircClient::kMaxLineBytes - 29, 'C'),
                                "lirc:remote2:KEY_DOWN"}));
}

// A real lircd on a folder of the test's, fed through irsend's SIMULATE.
class Lircd {
 public:
  // folder_ is a reference, so the folder must outlive this object. The config file closes when
  // config goes out of scope at the end of the constructor.
  explicit Lircd(const QTemporaryDir& folder) : folder_(folder) {
    QFile config(folder.filePath(QStringLiteral("lircd.conf")));
    config.open(QIODevice::WriteOnly);
    config.write("begin remote\n  name  tavelo-test\n  bits  16\n  gap  100000\n  begin codes\n"
                 "    KEY_UP    0x0067\n    KEY_DOWN  0x006C\n  end codes\nend remote\n");
  }
  ~Lircd() { stop(); }

  QString socketPath() const { return folder_.filePath(QStringLiteral("lircd")); }

  bool start() {
    const QString lircd = QStandardPaths::findExecutable(QStringLiteral("lircd"), {"/usr/sbin", "/sbin"});
    if (lircd.isEmpty()) {
      ADD_FAILURE() << "lircd is needed (tools/packages/remote.txt)";
      return false;
    }
    // Pid file, socket and log in the test's folder: nothing under /var/run/lirc is needed.
    process_.start(lircd, {"--nodaemon", "--driver=file", "--device=/dev/null", "--allow-simulate",
                           "--output=" + socketPath(), "--pidfile=" + folder_.filePath("lircd.pid"),
                           "--logfile=" + folder_.filePath("lircd.log"), folder_.filePath("lircd.conf")});
    // start counts as successful once lircd's socket appears, and the client cannot connect before
    // that.
    return QTest::qWaitFor([&] { return QFileInfo::exists(socketPath()); }, kWaitMs);
  }

  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();  // lircd's own pid
    process_.waitForFinished(kWaitMs);
  }

  bool press(const QString& button) {
    // The code line follows lircd's own format, and an exit status of 0 means irsend delivered it.
    return QProcess::execute(QStringLiteral("irsend"),
                             {"-d", socketPath(), "SIMULATE", "0000000000000067 00 " + button + " tavelo-test"}) == 0;
  }

 private:
  const QTemporaryDir& folder_;
  QProcess process_;
};

TEST(LircClientOnLircd, ACodeArrivesAndTheClientComesBackAfterARestart) {
  QTemporaryDir folder;
  Lircd daemon(folder);
  ASSERT_TRUE(daemon.start());
  LircClient client;
  QStringList codes;
  QObject::connect(&client, &LircClient::codeReceived, [&](const QString& code) { codes << code; });
  client.start(daemon.socketPath());
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.isConnected(); }, kWaitMs));
  ASSERT_TRUE(daemon.press("KEY_UP"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return codes == QStringList{"lirc:tavelo-test:KEY_UP"}; }, kWaitMs)) << codes.join(' ').toStdString();

  // Stopping the daemon must show up as a disconnect, and the client must find the new socket
  // without being started again.
  daemon.stop();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !client.isConnected(); }, kWaitMs));
  ASSERT_TRUE(daemon.start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.isConnected(); }, kWaitMs)) << "reconnected";
  ASSERT_TRUE(daemon.press("KEY_DOWN"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return codes.size() == 2; }, kWaitMs));
  // value(1) gives an empty string if the second code never came, so the comparison fails instead
  // of reading past the list.
  EXPECT_EQ(codes.value(1), "lirc:tavelo-test:KEY_DOWN");
}

TEST(LircClientOnLircd, NoDaemonYetMeansWaitingNotFailing) {
  QTemporaryDir folder;
  Lircd daemon(folder);
  LircClient client;
  client.start(daemon.socketPath());
  // 700 ms without a socket must leave the client waiting, and it connects later with no further
  // call.
  QTest::qWait(700);
  EXPECT_FALSE(client.isConnected());
  ASSERT_TRUE(daemon.start());
  EXPECT_TRUE(QTest::qWaitFor([&] { return client.isConnected(); }, kWaitMs));
}

}  // namespace
