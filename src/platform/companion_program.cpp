/*
 * Runs the companion as a child process and, without blocking, polls every kPollMs for a window of
 * its class until one shows or kWaitMs pass since start, emitting windowAppeared once when it
 * does. dockUnder then places that window beneath the player's frame. end stops the wait and the
 * child, asking it to end first and killing it after two seconds.
 */
#include "platform/companion_program.h"

#include <QFileInfo>

namespace tavelo {

namespace {

constexpr int kDockedHeight = 100;
constexpr int kEndWaitMs = 2000;

}  // namespace

CompanionProgram::CompanionProgram(QObject* parent) : QObject(parent) {
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &CompanionProgram::poll);
  // A companion that exits before its window shows ends the wait here rather than after kWaitMs.
  connect(&process_, &QProcess::finished, &poll_, &QTimer::stop);
}

CompanionProgram::~CompanionProgram() { end(); }

bool CompanionProgram::start(const QString& program) {
  if (!QFileInfo(program).isExecutable()) return false;
  end();
  process_.setProgram(program);
  process_.setWorkingDirectory(QFileInfo(program).absolutePath());
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.start();
  if (!process_.waitForStarted()) return false;
  waited_.start();
  poll_.start();
  return true;
}

bool CompanionProgram::windowExists() { return findWindowByClass(QLatin1String(kWindowClass)) != 0; }

void CompanionProgram::poll() {
  if (windowExists()) {
    poll_.stop();
    emit windowAppeared();
  } else if (waited_.hasExpired(kWaitMs)) {
    poll_.stop();
  }
}

void CompanionProgram::dockUnder(const QRect& frame) const {
  const X11Window window = findWindowByClass(QLatin1String(kWindowClass));
  // Frame (10, 20, 800x600) gives the rectangle (10, 620, 800x100).
  placeWindow(window, QRect(frame.left(), frame.top() + frame.height(), frame.width(), kDockedHeight));
}

void CompanionProgram::end() {
  poll_.stop();
  if (!running()) return;
  process_.terminate();
  if (!process_.waitForFinished(kEndWaitMs)) {
    process_.kill();
    process_.waitForFinished(kEndWaitMs);
  }
}

}  // namespace tavelo
