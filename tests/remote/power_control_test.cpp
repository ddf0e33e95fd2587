// The power-off request against a logind stand-in (python3-dbusmock's logind template) on a
// private bus: never the machine's own logind.
#include "remote/power_control.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavelo;

namespace {

constexpr int kStartMs = 10000;

class PrivateSystemBus {
 public:
  PrivateSystemBus() {
    address_ = QStringLiteral("unix:path=%1/system_bus").arg(dir_.path());
    daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--address=" + address_});
    daemon_.waitForStarted(kStartMs);
    waitUntil([this] { return QFile::exists(dir_.path() + "/system_bus"); });
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
  }
  ~PrivateSystemBus() {
    stopLogind();
    daemon_.terminate();
    daemon_.waitForFinished(kStartMs);
  }
  // logind's stand-in, logging each call to its log file.
  void startLogind() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
    logind_.setProcessEnvironment(environment);
    logind_.start(QStringLiteral("/usr/bin/python3"), {"-m", "dbusmock", "--system", "--template", "logind", "-l", logPath()});
    logind_.waitForStarted(kStartMs);
    waitUntil([] {
      return QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.login1").value();
    });
  }
  void stopLogind() {
    if (logind_.state() == QProcess::NotRunning) return;
    logind_.terminate();
    logind_.waitForFinished(kStartMs);
  }
  QString logPath() const { return dir_.path() + "/logind.log"; }
  QByteArray log() const {
    QFile file(logPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  template <typename Done>
  static void waitUntil(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < kStartMs) QThread::msleep(20);
  }

  QTemporaryDir dir_;
  QString address_;
  QProcess daemon_;
  QProcess logind_;
};

// The answer to one power-off request and how long it took.
std::pair<std::optional<bool>, qint64> askPowerOff() {
  std::optional<bool> answer;
  QEventLoop loop;
  QElapsedTimer took;
  took.start();
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  makeLogindPowerControl()->powerOff([&](bool accepted) {
    answer = accepted;
    loop.quit();
  });
  if (!answer) loop.exec();
  return {answer, took.elapsed()};
}

TEST(PowerControl, AsksLogindToPowerOffWithoutAPromptAndReportsARefusal) {
  PrivateSystemBus bus;
  bus.startLogind();
  const auto [accepted, tookMs] = askPowerOff();
  EXPECT_EQ(accepted, true);
  EXPECT_TRUE(bus.log().contains("PowerOff False")) << bus.log().toStdString();

  bus.stopLogind();
  const auto [refused, refusedMs] = askPowerOff();
  EXPECT_EQ(refused, false) << "no logind on the bus";
  EXPECT_LT(refusedMs, 2500);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
