// Port names: the scan of /dev and /sys on fake trees, and what a stored name opens.
#include "remote/serial_port.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavelo;

namespace {

// A fake tree: dev/serial/by-id links and sys/class/tty entries, each with or without a device
// and, for ttyS, a UART type.
class FakeTree {
 public:
  FakeTree() { roots_ = {dir_.path() + "/dev", dir_.path() + "/sys"}; }
  void byIdLink(const QString& name, const QString& target) {
    QDir().mkpath(roots_.dev + "/serial/by-id");
    QFile::link(target, roots_.dev + "/serial/by-id/" + name);
  }
  void tty(const QString& name, bool withDevice, const QByteArray& type = {}) {
    const QString entry = roots_.sys + "/class/tty/" + name;
    QDir().mkpath(entry);
    if (withDevice) QDir().mkpath(entry + "/device");
    if (!type.isNull()) {
      QFile file(entry + "/type");
      file.open(QIODevice::WriteOnly);
      file.write(type);
    }
  }
  const SerialPortRoots& roots() const { return roots_; }
  QString dev(const QString& name) const { return roots_.dev + "/" + name; }

 private:
  QTemporaryDir dir_;
  SerialPortRoots roots_;
};

TEST(SerialPortNames, ByIdLinksFirstThenTtysWithADevice) {
  FakeTree tree;
  const QString longName = "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0-with-a-long-tail";
  tree.byIdLink(longName, "../../ttyUSB0");
  tree.byIdLink("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB1");
  tree.tty("ttyUSB1", true);
  tree.tty("ttyUSB0", true);
  tree.tty("ttyACM0", true);
  tree.tty("ttyS10", true, "4\n");
  tree.tty("ttyS2", true, "4\n");
  tree.tty("ttyS1", true, "0\n");   // a UART slot with no UART
  tree.tty("ttyS3", true, "junk");  // unreadable type: not a port
  tree.tty("ttyS4", false, "4\n");  // no device behind it
  tree.tty("tty0", true);           // a console, not a serial port
  tree.tty("ttyUSBx", true);
  tree.tty("ttyUSB3", false);

  const QStringList expected{
      tree.dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
      tree.dev("serial/by-id/" + longName),
      tree.dev("ttyUSB0"),
      tree.dev("ttyUSB1"),
      tree.dev("ttyACM0"),
      tree.dev("ttyS2"),
      tree.dev("ttyS10"),
  };
  EXPECT_EQ(GetSerialPortNames(tree.roots()), expected);
  EXPECT_GT(expected[1].size(), 79) << "by-id names are used whole";
}

TEST(SerialPortNames, AMachineWithoutPortsGivesAnEmptyList) {
  FakeTree empty;
  EXPECT_TRUE(GetSerialPortNames(empty.roots()).isEmpty());
  FakeTree consoles;
  consoles.tty("tty1", true);
  consoles.tty("ttyS0", true, "0\n");
  EXPECT_TRUE(GetSerialPortNames(consoles.roots()).isEmpty());
}

TEST(SerialPortNames, AStoredNameStandsForADevice) {
  struct Case {
    QString name;
    QString path;
  };
  const Case cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"COM2", "/dev/ttyS1"},
      {"com12", "/dev/ttyS11"},
      {"COM0", "/dev/COM0"},
      {"ttyUSB0", "/dev/ttyUSB0"},
      {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
       "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
      {"serial/by-id/x", "serial/by-id/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(serialDevicePath(c.name), c.path) << c.name.toStdString();
}

}  // namespace
