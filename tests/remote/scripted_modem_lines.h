// Modem lines for the line thread on a pseudo-terminal, which has none: the caller changes them
// from its own thread with real timing (tests/remote, bench/remote_latency).
#pragma once

#include "remote/serial_port.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tavelo::test {

// Modem lines whose changes the test makes; each change wakes the waiting thread through a pipe,
// and a wait is ended by a signal just as TIOCMIWAIT is.
class ScriptedModemLines final : public ModemLineAccess {
 public:
  ScriptedModemLines() { ::pipe2(pipe_, O_CLOEXEC); }
  ~ScriptedModemLines() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }

  bool read(int, ModemLines& lines) override {
    std::lock_guard lock(mutex_);
    lines = lines_;
    return true;
  }

  bool waitForChange(int) override {
    {
      std::lock_guard lock(mutex_);
      waiting_ = true;
    }
    changed_.notify_all();
    for (;;) {
      const bool stubborn = std::chrono::steady_clock::now() < stubbornUntil();
      pollfd fd{pipe_[0], POLLIN, 0};
      const int ready = ::poll(&fd, 1, stubborn ? 20 : -1);
      std::lock_guard lock(mutex_);
      if (ready > 0) {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(pipe_[0], &byte, 1);
        waiting_ = false;
        return true;
      }
      if (std::chrono::steady_clock::now() < stubbornUntil_) continue;
      if (ready < 0) ++interrupted_;
      waiting_ = false;
      errno = EINTR;
      return false;
    }
  }

  // Changes the lines given by mask (TIOCM_* bits) and waits until the thread has read the change.
  void change(int mask, int transitionsEach = 1) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_; });
    lines_.bits ^= mask;
    const int bits[] = {TIOCM_CTS, TIOCM_DSR, TIOCM_RNG, TIOCM_CAR};
    for (int i = 0; i < 4; ++i)
      if (mask & bits[i]) lines_.transitions[i] += transitionsEach;
    waiting_ = false;
    [[maybe_unused]] const ssize_t written = ::write(pipe_[1], "x", 1);
    changed_.wait(lock, [&] { return waiting_; });  // back in its wait: the change was handled
  }

  void waitUntilWaiting() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_; });
  }

  // The thread ignores the signals that would end its wait until then.
  void beStubbornFor(std::chrono::milliseconds time) {
    std::lock_guard lock(mutex_);
    stubbornUntil_ = std::chrono::steady_clock::now() + time;
  }

  std::chrono::steady_clock::time_point stubbornUntil() {
    std::lock_guard lock(mutex_);
    return stubbornUntil_;
  }

  int interrupted() {
    std::lock_guard lock(mutex_);
    return interrupted_;
  }

 private:
  int pipe_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable changed_;
  ModemLines lines_;
  bool waiting_ = false;
  int interrupted_ = 0;
  std::chrono::steady_clock::time_point stubbornUntil_{};
};

}  // namespace tavelo::test
