// The MPRIS tests run a real window (offscreen, the engine on its silent device) on a private
// session bus of their own, which playerctl and dbus-send reach through the same address.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir runtime;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  qunsetenv("PULSE_SERVER");

  QProcess bus;
  bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
  if (!bus.waitForReadyRead(10000)) {
    std::fprintf(stderr, "no private session bus: %s\n", bus.readAllStandardError().constData());
    return 1;
  }
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());

  QApplication::setApplicationName(QStringLiteral("TFormMyTavelo"));
  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  bus.terminate();
  bus.waitForFinished(5000);
  return result;
}
