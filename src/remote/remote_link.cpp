/*
 * Forwards each RemoteLink call to the serial port; open deactivates it, sets the name, then
 * activates it, so even an unchanged name is reopened.
 */
#include "remote/remote_link.h"

#include "remote/serial_port.h"

namespace tavelo {

void SerialPortLink::open(const QString& portName) {
  port_.setActive(false);
  port_.setCommPort(portName);
  port_.setActive(true);
}

void SerialPortLink::close() { port_.setActive(false); }
bool SerialPortLink::isOpen() const { return port_.Active(); }
void SerialPortLink::SendText(const QByteArray& text) { port_.SendText(text); }

}  // namespace tavelo
