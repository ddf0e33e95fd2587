/*
 * Drives the receiver's tty from the window thread: openTty checks the device and opens it
 * exclusively, applySettings sets termios and DTR and RTS, and a PortSession with a fresh
 * generation runs the workers. The workers push events into the shared SerialEventQueue, whose
 * callback writes the eventfd; the notifier then runs deliverEvents, which drains the queue and
 * emits the signals in order. Closing flushes, stops the workers, lowers DTR and RTS, and only
 * then closes the descriptor. Every message goes through report, which drops those noisier than
 * ErrorNoise.
 */
#include "remote/serial_port.h"

#include "remote/serial_port_session.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tavelo {

namespace {

// Closing waits this long for the workers before it leaves them the descriptor.
constexpr std::chrono::milliseconds kWorkerStopLimit{15 * 75};

// Process-wide and never reused, so a hang-up queued by an earlier session cannot close a later
// one.
std::uint64_t nextGeneration() {
  static std::atomic<std::uint64_t> generation{0};
  return ++generation;
}

// Opens a tty device for the port, or returns -1 with errno set. Anything that is not a
// character device is refused before it is opened, so a regular file or a FIFO is never touched.
int openTty(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  // stat follows symlinks, so /dev/serial/by-id links are judged by the device they point to.
  if (::stat(name.constData(), &info) != 0) return -1;
  if (!S_ISCHR(info.st_mode)) {
    errno = ENOTTY;
    return -1;
  }
  // O_NOCTTY keeps the port from becoming the controlling terminal; O_NONBLOCK keeps the open from
  // waiting on the modem lines.
  const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // TIOCEXCL makes later opens of the device fail while this one holds it; errno is kept across
  // close so the caller reports the real cause.
  if (!::isatty(fd) || ::ioctl(fd, TIOCEXCL) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

speed_t speedFor(quint32 baudRate) {
  struct Rate {
    quint32 baud;
    speed_t speed;
  };
  static constexpr Rate kRates[] = {{110, B110},       {300, B300},       {600, B600},
                                    {1200, B1200},     {2400, B2400},     {4800, B4800},
                                    {9600, B9600},     {19200, B19200},   {38400, B38400},
                                    {57600, B57600},   {115200, B115200}, {230400, B230400},
                                    {460800, B460800}, {921600, B921600}};
  // Only exact matches count: 14400 finds nothing and gives B0.
  for (const Rate& rate : kRates)
    if (rate.baud == baudRate) return rate.speed;
  return B0;
}

tcflag_t characterSize(quint8 dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    // Any other count, such as 0 or 9, becomes 8 data bits.
    default: return CS8;
  }
}

// Raw mode, receiver on, modem lines not watched for hang-ups (without CLOCAL every carrier drop
// of the IR detector would hang the port up), then the settings' frame and flow control.
bool fillTermios(termios& tio, const TSerialSettings& s) {
  const speed_t speed = speedFor(s.BaudRate);
  // B0 marks an unknown rate, and applyTermios reports it as EINVAL.
  if (speed == B0) return false;
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  // The size, parity, stop-bit and RTS/CTS bits are cleared first, so nothing of the device's
  // previous frame survives.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  tio.c_cflag |= CREAD | CLOCAL | characterSize(s.DataBits);
  if (s.ParityType != 0) {
    // Odd is PARENB|PARODD, even PARENB, mark adds CMSPAR to odd and space adds CMSPAR alone;
    // values above 4 also come out as space.
    tio.c_cflag |= PARENB | (s.ParityType == 1 || s.ParityType == 3 ? PARODD : 0) |
                   (s.ParityType >= 3 ? CMSPAR : 0);
    // INPCK turns on parity checking of received bytes.
    tio.c_iflag |= INPCK;
  }
  // Values 1 and 2 both give two stop bits.
  if (s.StopBits != 0) tio.c_cflag |= CSTOPB;
  if (s.FlowControl & (0x4 | 0x2000)) tio.c_cflag |= CRTSCTS;
  tio.c_iflag &= ~(IXON | IXOFF);
  if (s.FlowControl & 0x100) tio.c_iflag |= IXON;
  if (s.FlowControl & 0x200) tio.c_iflag |= IXOFF;
  tio.c_cc[VSTART] = static_cast<cc_t>(s.XONChar);
  tio.c_cc[VSTOP] = static_cast<cc_t>(s.XOFFChar);
  // A read needs at least one byte, with no inter-byte timer.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  return true;
}

}  // namespace

// deliverFd_ is declared before events_, so the queue's callback captures an eventfd that already
// exists.
TSerialPortNG::TSerialPortNG(QObject* parent)
    : QObject(parent),
      deliverFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      events_(std::make_shared<SerialEventQueue>([fd = deliverFd_] {
        const std::uint64_t one = 1;
        // Adds 1 to the eventfd counter; a failed write is ignored, since any earlier value
        // already keeps the notifier readable.
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
      })) {
  // Lets RlsdChange travel through queued signal connections.
  qRegisterMetaType<tavelo::RlsdChange>();
  if (deliverFd_ < 0) return;  // out of descriptors: opening the port fails as well
  deliverNotifier_ = new QSocketNotifier(deliverFd_, QSocketNotifier::Read, this);
  connect(deliverNotifier_, &QSocketNotifier::activated, this, &TSerialPortNG::deliverEvents);
}

TSerialPortNG::~TSerialPortNG() {
  // Set first, so the messages closePort reports are not emitted from an object being destroyed.
  destroying_ = true;
  // The port is closed before the notifier and the eventfd, so the workers are stopped while their
  // wake-up descriptor is still open.
  if (session_) closePort();
  events_->detach();
  delete deliverNotifier_;
  if (deliverFd_ >= 0) ::close(deliverFd_);
}

// A hung-up session reads inactive, so setActive(true) closes it and reopens the port.
bool TSerialPortNG::Active() const { return session_ && !session_->hungUp; }

void TSerialPortNG::setActive(bool active) {
  // setActive(false) on a hung-up port returns here; its queued HangUpEvent closes the session.
  if (active == Active()) return;
  if (session_) closePort();
  if (active) openPort();
}

void TSerialPortNG::setCommPort(const QString& name) {
  if (name == commPort_) return;
  commPort_ = name;
  // Read before closing: a hung-up port is closed but not reopened.
  const bool wasActive = Active();
  if (session_) closePort();
  if (wasActive) openPort();
}

void TSerialPortNG::setSettings(TSerialSettings settings) {
  // Limits above 100 are clamped and reported as warnings (noise 1).
  if (settings.XONLimDiv > 100) {
    settings.XONLimDiv = 100;
    report(100, 0, QStringLiteral("Warning XOnLimDef set to 100"), 1);
  }
  if (settings.XOFFLimDiv > 100) {
    settings.XOFFLimDiv = 100;
    report(100, 0, QStringLiteral("Warning XOffLimDef set to 100"), 1);
  }
  settings_ = settings;
  // A closed or hung-up port only stores the settings; openPort applies them.
  if (!Active()) return;
  session_->setSettings(settings_);
  applySettings(session_->fd);
}

bool TSerialPortNG::ThreadQuietMode() const { return events_->quiet; }
void TSerialPortNG::setThreadQuietMode(bool quiet) { events_->quiet = quiet; }

bool TSerialPortNG::SendInProgress() const { return session_ && session_->sendInProgress; }

void TSerialPortNG::setModemLineAccessForTest(std::shared_ptr<ModemLineAccess> access) {
  lineAccess_ = std::move(access);
}

void TSerialPortNG::SendText(const QByteArray& text) {
  if (text.isEmpty()) return;
  if (!Active()) {
    report(903, EBADF, QStringLiteral("Error writing Data"), 0);
    return;
  }
  if (session_->sendInProgress) {
    report(901, 0, QStringLiteral("Msg, dont enter SendData while SendInProgress is set"), 2);
    return;
  }
  const auto timeout = std::chrono::milliseconds(
      static_cast<long long>(text.size()) * settings_.WTOCharDelayTime / 1000 + settings_.WTOExtraDelayTime);
  session_->startWrite(text, timeout);
}

void TSerialPortNG::openPort() {
  report(110, 0, QStringLiteral("Msg start reactivating Port"), 2);
  const int fd = openTty(serialDevicePath(commPort_));
  if (fd < 0) {
    report(112, static_cast<quint32>(errno), QStringLiteral("Error reopening Port"), 0);
    return;
  }
  // Applied before the session starts, so the workers begin on a configured line; a failed setting
  // is reported but the port still opens.
  applySettings(fd);
  session_ = std::make_shared<PortSession>(fd, nextGeneration(), settings_, events_,
                                           lineAccess_ ? lineAccess_ : portModemLines());
  startWorkers(session_);
}

// Needs a session. A hung-up port skips the flush and the line changes, and its close errors go
// unreported.
void TSerialPortNG::closePort() {
  report(100, 0, QStringLiteral("Msg start deactivating Port"), 2);
  const bool hungUp = session_->hungUp;
  const int fd = session_->fd;
  // TCIOFLUSH drops both unsent and unread bytes.
  if (!hungUp && ::tcflush(fd, TCIOFLUSH) != 0)
    report(102, static_cast<quint32>(errno), QStringLiteral("Error clearing Queues"), 0);
  if (!session_->stopWorkers(kWorkerStopLimit)) {
    // The descriptor stays with the worker that would not end: closed now, its number could be
    // given to the next file opened while the worker still uses it.
    report(104, 0, QStringLiteral("Warning ThreadIsRunning"), 1);
    session_.reset();
    return;
  }
  if (!hungUp) {
    setModemLine(fd, TIOCM_DTR, false, 601, 602);
    setModemLine(fd, TIOCM_RTS, false, 501, 502);
  }
  const int closeError = session_->closeDescriptor();
  if (closeError != 0 && !hungUp)
    report(103, static_cast<quint32>(closeError), QStringLiteral("Error closing Port"), 0);
  session_.reset();
}

void TSerialPortNG::applySettings(int fd) {
  applyTermios(fd);
  setModemLine(fd, TIOCM_DTR, settings_.DTRState, 601, 602);
  setModemLine(fd, TIOCM_RTS, settings_.RTSState, 501, 502);
}

// Starts from the device's current attributes, so the fields fillTermios leaves alone keep their
// values.
void TSerialPortNG::applyTermios(int fd) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    report(801, static_cast<quint32>(errno), QStringLiteral("Error getting DCB from CommState"), 0);
    return;
  }
  if (!fillTermios(tio, settings_))
    errno = EINVAL;
  else if (::tcsetattr(fd, TCSANOW, &tio) == 0)
    return;
  report(802, static_cast<quint32>(errno),
         QStringLiteral("Error setting CommState, 87 indicate that Parms are incorrect"), 0);
}

void TSerialPortNG::setModemLine(int fd, int line, bool raise, quint32 raisePlace, quint32 lowerPlace) {
  // TIOCMBIS raises and TIOCMBIC lowers the lines whose bits are in line.
  if (::ioctl(fd, raise ? TIOCMBIS : TIOCMBIC, &line) == 0) return;
  const bool dtr = line == TIOCM_DTR;
  const QString text = raise ? (dtr ? QStringLiteral("Error setting DTR") : QStringLiteral("Error setting RTS"))
                             : (dtr ? QStringLiteral("Error clearing DTR") : QStringLiteral("Error clearing RTS"));
  report(raise ? raisePlace : lowerPlace, static_cast<quint32>(errno), text, 0);
}

void TSerialPortNG::report(quint32 place, quint32 code, const QString& message, quint8 noise) {
  // With the default ErrorNoise of 255 every message passes; at 1, progress messages (noise 2) are
  // dropped.
  if (destroying_ || noise > settings_.ErrorNoise) return;
  emit OnProcessError(place, code, message, noise);
}

void TSerialPortNG::deliverEvents() {
  std::uint64_t wakes = 0;
  // Reading resets the eventfd counter, so several wakes lead to one drain of the whole queue.
  [[maybe_unused]] const ssize_t got = ::read(deliverFd_, &wakes, sizeof wakes);
  // One at a time from the shared queue: a handler that runs a nested event loop cannot reorder them.
  SerialEvent event;
  while (events_->pop(event)) {
    if (const auto* line = std::get_if<LineEvent>(&event)) {
      switch (line->line) {
        case TIOCM_CTS: emit OnCTSEvent(line->state); break;
        case TIOCM_DSR: emit OnDSREvent(line->state); break;
        case TIOCM_RNG: emit OnRingEvent(line->state); break;
        // Any line other than CTS, DSR and RI is taken as carrier detect.
        default: emit OnRLSDEvent(RlsdChange{line->stampMs, line->state}); break;
      }
    } else if (auto* rx = std::get_if<RxEvent>(&event)) {
      emit OnRxClusterEvent(rx->bytes);
    } else if (const auto* error = std::get_if<ErrorEvent>(&event)) {
      report(error->place, error->code, error->message, error->noise);
    } else if (const auto* hangUp = std::get_if<HangUpEvent>(&event)) {
      // A hang-up from an older generation finds a newer session and is ignored.
      if (session_ && session_->generation == hangUp->generation) closePort();
    } else {
      // The only remaining kind of event is a finished write.
      emit OnWriteDone();
    }
  }
}

}  // namespace tavelo
