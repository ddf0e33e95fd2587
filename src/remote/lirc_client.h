// LircClient: codes from lircd, the LIRC daemon, as a second source of remote-control codes
// beside the serial receiver. Window thread: the socket is a QLocalSocket, never waited on.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace tavelo {

// $LIRC_SOCKET_PATH, else lircd's usual socket /var/run/lirc/lircd.
QString defaultLircSocketPath();

// "code repeat button remote" (code and repeat in hexadecimal) → "lirc:<remote>:<button>";
// any other line → nothing.
std::optional<QString> lircCodeFromLine(QByteArrayView line);

class LircClient : public QObject {
  Q_OBJECT
 public:
  static constexpr qsizetype kMaxLineBytes = 1024;

  explicit LircClient(QObject* parent = nullptr);
  ~LircClient() override;

  // Connects to lircd's socket and keeps reconnecting, while started, whenever it is not there or
  // the daemon goes away.
  void start(const QString& socketPath = defaultLircSocketPath());
  void stop();
  bool isConnected() const { return socket_.state() == QLocalSocket::ConnectedState; }

 signals:
  // Once per line lircd sends, repeats included: the 400 ms rule of the remote sorts them out.
  void codeReceived(const QString& code);

 private:
  void connectNow();
  void scheduleReconnect();
  void readLines();
  void handleLine(QByteArrayView line);

  QLocalSocket socket_;
  QTimer reconnect_;
  QString path_;
  QByteArray partial_;
  bool skippingLongLine_ = false;
  bool inReply_ = false;
  bool started_ = false;
};

}  // namespace tavelo
