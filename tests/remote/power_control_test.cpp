// The power-off request against a logind stand-in (python3-dbusmock's logind template) on a
// private bus: never the machine's own logind.
#include "private_system_bus.h"
#include "remote/power_control.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavelo;

namespace {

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
