#include "pty_pair.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace tavelo::test {

PtyPair::PtyPair(const QString& folder, const QString& name)
    : portPath_(folder + QLatin1Char('/') + name + QStringLiteral("-port")),
      peerPath_(folder + QLatin1Char('/') + name + QStringLiteral("-peer")) {}

PtyPair::~PtyPair() { stop(); }

bool PtyPair::start() {
  const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
  if (socat.isEmpty()) {
    ADD_FAILURE() << "socat is needed (tools/packages/remote.txt)";
    return false;
  }
  // fork and exec rather than QProcess: this Qt starts its children in a way ThreadSanitizer cannot
  // follow, and it then reports races on the port threads' well-locked data.
  QByteArray program = QFile::encodeName(socat);
  QByteArray port = QFile::encodeName(QStringLiteral("pty,raw,echo=0,link=") + portPath_);
  QByteArray peer = QFile::encodeName(QStringLiteral("pty,raw,echo=0,link=") + peerPath_);
  char* arguments[] = {program.data(), port.data(), peer.data(), nullptr};
  socat_ = ::fork();
  if (socat_ == 0) {
    ::execv(arguments[0], arguments);
    ::_exit(127);
  }
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 5000) {
    if (QFileInfo::exists(portPath_) && QFileInfo::exists(peerPath_)) return true;
    QThread::msleep(10);
  }
  ADD_FAILURE() << "socat made no pseudo-terminals";
  return false;
}

void PtyPair::stop() {
  if (peer_ >= 0) ::close(peer_);
  peer_ = -1;
  if (socat_ <= 0) return;
  ::kill(socat_, SIGTERM);  // socat's own pid: it removes its links and closes both ends
  ::waitpid(socat_, nullptr, 0);
  socat_ = -1;
}

int PtyPair::peer() {
  if (peer_ < 0) {
    peer_ = ::open(QFile::encodeName(peerPath_).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio{};
    if (peer_ >= 0 && ::tcgetattr(peer_, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(peer_, TCSANOW, &tio);
    }
  }
  return peer_;
}

void PtyPair::writePeer(const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(peer(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n > 0) {
      done += n;
    } else {
      pollfd fd{peer(), POLLOUT, 0};
      ::poll(&fd, 1, 100);
    }
  }
}

QByteArray PtyPair::readPeer(qsizetype count, int timeoutMs) {
  QByteArray got;
  QElapsedTimer clock;
  clock.start();
  while (got.size() < count && clock.elapsed() < timeoutMs) {
    QCoreApplication::processEvents();  // the port's events: its next send may follow one
    pollfd fd{peer(), POLLIN, 0};
    if (::poll(&fd, 1, 5) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(peer(), buffer, sizeof buffer);
    if (n > 0) got.append(buffer, n);
  }
  return got;
}

PortRecorder::PortRecorder(TSerialPortNG& port) {
  QObject::connect(&port, &TSerialPortNG::OnProcessError,
                   [this](quint32 place, quint32 code, const QString& message, quint8 noise) {
                     reports.push_back({place, code, message, noise});
                   });
  QObject::connect(&port, &TSerialPortNG::OnRLSDEvent, [this](RlsdChange change) {
    rlsd.push_back(change);
    order << QStringLiteral("RLSD");
  });
  QObject::connect(&port, &TSerialPortNG::OnCTSEvent, [this](bool) { order << QStringLiteral("CTS"); });
  QObject::connect(&port, &TSerialPortNG::OnDSREvent, [this](bool) { order << QStringLiteral("DSR"); });
  QObject::connect(&port, &TSerialPortNG::OnRingEvent, [this](bool) { order << QStringLiteral("Ring"); });
  QObject::connect(&port, &TSerialPortNG::OnWriteDone, [this] {
    ++writesDone;
    order << QStringLiteral("WriteDone");
  });
  QObject::connect(&port, &TSerialPortNG::OnRxClusterEvent, [this](const QByteArray& bytes) {
    received += bytes;
    ++clusters;
  });
}

std::vector<quint32> PortRecorder::errorPlaces() const {
  std::vector<quint32> places;
  for (const Report& report : reports)
    if (report.noise == 0) places.push_back(report.place);
  return places;
}

int PortRecorder::countPlace(quint32 place) const {
  return static_cast<int>(std::count_if(reports.begin(), reports.end(),
                                        [place](const Report& report) { return report.place == place; }));
}

QStringList serialThreads() {
  QStringList names;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    if (!comm.open(QIODevice::ReadOnly)) continue;
    const QString name = QString::fromUtf8(comm.readAll().trimmed());
    if (name.startsWith(QStringLiteral("serial-"))) names << name;
  }
  return names;
}

}  // namespace tavelo::test
