// A private session bus for the whole test program, started before the first test: the window
// registers on it, and playerctl and dbus-send reach it through the same address.
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class PrivateSessionBus : public ::testing::Environment {
 public:
  void SetUp() override {
    daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    ASSERT_TRUE(daemon_.waitForReadyRead(10000)) << daemon_.readAllStandardError().toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", daemon_.readLine().trimmed());
  }
  void TearDown() override {
    daemon_.terminate();
    daemon_.waitForFinished(5000);
  }

 private:
  QProcess daemon_;
};

[[maybe_unused]] ::testing::Environment* const privateSessionBus =
    ::testing::AddGlobalTestEnvironment(new PrivateSessionBus);

}  // namespace
