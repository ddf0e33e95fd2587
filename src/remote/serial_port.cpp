#include "remote/serial_port.h"

#include <QStringList>

namespace tavelo {

TSerialPortNG::TSerialPortNG(QObject* parent) : QObject(parent) {}
TSerialPortNG::~TSerialPortNG() = default;

void TSerialPortNG::setCommPort(const QString& name) { commPort_ = name; }
void TSerialPortNG::setActive(bool) {}
void TSerialPortNG::SendText(const QByteArray&) {}

QStringList GetSerialPortNames() { return {}; }

}  // namespace tavelo
