// The machine's serial ports, and the device a port name stands for.
#include "remote/serial_port.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

namespace tavelo {

namespace {

// The tty kinds that stand for serial ports, in the order they are listed.
const QStringList kTtyKinds{QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"), QStringLiteral("ttyS")};

// kind indexes kTtyKinds and so sets the listing order; number orders ports of one kind.
struct TtyEntry {
  int kind = 0;
  int number = 0;
  QString name;
};

std::optional<TtyEntry> serialTty(const QString& name) {
  // Exact names only: "ttyUSB0" gives kind 0 and number 0, while "ttyUSB0.1" or a bare "ttyS" give
  // nothing.
  static const QRegularExpression pattern(QStringLiteral("^(ttyUSB|ttyACM|ttyS)(\\d+)$"));
  const QRegularExpressionMatch match = pattern.match(name);
  if (!match.hasMatch()) return std::nullopt;
  return TtyEntry{static_cast<int>(kTtyKinds.indexOf(match.captured(1))), match.captured(2).toInt(), name};
}

// ttyS entries exist for every UART slot the kernel reserves; type 0 means no UART is there.
bool hasDevice(const QString& entryPath, const TtyEntry& tty) {
  // Every kind needs the device link; only ttyS also has its type read.
  if (!QFileInfo::exists(entryPath + QStringLiteral("/device"))) return false;
  if (kTtyKinds.at(tty.kind) != QStringLiteral("ttyS")) return true;
  QFile type(entryPath + QStringLiteral("/type"));
  // An unreadable type file counts as no device.
  if (!type.open(QIODevice::ReadOnly)) return false;
  bool isNumber = false;
  // E.g. a type of "4" lists the port; "0", or text that is no number, does not.
  const int value = type.read(16).trimmed().toInt(&isNumber);
  return isNumber && value != 0;
}

// Only symlinks, in name order, listed by their by-id path rather than the tty they point to; a
// missing folder gives an empty list.
QStringList byIdLinks(const QString& devRoot) {
  const QDir byId(devRoot + QStringLiteral("/serial/by-id"));
  QStringList links;
  const QFileInfoList entries = byId.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries)
    if (entry.isSymLink()) links << byId.path() + QLatin1Char('/') + entry.fileName();
  return links;
}

QStringList ttyDevices(const SerialPortRoots& roots) {
  const QDir classTty(roots.sys + QStringLiteral("/class/tty"));
  std::vector<TtyEntry> found;
  for (const QString& name : classTty.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const std::optional<TtyEntry> tty = serialTty(name);
    if (tty && hasDevice(classTty.path() + QLatin1Char('/') + name, *tty)) found.push_back(*tty);
  }
  // Sorting on kind, then number, puts ttyUSB before ttyACM before ttyS, and ttyS2 before ttyS10
  // where a plain name sort would not.
  std::sort(found.begin(), found.end(), [](const TtyEntry& a, const TtyEntry& b) {
    return std::tie(a.kind, a.number) < std::tie(b.kind, b.number);
  });
  QStringList devices;
  // roots.dev supplies the folder, so the paths follow the roots passed in.
  for (const TtyEntry& tty : found) devices << roots.dev + QLatin1Char('/') + tty.name;
  return devices;
}

}  // namespace

QString serialDevicePath(const QString& name) {
  // A name with a slash is already a path and is returned unchanged.
  if (name.contains(QLatin1Char('/'))) return name;
  static const QRegularExpression comName(QStringLiteral("^COM([1-9]\\d{0,2})$"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = comName.match(name);
  // COM counts from 1 and ttyS from 0: "com3" gives /dev/ttyS2. COM0, or more than three digits,
  // does not match and is put under /dev/ as it is.
  if (match.hasMatch()) return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
  return QStringLiteral("/dev/") + name;
}

// by-id links come first, then the tty devices, so one port may be listed in both forms.
QStringList GetSerialPortNames(const SerialPortRoots& roots) { return byIdLinks(roots.dev) + ttyDevices(roots); }

QStringList GetSerialPortNames() { return GetSerialPortNames(SerialPortRoots{}); }

}  // namespace tavelo
