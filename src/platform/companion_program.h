// The song-recognition companion: a program started by the player whose window docks under the
// player's. Its window is waited for on a timer, so the window thread never blocks.
#pragma once

#include "platform/x11_windows.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QTimer>

namespace tavelo {

class CompanionProgram : public QObject {
  Q_OBJECT
 public:
  static constexpr char kWindowClass[] = "qmar::WindowEvents";
  static constexpr int kWaitMs = 10000;
  static constexpr int kPollMs = 100;

  explicit CompanionProgram(QObject* parent = nullptr);
  ~CompanionProgram() override;

  // Starts program and waits for its window (windowAppeared). False when it cannot start.
  bool start(const QString& program);
  // A window of the companion's class, whoever started it.
  static bool windowExists();
  // Only the process this object started, never another owner of such a window.
  bool running() const { return process_.state() != QProcess::NotRunning; }
  // The companion's window under frame (the main window with its frame): as wide, 100 high.
  void dockUnder(const QRect& frame) const;
  // Ends the process this object started; anything else is left alone.
  void end();

 signals:
  void windowAppeared();

 private:
  void poll();
  QProcess process_;
  QTimer poll_;
  QElapsedTimer waited_;
};

}  // namespace tavelo
