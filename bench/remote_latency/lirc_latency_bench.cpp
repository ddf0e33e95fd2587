// The remote's latency, both sources in one run: a burst from the receiver box until the window's
// TrackBar1 moves (receiver_latency.cpp), and a SIMULATE command written to lircd's socket (what
// irsend does) until the client's codeReceived, 200 times each; then the idle CPU of an open
// serial port with its two threads and of the connected client, beside lircd's own, per minute.
// Usage: remote_latency_bench [idle seconds]   (needs lircd and socat on PATH)
#include "receiver_latency.h"

#include "remote/lirc_client.h"
#include "remote/remote_codes.h"
#include "remote/serial_port.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace tavelo;

namespace {

constexpr int kPresses = 200;
constexpr int kTimer2TickMs = 100;

// Takes the samples by value so that sorting leaves the caller's vector alone. The median is the
// upper middle: for 200 samples it is index 100. The vector must not be empty; main checks the
// receiver's list for this, and any lost press exits before the lircd list is printed.
void printLatencies(const char* what, std::vector<double> latencies) {
  std::sort(latencies.begin(), latencies.end());
  std::printf("%-44s median %6.2f ms, worst %6.2f ms\n", what, latencies[latencies.size() / 2], latencies.back());
}

// Checks done before the deadline, so a condition met on the last pass still counts. Each pass
// runs events for up to 5 ms so that socket reads and queued signals are delivered while it waits.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The program counts as ready only once waitForPath exists, such as lircd's socket or socat's
// link. A program that fails to start gives false after 5 s.
bool startProcess(QProcess& process, const QString& program, const QStringList& arguments,
                  const QString& waitForPath) {
  process.start(program, arguments);
  return waitFor([&] { return QFileInfo::exists(waitForPath); }, 5000);
}

// CPU time in milliseconds of the threads of a process whose name starts with prefix ("" = all).
double threadCpuMs(const QString& pid, const QString& prefix) {
  // Milliseconds per clock tick: at 100 ticks per second, each tick is 10 ms.
  const double tick = 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  double total = 0;
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString line = QString::fromUtf8(stat.readAll());
    const QString name = line.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
    if (!name.startsWith(prefix)) continue;
    // The fields are split after the last ')' because the thread name may itself hold one.
    // Counting the state field as index 0, utime is index 11 and stime is index 12.
    const QStringList fields = line.section(QLatin1Char(')'), -1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    total += (fields.value(11).toDouble() + fields.value(12).toDouble()) * tick;  // utime, stime
  }
  return total;
}

// Covers every thread of this process, not only the serial port's.
double processCpuMs() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  // The window runs offscreen, and finds no sound server in its private runtime folder.
  QTemporaryDir folder;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_RUNTIME_DIR", folder.path().toUtf8());
  // Leaves the sound library only the empty runtime folder, so no server named in the environment
  // is reached.
  qunsetenv("PULSE_SERVER");
  QApplication app(argc, argv);
  // The minimum of 1 keeps the per-minute scaling below from dividing by zero.
  const int idleSeconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
  const ReceiverLatencies receiver = measureReceiverLatency(folder.path(), kPresses);
  if (receiver.ms.empty()) {
    std::fprintf(stderr, "no burst moved the volume slider\n");
    return 1;
  }
  std::printf("%d presses each; %d more receiver bursts did not move the slider (gaps stamped off)\n", kPresses,
              receiver.misses);
  printLatencies("receiver burst's last change to TrackBar1:", receiver.ms);
  // Prints the sum only for comparison; the bound is not checked against the latencies.
  std::printf("%-44s %6lld ms (the %lld ms end of a burst plus one Timer2 tick)\n", "  bound:",
              static_cast<long long>(RemoteCodeReader::kBurstGapMs + kTimer2TickMs),
              static_cast<long long>(RemoteCodeReader::kBurstGapMs));
  // Flushes the receiver figures out before the lircd phase, which can still end the run early.
  std::fflush(stdout);
  const QString socket = folder.filePath(QStringLiteral("lircd"));
  {
    QFile config(folder.filePath(QStringLiteral("lircd.conf")));
    config.open(QIODevice::WriteOnly);
    // Remote "bench" with KEY_UP is exactly what the SIMULATE line below names.
    config.write("begin remote\n  name  bench\n  bits  16\n  gap  100000\n  begin codes\n"
                 "    KEY_UP    0x0067\n  end codes\nend remote\n");
  }
  QProcess lircd;
  const QString lircdPath = QStandardPaths::findExecutable(QStringLiteral("lircd"), {"/usr/sbin", "/sbin"});
  // SIMULATE is only accepted with --allow-simulate. lircd creates the socket when it listens, so
  // the socket's path is what startProcess waits for.
  if (!startProcess(lircd, lircdPath,
                    {"--nodaemon", "--driver=file", "--device=/dev/null", "--allow-simulate", "--output=" + socket,
                     "--pidfile=" + folder.filePath("lircd.pid"), "--logfile=" + folder.filePath("lircd.log"),
                     folder.filePath("lircd.conf")},
                    socket)) {
    std::fprintf(stderr, "lircd did not start\n");
    return 1;
  }

  LircClient client;
  QElapsedTimer sinceSend;
  std::vector<double> latencies;
  bool arrived = false;
  // Each latency runs from the write of the command to this signal, so it covers lircd's relay and
  // the client's parsing.
  QObject::connect(&client, &LircClient::codeReceived, [&](const QString&) {
    latencies.push_back(static_cast<double>(sinceSend.nsecsElapsed()) / 1e6);
    arrived = true;
  });
  client.start(socket);
  QLocalSocket command;
  // A second connection sends the commands, while the client's connection receives the code lircd
  // sends out.
  command.connectToServer(socket);
  // Both connections must be up before the first send, or a press could go unheard.
  if (!waitFor([&] { return client.isConnected() && command.state() == QLocalSocket::ConnectedState; }, 5000)) {
    std::fprintf(stderr, "no connection to lircd\n");
    return 1;
  }
  for (int i = 0; i < kPresses; ++i) {
    // Any press not arriving within 2 s ends the run, so latencies ends with exactly kPresses
    // entries.
    arrived = false;
    sinceSend.start();
    command.write("SIMULATE 0000000000000067 00 KEY_UP bench\n");
    command.flush();
    if (!waitFor([&] { return arrived; }, 2000)) {
      std::fprintf(stderr, "press %d did not arrive\n", i);
      return 1;
    }
    // Read off so that the replies do not pile up on the command socket.
    command.readAll();  // lircd's reply to the command
    QThread::msleep(5);
  }
  printLatencies("lircd socket to codeReceived:", latencies);

  QProcess socat;
  const QString port = folder.filePath(QStringLiteral("port"));
  // socat joins two pseudo-terminals. The serial port opens the "port" end, which exists once
  // socat is up.
  if (!startProcess(socat, QStringLiteral("socat"),
                    {"pty,raw,echo=0,link=" + port, "pty,raw,echo=0,link=" + folder.filePath("peer")}, port)) {
    std::fprintf(stderr, "socat did not start\n");
    return 1;
  }
  TSerialPortNG serial;
  serial.setCommPort(port);
  serial.setActive(true);
  const QString self = QString::number(::getpid());
  const QString lircdPid = QString::number(lircd.processId());
  // Baselines: only the differences across the idle wait are reported.
  const double serialBefore = threadCpuMs(self, QStringLiteral("serial-"));
  const double processBefore = processCpuMs();
  const double lircdBefore = threadCpuMs(lircdPid, QString());
  QEventLoop idle;  // blocks in the event loop, as the player's window thread does
  QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
  idle.exec();
  // Scales the idle time to a minute: 30 idle seconds gives a factor of 2.
  const double perMinute = 60.0 / idleSeconds;
  std::printf("idle for %d s, CPU per minute: serial port threads %.1f ms, whole bench process (port and "
              "client, event loop) %.1f ms, lircd %.1f ms\n",
              idleSeconds, (threadCpuMs(self, QStringLiteral("serial-")) - serialBefore) * perMinute,
              (processCpuMs() - processBefore) * perMinute,
              (threadCpuMs(lircdPid, QString()) - lircdBefore) * perMinute);
  // The port is closed before socat goes, then both children are reaped.
  serial.setActive(false);
  socat.terminate();
  lircd.terminate();
  socat.waitForFinished();
  lircd.waitForFinished();
  return 0;
}
