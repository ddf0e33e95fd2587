// The real player's tray icon on a virtual display with a window manager (openbox) and a tray
// host (trayer): the icon sits in the tray, minimising withdraws the window into it, a left click
// brings it back, the menu copies the caption to the X clipboard, searches it through the
// desktop's opener (a stub first on PATH records the address), a second copy's file brings a
// window hidden in the tray back playing, and "Close Tavelo" ends the player.
#include "player_process.h"
#include "virtual_display.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A helper program on the virtual display, ended with the test.
class DisplayProgram {
 public:
  DisplayProgram(const QString& display, const QString& program, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process_.setProcessEnvironment(environment);
    process_.start(program, arguments);
  }
  ~DisplayProgram() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  bool started() { return process_.waitForStarted(5000); }

 private:
  QProcess process_;
};

template <class Condition>
bool waitUntil(Condition done, int timeoutMs = 10000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  return true;
}

// A five-second tone made by ffmpeg.
bool writeTone(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                          "sine=frequency=440:sample_rate=22050:duration=5", path});
  return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

class TrayOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(windowManager_.started()) << "openbox is missing";
    ASSERT_TRUE(trayHost_.started()) << "trayer is missing";
    ASSERT_TRUE(waitUntil([this] { return !trayPanel().isEmpty(); })) << "trayer shows no panel";
    writeOpenerStub();
    writeFile(folder_.path() + QStringLiteral("Settings.ini"),
              "/rec\r\n10\r\n\r\n \r\n1\r\n0\r\n0^4^\r\n\r\n0\r\n012\r\n0^0^0^0^1^\r\n");
  }

  // The player's opener stub: every address it is asked to open goes into a file.
  void writeOpenerStub() {
    const QString stub = bin_.path() + QStringLiteral("/xdg-open");
    writeFile(stub, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin_.path().toUtf8() + ':' + qgetenv("PATH"));
  }
  static void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  QString opened() {
    QFile file(bin_.path() + QStringLiteral("/opened"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
  }

  QString tool(const QStringList& arguments) { return runTool(display_.display(), arguments); }
  QString trayPanel() { return tool({"search", "--class", "trayer"}).split(QLatin1Char('\n')).value(1); }
  QRect geometry(const QString& window) {
    QHash<QString, int> values;
    for (const QString& line : tool({"getwindowgeometry", "--shell", window}).split(QLatin1Char('\n')))
      values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
  }
  // The main window is mapped (the notice window shares its class).
  bool shown(const QString& window) {
    return tool({"search", "--onlyvisible", "--class", "TFormMyTavelo"}).split(QLatin1Char('\n')).contains(window);
  }
  // trayer grows by the icon it embeds; the player's is the only one.
  QRect trayIcon() {
    const QRect panel = geometry(trayPanel());
    return panel.width() > panel.height() / 2 ? panel : QRect();
  }
  void clickTrayIcon(int button) {
    const QPoint centre = trayIcon().center();
    tool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", QString::number(button)});
  }
  // Opens the tray's menu and walks to an item with the arrow keys.
  void chooseFromTrayMenu(const QStringList& keys) {
    clickTrayIcon(3);
    QThread::msleep(500);
    tool(QStringList{"key", "--delay", "100"} + keys + QStringList{"Return"});
  }
  QString clipboard() {
    QProcess xclip;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_.display());
    xclip.setProcessEnvironment(environment);
    xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"});
    xclip.waitForFinished(5000);
    return QString::fromUtf8(xclip.readAllStandardOutput());
  }
  // An iconified window keeps its taskbar entry; one hidden into the tray is withdrawn.
  QString windowState(const QString& window) {
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_.display());
    xprop.setProcessEnvironment(environment);
    xprop.start(QStringLiteral("xprop"), {"-id", window, "WM_STATE"});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
  }
  void hideIntoTray(const QString& window) {
    tool({"windowminimize", window});
    ASSERT_TRUE(waitUntil([&] { return !shown(window) && !windowState(window).contains("Iconic"); }))
        << "the window was not withdrawn: " << windowState(window).toStdString();
  }

  VirtualDisplay display_;
  DisplayProgram windowManager_{display_.display(), QStringLiteral("openbox"), {}};
  DisplayProgram trayHost_{display_.display(), QStringLiteral("trayer"),
                           {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"}};
  QTemporaryDir bin_;
  RuntimeFolder runtime_;
  PlayerFolder folder_;
  PlayerProcess player_{folder_, runtime_};
};

TEST_F(TrayOnX11, IconRestoresCopiesSearchesTakesAHandOverAndCloses) {
  player_.setDisplay(display_.display());
  player_.start();
  const QString window = playerWindow(display_.display());
  ASSERT_FALSE(window.isEmpty()) << player_.output().toStdString();
  ASSERT_TRUE(waitUntil([this] { return trayIcon().isValid(); })) << "no icon in the tray";

  ASSERT_NO_FATAL_FAILURE(hideIntoTray(window));
  clickTrayIcon(1);
  EXPECT_TRUE(waitUntil([&] { return shown(window); })) << "a left click did not restore the window";

  const QString caption = tool({"getwindowname", window});
  chooseFromTrayMenu({"Down", "Down", "Down", "Down", "Down", "Down"});  // Copy Caption ot Clipboard
  EXPECT_TRUE(waitUntil([&] { return clipboard() == caption; })) << clipboard().toStdString();
  chooseFromTrayMenu({"Down", "Down", "Down", "Down", "Down"});  // Search Caption in Google
  EXPECT_TRUE(waitUntil([this] { return !opened().isEmpty(); }));
  EXPECT_EQ(opened(), QStringLiteral("http://www.google.com/search?q=%1&sitesearch=")
                          .arg(QString::fromLatin1(caption.toUtf8().toPercentEncoding()).replace("%20", "+")));

  ASSERT_NO_FATAL_FAILURE(hideIntoTray(window));
  const QString song = folder_.path() + QStringLiteral("tone.wav");
  ASSERT_TRUE(writeTone(song));
  PlayerFolder secondFolder;
  PlayerProcess second(secondFolder, runtime_);
  ASSERT_TRUE(second.runToEnd({song}));
  EXPECT_TRUE(waitUntil([&] { return shown(window); })) << "the hand-over left the window in the tray";
  EXPECT_TRUE(waitUntil([&] { return tool({"getwindowname", window}) == "Play tone.wav"; }))
      << tool({"getwindowname", window}).toStdString();

  chooseFromTrayMenu({"Up", "Up"});  // Close Tavelo, above Cancel Operation
  EXPECT_TRUE(player_.waitForExit(20000)) << player_.output().toStdString();
}

}  // namespace
