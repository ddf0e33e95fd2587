/*
 * Runs an open serial port on two worker threads and carries what they see to the window thread
 * through a locked event queue. The line thread blocks in TIOCMIWAIT and turns modem-line levels
 * and interrupt counts into line events. The byte thread polls the descriptor and an eventfd,
 * writes the buffer that startWrite hands over, and reads queued input once it has gathered long
 * enough or reached a cluster. startWorkers comes first, then stopWorkers, then closeDescriptor;
 * stopWorkers wakes the byte thread through the eventfd and the line thread with a real-time
 * signal whose handler does nothing.
 */
#include "remote/serial_port_session.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tavelo {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest a byte-thread poll waits, so stopping and write deadlines are looked at least this
// often; also the pause after a failed poll and the cap that msUntil applies.
constexpr int kSliceMs = 75;
// The lines in the order their events are raised.
constexpr std::array<int, 4> kLineBits{TIOCM_CTS, TIOCM_DSR, TIOCM_RNG, TIOCM_CAR};

// Closing wakes the line thread out of TIOCMIWAIT with this signal, sent to that thread alone.
int wakeSignal() { return SIGRTMIN + 4; }

// Does nothing; its only job is that delivery interrupts the blocked ioctl instead of the default
// action of a real-time signal, which ends the process.
void ignoreWake(int) {}

// The handler is process-wide, so it is set once through call_once; startWorkers calls this before
// any thread can be sent the signal.
void installWakeHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = ignoreWake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the blocked ioctl returns EINTR
    sigaction(wakeSignal(), &action, nullptr);
  });
}

// Run by the line thread on itself, so the wake signal reaches it even if the mask it inherited
// blocked it; pthread_kill in stopWorkers targets this thread alone.
void unblockWakeSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, wakeSignal());
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// At most 15 characters, so that tools listing the player's threads tell them apart.
void nameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

// Milliseconds left until when, plus one and clamped to 0..kSliceMs. For example, 30.4 ms left
// truncates to 30 and gives 31, a deadline 500 ms off gives 75, and one 10 ms past gives 0, so
// poll returns at once.
int msUntil(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left + 1, 0, kSliceMs));
}

class PortModemLines final : public ModemLineAccess {
 public:
  // Fails only when TIOCMGET fails; if TIOCGICOUNT fails, the transition counts are left as they
  // were.
  bool read(int fd, ModemLines& lines) override {
    if (::ioctl(fd, TIOCMGET, &lines.bits) != 0) return false;
    serial_icounter_struct counts{};
    if (::ioctl(fd, TIOCGICOUNT, &counts) == 0)
      lines.transitions = {counts.cts, counts.dsr, counts.rng, counts.dcd};
    return true;
  }
  // Blocks until one of the four lines changes; on false errno tells why, and EINTR is what the
  // wake signal produces.
  bool waitForChange(int fd) override {
    return ::ioctl(fd, TIOCMIWAIT, TIOCM_CAR | TIOCM_CTS | TIOCM_DSR | TIOCM_RNG) == 0;
  }
};

}  // namespace

std::shared_ptr<ModemLineAccess> portModemLines() { return std::make_shared<PortModemLines>(); }

std::int64_t steadyMs() {
  return std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count();
}

// A detached queue drops everything, and quiet mode drops all but hang-ups. At kCapacity only
// hang-ups and write-ends still go in, so the queue can grow past it by those.
void SerialEventQueue::push(SerialEvent event) {
  const bool hangUp = std::holds_alternative<HangUpEvent>(event);
  const bool writeDone = std::holds_alternative<WriteDoneEvent>(event);
  std::lock_guard lock(mutex_);
  if (!wake_ || (quiet && !hangUp)) return;
  if (events_.size() >= kCapacity && !hangUp && !writeDone) return;
  events_.push_back(std::move(event));
  // wakePending_ stays set until pop finds the queue empty, so a burst of pushes wakes the window
  // thread once.
  if (wakePending_) return;
  wakePending_ = true;
  wake_();  // under the lock: detach() cannot let the receiver go meanwhile
}

// In quiet mode, non-hang-up events are discarded on the way. wakePending_ is cleared only when
// the queue is found empty, so the window thread must pop until false, or later pushes will not
// wake it again.
bool SerialEventQueue::pop(SerialEvent& event) {
  std::lock_guard lock(mutex_);
  while (!events_.empty()) {
    event = std::move(events_.front());
    events_.pop_front();
    if (!quiet || std::holds_alternative<HangUpEvent>(event)) return true;
  }
  wakePending_ = false;
  return false;
}

// With wake_ cleared, the first test in push refuses every later event.
void SerialEventQueue::detach() {
  std::lock_guard lock(mutex_);
  wake_ = nullptr;
  events_.clear();
}

// If eventfd fails, wakeFd_ holds -1 and the destructor skips closing it.
PortSession::PortSession(int fd, std::uint64_t generation, TSerialSettings settings,
                         std::shared_ptr<SerialEventQueue> events,
                         std::shared_ptr<ModemLineAccess> lines)
    : fd(fd),
      generation(generation),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      events_(std::move(events)),
      lines_(std::move(lines)),
      settings_(settings) {}

// May run on a worker thread if it holds the last owner. The descriptor is closed here only when
// closeDescriptor was never called.
PortSession::~PortSession() {
  if (descriptorOpen_) ::close(fd);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

// The running flags are set before the threads start, so an immediate stopWorkers sees them. Each
// lambda holds its own shared_ptr, so a detached worker keeps the session alive.
void startWorkers(const std::shared_ptr<PortSession>& session) {
  installWakeHandler();
  session->linesRunning_ = session->bytesRunning_ = true;
  session->lineThread_ = std::thread([session] {
    session->runLines();
    session->workerEnded(true);
  });
  session->byteThread_ = std::thread([session] {
    session->runBytes();
    session->workerEnded(false);
  });
}

// Cleared under runningMutex_ so stopWorkers' wait cannot miss the change.
void PortSession::workerEnded(bool lineThread) {
  std::lock_guard lock(runningMutex_);
  (lineThread ? linesRunning_ : bytesRunning_) = false;
  runningChanged_.notify_all();
}

// Wakes the byte thread once through the eventfd and then signals the line thread about every 5 ms
// until both flags clear or limit passes. A 500 ms limit means at most about 100 signals. Both
// threads are joined only if both ended; otherwise both are detached.
bool PortSession::stopWorkers(milliseconds limit) {
  stopping_ = true;
  wakeBytes();
  const auto deadline = Clock::now() + limit;
  std::unique_lock lock(runningMutex_);
  // Sent again and again: a signal that comes just before the thread enters its wait is lost.
  while ((linesRunning_ || bytesRunning_) && Clock::now() < deadline) {
    if (linesRunning_) pthread_kill(lineThread_.native_handle(), wakeSignal());
    // At most 5 ms per wait so the signal is sent again; notify_all from workerEnded ends the wait
    // early.
    runningChanged_.wait_until(lock, std::min(Clock::now() + milliseconds(5), deadline));
  }
  const bool ended = !linesRunning_ && !bytesRunning_;
  lock.unlock();
  for (std::thread* worker : {&lineThread_, &byteThread_}) {
    if (!worker->joinable()) continue;
    if (ended)
      worker->join();
    else
      worker->detach();
  }
  return ended;
}

// The flag is cleared even when close fails, so the destructor never closes the number a second
// time.
int PortSession::closeDescriptor() {
  descriptorOpen_ = false;
  return ::close(fd) == 0 ? 0 : errno;
}

// serviceRead copies the settings under the same mutex, so a change applies from the next round.
void PortSession::setSettings(const TSerialSettings& settings) {
  std::lock_guard lock(settingsMutex_);
  settings_ = settings;
}

// Any bytes still pending from an earlier write are replaced. Buffer, deadline and sendInProgress
// change together under writeMutex_, so the byte thread never sees one without the others.
void PortSession::startWrite(const QByteArray& bytes, milliseconds timeout) {
  {
    std::lock_guard lock(writeMutex_);
    // A copy of its own: no data shared with the window thread, whose reference counting happens
    // inside Qt where ThreadSanitizer cannot see its synchronisation.
    pendingWrite_ = QByteArray(bytes.constData(), bytes.size());
    writeDeadline_ = Clock::now() + timeout;
    sendInProgress = true;
  }
  // Makes the byte thread poll for POLLOUT now rather than after its current slice.
  wakeBytes();
}

void PortSession::wakeBytes() {
  const std::uint64_t one = 1;
  // Adds one to the eventfd counter; a counter that is already nonzero still wakes poll, so the
  // result is not needed.
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void PortSession::reportFromWorker(quint32 place, quint32 code, const char* message) {
  events_->push(ErrorEvent{place, code, QString::fromLatin1(message), 0});
}

// exchange makes the report happen once across both threads. The generation lets the window thread
// close only the session it belongs to.
void PortSession::hangUp(int error) {
  if (hungUp.exchange(true)) return;
  reportFromWorker(9804, static_cast<quint32>(error), "Error reading Data");
  events_->push(HangUpEvent{generation});
}

// Reads the starting state once, then loops on wait and read, comparing each reading with the
// last. A failing first read ends the thread.
void PortSession::runLines() {
  nameThisThread("serial-lines");
  unblockWakeSignal();
  ModemLines last;
  if (!lines_->read(fd, last)) {
    // Pseudo-terminals have no modem lines (ENOTTY): said once, and the thread ends.
    if (!stopping_) reportFromWorker(9905, errno, "Error getting ModemStatus");
    return;
  }
  while (!stopping_) {
    if (!lines_->waitForChange(fd)) {
      const int error = errno;
      // This is how stopWorkers' signal arrives; the loop test then sees stopping_.
      if (error == EINTR) continue;
      // EIO ends the thread without an error event, and so does any error once stopping_ is set.
      if (!stopping_ && error != EIO) reportFromWorker(9907, error, "Error calling WaitCommEvent");
      return;
    }
    // Taken right after the wake, before reading the lines, as the time of the change.
    const std::int64_t stamp = steadyMs();
    ModemLines now;
    if (!lines_->read(fd, now)) {
      if (!stopping_ && errno != EIO) reportFromWorker(9905, errno, "Error getting ModemStatus");
      return;
    }
    // One event per line and wake, however often it changed meanwhile.
    for (std::size_t i = 0; i < kLineBits.size(); ++i) {
      const int bit = kLineBits[i];
      // A line counts as changed if its interrupt count moved or its level differs. If CTS dropped
      // and rose again, the levels match but its count goes from 5 to 7, so one event with state
      // true is sent.
      if (now.transitions[i] != last.transitions[i] || ((now.bits ^ last.bits) & bit))
        events_->push(LineEvent{bit, (now.bits & bit) != 0, stamp});
    }
    last = now;
  }
}

void PortSession::runBytes() {
  nameThisThread("serial-bytes");
  while (!stopping_) {
    bool writing = false;
    // Without a write the poll waits a whole slice; with one it waits no longer than the write's
    // deadline.
    int timeoutMs = kSliceMs;
    {
      std::lock_guard lock(writeMutex_);
      writing = sendInProgress;
      if (writing) timeoutMs = msUntil(writeDeadline_);
    }
    // While bytes gather, the timeout is cut to the gather time left, so the read happens when
    // due.
    if (firstQueuedAt_) timeoutMs = std::min(timeoutMs, gatherLeftMs_);
    // Bytes being gathered are left queued; asking for POLLIN would wake at once, again and again.
    const short portEvents = static_cast<short>((firstQueuedAt_ ? 0 : POLLIN) | (writing ? POLLOUT : 0));
    pollfd fds[2] = {{fd, portEvents, 0}, {wakeFd_, POLLIN, 0}};
    // Reports a failing poll and pauses a slice so the loop does not spin on the error.
    if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR) {
      reportFromWorker(9911, errno, "Error getting Overlappedresult");
      std::this_thread::sleep_for(milliseconds(kSliceMs));
      continue;
    }
    // Drains the counter so the eventfd is not readable again on the next round.
    if (fds[1].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
    }
    if (stopping_) break;
    // The port's hang-up or error ends the thread after the one-time report.
    if (fds[0].revents & (POLLHUP | POLLERR)) {
      hangUp(EIO);
      break;
    }
    // Write before read each round; false from either means the port is gone and ends the thread.
    if (!serviceWrite() || !serviceRead()) break;
  }
}

// One write call per round; the part written is cut from the front, and the rest waits for the
// next POLLOUT. Holding writeMutex_ throughout keeps startWrite out during the write.
bool PortSession::serviceWrite() {
  std::lock_guard lock(writeMutex_);
  if (!sendInProgress) return true;
  if (!pendingWrite_.isEmpty()) {
    const ssize_t written = ::write(fd, pendingWrite_.constData(), static_cast<size_t>(pendingWrite_.size()));
    if (written > 0) {
      pendingWrite_.remove(0, written);
    } else if (written < 0 && errno == EIO) {
      hangUp(EIO);
      return false;
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
      reportFromWorker(903, errno, "Error writing Data");
      pendingWrite_.clear();
    }
  }
  if (!pendingWrite_.isEmpty() && Clock::now() >= writeDeadline_) {
    reportFromWorker(9701, 0, "Error write TimeOut");
    pendingWrite_.clear();
  }
  // Reached after success, error or timeout alike, so each startWrite gets one WriteDoneEvent, and
  // an empty write gets it on the first round.
  if (pendingWrite_.isEmpty()) {
    sendInProgress = false;
    events_->push(WriteDoneEvent{});
  }
  return true;
}

// A failing FIONREAD counts as a hang-up. With nothing queued, gathering restarts.
bool PortSession::serviceRead() {
  int queued = 0;
  if (::ioctl(fd, FIONREAD, &queued) != 0) {
    hangUp(errno);
    return false;
  }
  if (queued <= 0) {
    firstQueuedAt_.reset();
    return true;
  }
  TSerialSettings settings;
  {
    std::lock_guard lock(settingsMutex_);
    settings = settings_;
  }
  const auto now = Clock::now();
  // The first sighting is kept across rounds until a read succeeds or the queue empties.
  if (!firstQueuedAt_) firstQueuedAt_ = now;
  // Bytes are gathered for a time that grows with their count, unless a whole cluster is there.
  const auto gathering = milliseconds(static_cast<long long>(queued) * settings.RTOCharDelayTime / 1000 +
                                      settings.RTOExtraDelayTime);
  const auto dueAt = *firstQueuedAt_ + gathering;
  // Reads early only when ClusterSize bytes are waiting; otherwise it waits until dueAt has
  // passed.
  if (queued < settings.ClusterSize && now <= dueAt) {
    // Caps the next poll timeout; runBytes also leaves POLLIN off while gathering.
    gatherLeftMs_ = msUntil(dueAt);
    return true;
  }
  QByteArray bytes(queued, Qt::Uninitialized);
  const ssize_t got = ::read(fd, bytes.data(), static_cast<size_t>(queued));
  // Zero bytes read after FIONREAD saw some is taken as a hang-up.
  if (got == 0 || (got < 0 && errno == EIO)) {
    hangUp(EIO);
    return false;
  }
  // firstQueuedAt_ is kept, so the next round tries the read again at once.
  if (got < 0) {
    if (errno != EAGAIN && errno != EINTR) reportFromWorker(9804, errno, "Error reading Data");
    return true;
  }
  firstQueuedAt_.reset();
  bytes.truncate(got);
  // Removes every zero byte; input made only of zeros still yields an RxEvent, now empty.
  if (settings.StripNullChars) bytes.replace(QByteArray(1, '\0'), QByteArray());
  events_->push(RxEvent{std::move(bytes)});
  return true;
}

}  // namespace tavelo
