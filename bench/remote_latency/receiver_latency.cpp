#include "receiver_latency.h"

#include "recording_dialogs.h"
#include "scripted_modem_lines.h"

#include "app/form.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

using namespace tavelo;
using Clock = std::chrono::steady_clock;

namespace {

// Gaps of a made-up button, wide enough that a change's stamp falls in the millisecond meant.
constexpr std::array<int, 9> kGapsMs = {3, 4, 3, 5, 3, 4, 3, 5, 3};
constexpr int kVolumeUpLine = 2;  // "Volume +": its code, then its repeat flag
constexpr int kMoveTimeoutMs = 500;
constexpr int kMostBurstsPerPress = 4;

QString codeOfGaps() {
  QString code;
  for (const int gap : kGapsMs) code += QString::number(gap) + QLatin1Char(',');
  return code;
}

// Sleeps until shortly before when, then spins to it: a sleep alone overshoots by a tick.
void waitUntil(Clock::time_point when) {
  std::this_thread::sleep_until(when - std::chrono::microseconds(300));
  while (Clock::now() < when) {
  }
}

// Plays one burst with each change just after a millisecond begins, so that the worker, which
// stamps whole milliseconds, has most of one to wake in; returns when the last change was made.
Clock::time_point playBurst(test::ScriptedModemLines& lines) {
  using std::chrono::milliseconds;
  const auto msNow = std::chrono::time_point_cast<milliseconds>(Clock::now());
  Clock::time_point when = msNow + milliseconds(2) + std::chrono::microseconds(50);
  waitUntil(when);
  lines.change(TIOCM_CAR);
  for (const int gap : kGapsMs) {
    when += milliseconds(gap);
    waitUntil(when);
    lines.change(TIOCM_CAR);
  }
  return when;
}

bool startSocat(QProcess& socat, const QString& folder) {
  const QString port = folder + QStringLiteral("/port");
  socat.start(QStringLiteral("socat"),
              {"pty,raw,echo=0,link=" + port, "pty,raw,echo=0,link=" + folder + QStringLiteral("/peer")});
  for (int i = 0; i < 250 && !QFileInfo::exists(port); ++i) QThread::msleep(20);
  return QFileInfo::exists(port);
}

// The window with the remote on its port, "Volume +" learned with repeats allowed (no 400 ms
// pause between presses).
void switchRemoteOn(TFormMyTavelo& form, const QString& port, std::shared_ptr<test::ScriptedModemLines> lines) {
  form.SerialPortNG1->setModemLineAccessForTest(std::move(lines));
  form.Stored.useIr = true;
  form.Stored.irPort = port;
  if (form.IRCommands.size() < kVolumeUpLine + 2) form.IRCommands.resize(kVolumeUpLine + 2);
  form.IRCommands[kVolumeUpLine] = codeOfGaps();
  form.IRCommands[kVolumeUpLine + 1] = QStringLiteral("1");
  form.ApplyRemoteSettings();
}

}  // namespace

ReceiverLatencies measureReceiverLatency(const QString& folder, int presses) {
  ReceiverLatencies result;
  QProcess socat;
  if (!startSocat(socat, folder)) {
    result.misses = presses;
    return result;
  }
  const QString programDir = folder + QStringLiteral("/program/");
  QDir().mkpath(programDir);
  RecordingDialogs dialogs;
  TFormMyTavelo form(dialogs, programDir);
  form.FormCreate({});
  auto lines = std::make_shared<test::ScriptedModemLines>();
  switchRemoteOn(form, folder + QStringLiteral("/port"), lines);
  lines->waitUntilWaiting();

  std::atomic<Clock::rep> lastChange{0};
  QEventLoop moved;
  QObject::connect(form.TrackBar1, &QSlider::valueChanged, &moved, [&] {
    const Clock::duration took = Clock::now() - Clock::time_point(Clock::duration(lastChange.load()));
    result.ms.push_back(std::chrono::duration<double, std::milli>(took).count());
    moved.quit();
  });
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &moved, &QEventLoop::quit);
  // A burst whose changes the loaded machine delayed by a millisecond or more is another code, as a
  // real receiver's would be: it moves nothing, is counted, and another burst is played.
  for (int burst = 0; int(result.ms.size()) < presses && burst < kMostBurstsPerPress * presses; ++burst) {
    form.TrackBar1->blockSignals(true);
    form.TrackBar1->setValue(form.TrackBar1->minimum());  // room to move up
    form.TrackBar1->blockSignals(false);
    const std::size_t before = result.ms.size();
    std::thread changes([&] { lastChange = playBurst(*lines).time_since_epoch().count(); });
    timeout.start(kMoveTimeoutMs);
    moved.exec();  // the window thread runs its events meanwhile, as in the player
    changes.join();
    if (result.ms.size() == before) ++result.misses;
  }
  form.FormClose();
  socat.terminate();
  socat.waitForFinished();
  return result;
}
