#include "private_system_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

constexpr int kStartMs = 10000;

template <typename Done>
void waitUntil(Done done) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < kStartMs) QThread::msleep(20);
}

}  // namespace

PrivateSystemBus::PrivateSystemBus() {
  address_ = QStringLiteral("unix:path=%1/system_bus").arg(dir_.path());
  daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--address=" + address_});
  daemon_.waitForStarted(kStartMs);
  waitUntil([this] { return QFile::exists(dir_.path() + "/system_bus"); });
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
}

PrivateSystemBus::~PrivateSystemBus() {
  stopLogind();
  daemon_.terminate();
  daemon_.waitForFinished(kStartMs);
}

void PrivateSystemBus::startLogind() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
  logind_.setProcessEnvironment(environment);
  logind_.start(QStringLiteral("/usr/bin/python3"),
                {"-m", "dbusmock", "--system", "--template", "logind", "-l", logPath()});
  logind_.waitForStarted(kStartMs);
  waitUntil([] {
    return QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.login1").value();
  });
}

void PrivateSystemBus::stopLogind() {
  if (logind_.state() == QProcess::NotRunning) return;
  logind_.terminate();
  logind_.waitForFinished(kStartMs);
}

QString PrivateSystemBus::logPath() const { return dir_.path() + "/logind.log"; }

QByteArray PrivateSystemBus::log() const {
  QFile file(logPath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
