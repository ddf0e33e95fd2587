// TSerialPortNG: the serial port of the IR receiver box, on a tty device.
//
// Threads. The window thread sets the properties, opens, sends and closes, and is the only thread
// that emits the signals. While the port is open two threads of its own run beside it:
//  - "serial-lines" blocks in TIOCMIWAIT on the modem lines (CD, CTS, DSR, RI), reads them at each
//    wake and stamps what changed with the steady clock there. TIOCMIWAIT has no time-out:
//    closing wakes that thread with a signal sent to it alone.
//  - "serial-bytes" waits in poll() in 75 ms slices (an eventfd wakes it at once) to gather
//    received bytes, to finish writes and to notice a hang-up.
// Both hand what they saw to the window thread through one bounded queue, so handlers run one at
// a time and in the order the events happened; a worker never waits for a handler. A worker wakes
// the window thread through an eventfd it writes, never by posting a Qt event: no Qt object is
// made on a worker, and the hand-over stays visible to the thread checker (Qt's own locks are not). Flags that
// both sides read are atomics. The descriptor is closed only once both threads are joined: a
// thread that will not end keeps it (and its own state) until it does.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

namespace tavelo {

// A change of the carrier-detect line, stamped where the worker saw it (steady clock, ms).
struct RlsdChange {
  std::int64_t stampMs = 0;
  bool state = false;
};

// Line settings, gathering and time-outs; the defaults are the values the player runs with.
struct TSerialSettings {
  quint32 BaudRate = 9600;
  quint8 DataBits = 8;
  quint8 ParityType = 0;      // 0 none, 1 odd, 2 even, 3 mark, 4 space
  quint8 StopBits = 0;        // 0 one stop bit, 1 one and a half (sent as two), 2 two
  quint32 FlowControl = 0;    // 0x4 or 0x2000: CTS/RTS handshake; 0x100 XON/XOFF out; 0x200 in
  quint8 XONChar = 17;
  quint8 XOFFChar = 19;
  quint8 XONLimDiv = 33;      // stored only: the tty driver keeps its own flow-control limits
  quint8 XOFFLimDiv = 33;
  quint16 RxQueueSize = 4096; // stored only: the tty driver's queues have fixed sizes
  quint16 TxQueueSize = 4096;
  bool StripNullChars = false;
  qint16 ClusterSize = 3072;       // queued bytes that are read at once
  quint32 RTOCharDelayTime = 220;  // gathering time per queued byte, microseconds
  qint16 RTOExtraDelayTime = 20;   // gathering time, fixed part, milliseconds
  quint32 WTOCharDelayTime = 1100; // write time-out per byte, microseconds
  quint16 WTOExtraDelayTime = 250; // write time-out, fixed part, milliseconds
  quint8 ErrorNoise = 255;         // highest noise still reported: 0 errors, 1 warnings, 2 progress
  bool DTRState = true;
  bool RTSState = true;
};

// What the line thread reads at each wake: TIOCMGET's bits and TIOCGICOUNT's transition counts
// of CTS, DSR, RI and CD (all 0 where the driver keeps no counts: then the bits tell).
struct ModemLines {
  int bits = 0;
  std::array<int, 4> transitions{};
};

// How the line thread reaches the modem lines. Pseudo-terminals have none, so tests put a scripted
// one in place of the real ioctls.
class ModemLineAccess {
 public:
  virtual ~ModemLineAccess() = default;
  // False with errno set when the lines cannot be read.
  virtual bool read(int fd, ModemLines& lines) = 0;
  // Blocks until a line changes; false with errno set, EINTR when closing woke the thread.
  virtual bool waitForChange(int fd) = 0;
};

class SerialEventQueue;
struct PortSession;

class TSerialPortNG : public QObject {
  Q_OBJECT
 public:
  explicit TSerialPortNG(QObject* parent = nullptr);
  ~TSerialPortNG() override;

  // Window thread. A name without "/" is under /dev; "COMn" is /dev/ttyS(n-1). Assigning the
  // current name does nothing; another name closes and reopens an open port.
  QString CommPort() const { return commPort_; }
  void setCommPort(const QString& name);
  // Window thread. Opens (9600 8N1 raw) or closes the port; a port that cannot be opened, or a
  // path that is not a tty, stays inactive and reports why through OnProcessError (112). A port
  // that hung up reads inactive; setting it active again reopens it.
  bool Active() const;
  void setActive(bool active);
  // Window thread. Stored; applied at once to an open port.
  const TSerialSettings& Settings() const { return settings_; }
  void setSettings(TSerialSettings settings);
  // Any thread. While set, no event of the workers reaches the window thread; those that arrive
  // meanwhile are dropped.
  bool ThreadQuietMode() const;
  void setThreadQuietMode(bool quiet);
  // Window thread. Starts one write; OnWriteDone follows, queued, once the driver took every byte
  // (or the write time-out ended it: 9701). A send while one is in progress is dropped (901).
  // Empty text: nothing.
  void SendText(const QByteArray& text);
  bool SendInProgress() const;

  // Tests: the modem lines that the next opening watches (nullptr: the port's own ioctls).
  void setModemLineAccessForTest(std::shared_ptr<ModemLineAccess> access);

 signals:
  void OnWriteDone();
  void OnCTSEvent(bool state);
  void OnDSREvent(bool state);
  void OnRingEvent(bool state);
  void OnRLSDEvent(tavelo::RlsdChange change);
  // One block of received bytes; it is not kept once delivered.
  void OnRxClusterEvent(const QByteArray& bytes);
  void OnProcessError(quint32 place, quint32 code, const QString& message, quint8 noise);

 private:
  void openPort();
  void closePort();
  // The line settings, then DTR and RTS.
  void applySettings(int fd);
  void applyTermios(int fd);
  void setModemLine(int fd, int line, bool raise, quint32 raisePlace, quint32 lowerPlace);
  void report(quint32 place, quint32 code, const QString& message, quint8 noise);
  void deliverEvents();

  QString commPort_ = QStringLiteral("COM2");
  TSerialSettings settings_;
  int deliverFd_ = -1;  // eventfd: a worker writes it, the notifier runs deliverEvents
  QSocketNotifier* deliverNotifier_ = nullptr;
  std::shared_ptr<SerialEventQueue> events_;
  std::shared_ptr<PortSession> session_;
  std::shared_ptr<ModemLineAccess> lineAccess_;
  bool destroying_ = false;
};

// The device a port name stands for: a name with "/" is used whole, "COMn" is /dev/ttyS(n-1),
// any other name is under /dev.
QString serialDevicePath(const QString& name);

// Where the port scan looks; tests point it at fake trees.
struct SerialPortRoots {
  QString dev = QStringLiteral("/dev");
  QString sys = QStringLiteral("/sys");
};

// Full paths of the machine's serial ports: /dev/serial/by-id links first, then the tty devices
// that have a device behind them (ttyUSB*, ttyACM*, and ttyS* whose UART type is not 0).
QStringList GetSerialPortNames(const SerialPortRoots& roots);
QStringList GetSerialPortNames();

}  // namespace tavelo

Q_DECLARE_METATYPE(tavelo::RlsdChange)
