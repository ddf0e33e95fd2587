// The inside of an open TSerialPortNG: the descriptor, its two worker threads and the queue that
// carries their events to the window thread (the thread contract is in serial_port.h).
#pragma once

#include "remote/serial_port.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

namespace tavelo {

struct WriteDoneEvent {};
struct LineEvent {
  int line = 0;  // a TIOCM_* bit
  bool state = false;
  std::int64_t stampMs = 0;
};
struct RxEvent {
  QByteArray bytes;
};
struct ErrorEvent {
  quint32 place = 0;
  quint32 code = 0;
  QString message;
  quint8 noise = 0;
};
// The port hung up; the window thread closes the session of this generation.
struct HangUpEvent {
  std::uint64_t generation = 0;
};
using SerialEvent = std::variant<WriteDoneEvent, LineEvent, RxEvent, ErrorEvent, HangUpEvent>;

// Events from the workers to the window thread, in the order they were pushed. Line, byte and
// error events beyond kCapacity waiting are dropped; a hang-up always gets through, and so does a
// write's end (one per send).
class SerialEventQueue {
 public:
  static constexpr std::size_t kCapacity = 1024;

  // wake runs on a worker after a push into an empty queue; it must get the window thread to pop
  // (the port writes an eventfd the window thread watches).
  explicit SerialEventQueue(std::function<void()> wake) : wake_(std::move(wake)) {}
  // Any thread.
  void push(SerialEvent event);
  // Window thread. Takes the next event to deliver into event; false when none waits. In quiet
  // mode every waiting event but a hang-up is dropped.
  bool pop(SerialEvent& event);
  // Window thread, before the receiver goes: later pushes are dropped.
  void detach();

  std::atomic<bool> quiet{false};

 private:
  std::mutex mutex_;
  std::deque<SerialEvent> events_;
  std::function<void()> wake_;
  bool wakePending_ = false;
};

// Milliseconds of the steady clock: the stamps of line changes (64 bits: weeks of idle never wrap).
std::int64_t steadyMs();

// An open port. Shared by the window thread and both workers, so a worker that will not end keeps
// the descriptor open and its own state alive until it does.
struct PortSession {
  PortSession(int fd, std::uint64_t generation, TSerialSettings settings,
              std::shared_ptr<SerialEventQueue> events, std::shared_ptr<ModemLineAccess> lines);
  ~PortSession();
  PortSession(const PortSession&) = delete;
  PortSession& operator=(const PortSession&) = delete;

  // Window thread. Hands one write to the byte worker.
  void startWrite(const QByteArray& bytes, std::chrono::milliseconds timeout);
  void setSettings(const TSerialSettings& settings);
  // Window thread. Ends both workers: true when both were joined within limit; otherwise they
  // are left running on their own and the descriptor stays open.
  bool stopWorkers(std::chrono::milliseconds limit);
  // Window thread, after stopWorkers: closes the descriptor; the errno of a failed close, else 0.
  int closeDescriptor();

  const int fd;
  const std::uint64_t generation;
  std::atomic<bool> hungUp{false};
  std::atomic<bool> sendInProgress{false};

 private:
  friend void startWorkers(const std::shared_ptr<PortSession>& session);
  void runLines();
  void runBytes();
  void wakeBytes();
  void reportFromWorker(quint32 place, quint32 code, const char* message);
  void hangUp(int error);
  // Byte worker: true while the port is usable.
  bool serviceWrite();
  bool serviceRead();
  void workerEnded(bool lineThread);

  bool descriptorOpen_ = true;
  int wakeFd_ = -1;
  std::shared_ptr<SerialEventQueue> events_;
  std::shared_ptr<ModemLineAccess> lines_;
  std::atomic<bool> stopping_{false};

  std::mutex settingsMutex_;
  TSerialSettings settings_;

  std::mutex writeMutex_;
  QByteArray pendingWrite_;
  std::chrono::steady_clock::time_point writeDeadline_;

  // Byte worker: when the bytes now queued were first seen, and how long they may still gather.
  std::optional<std::chrono::steady_clock::time_point> firstQueuedAt_;
  int gatherLeftMs_ = 0;

  std::mutex runningMutex_;
  std::condition_variable runningChanged_;
  bool linesRunning_ = false;
  bool bytesRunning_ = false;
  std::thread lineThread_;
  std::thread byteThread_;
};

// The line thread's access to a real port's modem lines (TIOCMGET, TIOCGICOUNT, TIOCMIWAIT).
std::shared_ptr<ModemLineAccess> portModemLines();

// Starts the line and byte workers of a new session.
void startWorkers(const std::shared_ptr<PortSession>& session);

}  // namespace tavelo
