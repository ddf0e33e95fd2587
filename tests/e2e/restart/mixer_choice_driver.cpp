// Preloaded into the real player by the restart tests and the restart benchmark (never part of
// the player): once the main window shows, it opens the settings panel as a right click does,
// picks the other of the first two mixer devices and presses Ok, as long as its countdown file
// holds a number above 0 (taking one off each time), so every new copy carries on. It logs, one
// line each, with the system's monotonic clock in ms:
//   ready <pid> <ms>          the window is shown
//   ok <pid> <ms>             Ok pressed on another device
//   quits <pid> <line 9> <ms> the event loop has ended; line 9 of Settings.ini as it is then
// TAVELO_DRIVER_LOG names the log, TAVELO_DRIVER_RESTARTS the countdown file; with
// TAVELO_DRIVER_SLOW_END_MS a copy lingers that long after its event loop, as on a loaded machine,
// so a new copy starts while the old one still runs.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QPushButton>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <time.h>
#include <unistd.h>

namespace {

QByteArray monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return QByteArray::number(qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

void log(const QByteArray& event, const QByteArray& detail = {}) {
  QFile file(qEnvironmentVariable("TAVELO_DRIVER_LOG"));
  if (!file.open(QIODevice::Append)) return;
  QByteArray line = event + ' ' + QByteArray::number(getpid()) + ' ';
  if (!detail.isEmpty()) line += detail + ' ';
  file.write(line + monotonicMs() + '\n');
}

QByteArray settingsLine(int number) {
  QFile settings(QCoreApplication::applicationDirPath() + QStringLiteral("/Settings.ini"));
  if (!settings.open(QIODevice::ReadOnly)) return "-";
  return settings.readAll().split('\n').value(number - 1).trimmed();
}

// Takes one restart off the countdown; false when none is left.
bool takeOneRestart() {
  const QString path = qEnvironmentVariable("TAVELO_DRIVER_RESTARTS");
  QFile countdown(path);
  if (!countdown.open(QIODevice::ReadOnly)) return false;
  const int left = countdown.readAll().trimmed().toInt();
  if (left <= 0) return false;
  QSaveFile rest(path);
  rest.open(QIODevice::WriteOnly);
  rest.write(QByteArray::number(left - 1));
  return rest.commit();
}

void chooseTheOtherMixer(QWidget* form) {
  auto* picture = form->findChild<QWidget*>(QStringLiteral("Image1"));
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(4, 4), picture->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(picture, &rightClick);
  auto* mixers = form->findChild<QComboBox*>(QStringLiteral("cb_audioMixer"));
  mixers->setCurrentIndex(settingsLine(9) == "1" ? 0 : 1);
  log("ok");
  form->findChild<QPushButton*>(QStringLiteral("BordOk"))->click();
}

QWidget* shownMainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String("FormMyTavelo") && window->isVisible()) return window;
  return nullptr;
}

void actOnceShown() {
  QWidget* form = shownMainWindow();
  if (!form) return QTimer::singleShot(10, actOnceShown);
  log("ready");
  if (takeOneRestart()) QTimer::singleShot(200, form, [form] { chooseTheOtherMixer(form); });
}

void install() {
  if (qEnvironmentVariableIsEmpty("TAVELO_DRIVER_LOG")) return;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
    log("quits", settingsLine(9));
    QThread::msleep(qEnvironmentVariableIntValue("TAVELO_DRIVER_SLOW_END_MS"));
  });
  QTimer::singleShot(0, actOnceShown);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
