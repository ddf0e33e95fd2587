/*
 * Connects read-only to lircd's local socket and turns lines it sends into remote-control codes.
 * Bytes collect in partial_ and are split at newlines; lines inside lircd's BEGIN…END replies are
 * skipped, other lines become codes when they have the four-field form. A disconnect or socket
 * error arms a single-shot 500 ms timer that reconnects, but only while started; each connect
 * clears the buffer and the reply and skip state.
 */
#include "remote/lirc_client.h"

#include <QList>

namespace tavelo {

namespace {

constexpr int kReconnectMs = 500;

// Bytes are cast to unsigned char because isxdigit on a negative char is undefined.
bool isHex(QByteArrayView field) {
  if (field.isEmpty()) return false;
  return std::all_of(field.begin(), field.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

QString defaultLircSocketPath() {
  const QString fromEnvironment = qEnvironmentVariable("LIRC_SOCKET_PATH");
  return fromEnvironment.isEmpty() ? QStringLiteral("/var/run/lirc/lircd") : fromEnvironment;
}

std::optional<QString> lircCodeFromLine(QByteArrayView line) {
  // simplified trims and collapses whitespace runs, so fields split on single spaces, e.g.
  // "000000000000f40b 00 KEY_UP myremote" gives "lirc:myremote:KEY_UP".
  const QList<QByteArray> fields = line.toByteArray().simplified().split(' ');
  // The repeat field must be hex but is not kept, so repeated presses give the same code.
  if (fields.size() != 4 || !isHex(fields[0]) || !isHex(fields[1])) return std::nullopt;
  return QStringLiteral("lirc:%1:%2").arg(QString::fromUtf8(fields[3]), QString::fromUtf8(fields[2]));
}

LircClient::LircClient(QObject* parent) : QObject(parent) {
  reconnect_.setSingleShot(true);
  reconnect_.setInterval(kReconnectMs);
  connect(&reconnect_, &QTimer::timeout, this, &LircClient::connectNow);
  connect(&socket_, &QLocalSocket::readyRead, this, &LircClient::readLines);
  // One loss may raise both signals; scheduleReconnect leaves a pending retry as it is, so only
  // one retry is armed.
  connect(&socket_, &QLocalSocket::disconnected, this, &LircClient::scheduleReconnect);
  connect(&socket_, &QLocalSocket::errorOccurred, this, &LircClient::scheduleReconnect);
}

// The socket says it disconnected while it is destroyed, after the timer already went.
LircClient::~LircClient() { socket_.disconnect(this); }

void LircClient::start(const QString& socketPath) {
  path_ = socketPath;
  started_ = true;
  connectNow();
}

void LircClient::stop() {
  started_ = false;
  reconnect_.stop();
  socket_.abort();
}

void LircClient::connectNow() {
  if (!started_) return;
  // Drops any earlier connection or attempt at once, so a stale connection cannot deliver into the
  // new state.
  socket_.abort();
  // Half a line from the old connection would otherwise prefix the first line of the new one.
  partial_.clear();
  skippingLongLine_ = inReply_ = false;
  // Returns without waiting; a failure arrives as errorOccurred, which schedules the next try.
  socket_.connectToServer(path_, QIODevice::ReadOnly);
}

void LircClient::scheduleReconnect() {
  if (started_ && !reconnect_.isActive()) reconnect_.start();
}

void LircClient::readLines() {
  partial_ += socket_.readAll();
  qsizetype start = 0;
  // Each pass takes one complete line; afterwards start lies just past the last newline found.
  for (qsizetype end; (end = partial_.indexOf('\n', start)) >= 0; start = end + 1) {
    const QByteArrayView line(partial_.constData() + start, end - start);
    // The first newline while skipping ends the tail of an over-long line, which is dropped, and
    // skipping stops there.
    if (!skippingLongLine_ && line.size() <= kMaxLineBytes) handleLine(line);
    skippingLongLine_ = false;
  }
  partial_.remove(0, start);
  // A line already too long is dropped whole: its bytes are not kept while the rest arrives.
  if (partial_.size() > kMaxLineBytes) {
    skippingLongLine_ = true;
    partial_.clear();
  }
}

void LircClient::handleLine(QByteArrayView line) {
  // lircd's replies and broadcasts (SIGHUP) come between BEGIN and END.
  const QByteArray trimmed = line.toByteArray().trimmed();
  // The BEGIN line itself falls into the skipped block below.
  if (trimmed == "BEGIN") inReply_ = true;
  if (inReply_) {
    if (trimmed == "END") inReply_ = false;
    return;
  }
  if (const std::optional<QString> code = lircCodeFromLine(line)) emit codeReceived(*code);
}

}  // namespace tavelo
