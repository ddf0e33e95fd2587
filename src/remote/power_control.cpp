/*
 * Implements PowerControl by calling logind's Manager.PowerOff asynchronously on the system bus. A
 * watcher holds the pending call; when it finishes, a refusal is logged, the outcome goes to done,
 * and the watcher is deleted later. Without a system bus, done(false) is called before powerOff
 * returns.
 */
#include "remote/power_control.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace tavelo {

namespace {

Q_LOGGING_CATEGORY(lcPower, "tavelo.power", QtInfoMsg)

constexpr int kReplyTimeoutMs = 2000;

class LogindPowerControl final : public PowerControl {
 public:
  void powerOff(std::function<void(bool)> done) override {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
      qCWarning(lcPower) << "no system bus:" << bus.lastError().message();
      done(false);
      return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << false;  // not interactive: nobody may be at the desk to answer a prompt
    // The 2 s timeout turns a missing answer into an error reply, so done is still called.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs));
    // The watcher is the lambda's context object, so the moved `done` lives as long as the watcher
    // does.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                       const QDBusPendingReply<> reply = *finished;
                       if (reply.isError()) qCWarning(lcPower) << "power-off refused:" << reply.error().message();
                       done(!reply.isError());
                       // deleteLater, because the watcher is still emitting finished here.
                       finished->deleteLater();
                     });
  }
};

}  // namespace

std::unique_ptr<PowerControl> makeLogindPowerControl() { return std::make_unique<LogindPowerControl>(); }

}  // namespace tavelo
