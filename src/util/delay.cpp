/*
 * Waits ms milliseconds while pumping the event loop, sleeping 10 ms between rounds.
 */
#include "util/delay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace tavelo {

void DelayMs(int ms) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < ms) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
}

}  // namespace tavelo
