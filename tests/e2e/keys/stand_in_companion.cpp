// A stand-in for the song-recognition companion: one top-level window of its class, shown until
// the process is told to end.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication::setApplicationName(QStringLiteral("qmar::WindowEvents"));
  QApplication app(argc, argv);
  QWidget window;
  window.resize(300, 80);
  window.setWindowTitle(QStringLiteral("Stand-in companion"));
  window.show();
  return app.exec();
}
