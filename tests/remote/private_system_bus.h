// A private system bus (its own dbus-daemon) with logind's stand-in from python3-dbusmock on it,
// so no test reaches the machine's logind. Constructing it points DBUS_SYSTEM_BUS_ADDRESS of this
// process at the private bus: build it before anything asks Qt for the system bus.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateSystemBus {
 public:
  PrivateSystemBus();
  ~PrivateSystemBus();
  PrivateSystemBus(const PrivateSystemBus&) = delete;
  PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

  // logind's stand-in (run by /usr/bin/python3: another python3 on PATH may lack Debian's
  // modules), logging each call it takes; returns once its name is on the bus.
  void startLogind();
  void stopLogind();
  // The stand-in's log: one line per call, e.g. "PowerOff False".
  QByteArray log() const;

 private:
  QString logPath() const;

  QTemporaryDir dir_;
  QString address_;
  QProcess daemon_;
  QProcess logind_;
};
