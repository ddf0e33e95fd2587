// TSerialPortNG: the serial port of the IR receiver box. The window thread sets the properties,
// sends and closes; one worker thread ("serial-port") waits for line changes and bytes and hands
// every event to the window thread in order, as queued signals.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

namespace tavelo {

// A change of the carrier-detect line, stamped where the worker saw it (steady clock, ms).
struct RlsdChange {
  std::int64_t stampMs = 0;
  bool state = false;
};

class TSerialPortNG : public QObject {
  Q_OBJECT
 public:
  explicit TSerialPortNG(QObject* parent = nullptr);
  ~TSerialPortNG() override;

  // Window thread. A name without "/" is under /dev; "COMn" is /dev/ttyS(n-1). Assigning the
  // current name does nothing; another name closes and reopens an open port.
  QString CommPort() const { return commPort_; }
  void setCommPort(const QString& name);
  // Window thread. Opens (9600 8N1 raw) or closes the port; a port that cannot be opened stays
  // inactive and reports why through OnProcessError.
  bool Active() const { return active_; }
  void setActive(bool active);
  // Window thread. Starts one write; OnWriteDone follows, queued, once the driver took every byte.
  // Empty text: nothing.
  void SendText(const QByteArray& text);

 signals:
  void OnWriteDone();
  void OnRLSDEvent(tavelo::RlsdChange change);
  void OnProcessError(quint32 place, quint32 code, const QString& message, quint8 noise);

 private:
  QString commPort_ = QStringLiteral("COM2");
  bool active_ = false;
};

// Full paths of the machine's serial ports: /dev/serial/by-id links first, then the tty devices.
QStringList GetSerialPortNames();

}  // namespace tavelo

Q_DECLARE_METATYPE(tavelo::RlsdChange)
