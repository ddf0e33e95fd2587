// Where the window's texts for the receiver box go: its serial port. Window tests put a
// recorder in its place; the port's events still come in through the window's handlers.
#pragma once

#include <QByteArray>
#include <QString>

namespace tavelo {

class TSerialPortNG;

class RemoteLink {
 public:
  virtual ~RemoteLink() = default;
  // Closes the port if open, then opens portName; a port that cannot be opened stays closed.
  virtual void open(const QString& portName) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // One command or text for the box; lost when the port is closed.
  virtual void SendText(const QByteArray& text) = 0;
};

// The real link: the receiver's serial port.
class SerialPortLink final : public RemoteLink {
 public:
  explicit SerialPortLink(TSerialPortNG& port) : port_(port) {}
  void open(const QString& portName) override;
  void close() override;
  bool isOpen() const override;
  void SendText(const QByteArray& text) override;

 private:
  TSerialPortNG& port_;
};

}  // namespace tavelo
