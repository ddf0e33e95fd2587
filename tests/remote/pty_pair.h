// A pair of connected pseudo-terminals made by socat: the port opens one end ("port"), the test
// reads and writes the other ("peer"). Both ends are links in a folder of the test's.
#pragma once

#include "remote/serial_port.h"

#include <QByteArray>
#include <QString>

#include <vector>

#include <sys/types.h>

namespace tavelo::test {

class PtyPair {
 public:
  PtyPair(const QString& folder, const QString& name);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // Starts socat and waits for both links; false (with a test failure) when it does not come up.
  bool start();
  // Ends socat: the port's end hangs up.
  void stop();

  QString portPath() const { return portPath_; }
  // The peer end, opened raw and non-blocking on first use.
  int peer();
  void writePeer(const QByteArray& bytes);
  // Reads from the peer until count bytes came or timeoutMs passed, delivering the port's events
  // meanwhile.
  QByteArray readPeer(qsizetype count, int timeoutMs);

 private:
  QString portPath_;
  QString peerPath_;
  pid_t socat_ = -1;
  int peer_ = -1;
};

// What a port said, in the order it said it.
struct PortRecorder {
  struct Report {
    quint32 place;
    quint32 code;
    QString message;
    quint8 noise;
  };
  explicit PortRecorder(TSerialPortNG& port);
  std::vector<quint32> errorPlaces() const;  // places of the noise-0 reports
  int countPlace(quint32 place) const;

  std::vector<Report> reports;
  std::vector<RlsdChange> rlsd;
  QStringList order;  // names of the line events and write ends, as raised
  QByteArray received;
  int clusters = 0;
  int writesDone = 0;
};

// Names of this process's threads that start with "serial-".
QStringList serialThreads();

}  // namespace tavelo::test
