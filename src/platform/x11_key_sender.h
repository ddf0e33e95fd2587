// Key presses typed into another program's top-level window on X11, through XTest on Qt's own
// connection: the window is mapped if hidden and given the focus (_NET_ACTIVE_WINDOW through the
// window manager, or XSetInputFocus without one), the key goes down and, 20 ms later, up, and
// the focus goes back where it was. The steps run on timers: the window thread never waits.
#pragma once

#include "platform/x11_windows.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>

namespace tavelo {

class X11KeySender : public QObject {
  Q_OBJECT
 public:
  static constexpr int kKeyDownMs = 20;
  // How long a window may take to be shown and focused before the send is given up.
  static constexpr int kSettleTimeoutMs = 1000;

  explicit X11KeySender(QObject* parent = nullptr);
  ~X11KeySender() override;

  // Types keysym into window; a send still running finishes first. Nothing off X11, for window
  // 0, or when the window goes away before its key went down (a key already down still goes up).
  void send(X11Window window, std::uint32_t keysym);

 signals:
  // One send ended, typed or given up.
  void finished();

 private:
  struct Pending {
    X11Window window;
    std::uint32_t keysym;
  };
  enum class Step { Idle, Showing, Focusing, KeyDown };

  void startNext();
  void poll();
  void pressKey();
  void releaseKey();
  void finish();

  std::deque<Pending> queue_;
  Step step_ = Step::Idle;
  X11Window window_ = 0;
  std::uint32_t keysym_ = 0;
  std::uint8_t keycode_ = 0;
  X11Window previousFocus_ = 0;
  bool windowManager_ = false;
  int waitedMs_ = 0;
  QTimer pollTimer_;
  QTimer releaseTimer_;
};

}  // namespace tavelo
