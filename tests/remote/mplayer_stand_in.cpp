// A stand-in for the other media player's window (WM_CLASS class "MPlayer"). It prints one line
// per event: "ready", "focus", "press <Qt key> <X server ms>", "release <Qt key> <X server ms>".
// --hidden: once shown, its window is unmapped behind the toolkit's back, as a program hides a
// window (the window manager lets it go). --quit-when-shown: hidden, and it quits the moment
// something maps its window again (a window gone while keys are on their way to it).
#include "platform/x11_display.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

using namespace tavelo;

namespace {

void say(const QByteArray& line) {
  std::printf("%s\n", line.constData());
  std::fflush(stdout);
}

// Whether the window sits on the root itself: a window manager has let a hidden window go.
bool onRoot(xcb_window_t window) {
  const std::optional<X11Display> display = x11Display();
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(display->connection, xcb_query_tree(display->connection, window), nullptr);
  const bool topLevel = tree && tree->parent == tree->root;
  std::free(tree);
  return topLevel;
}

bool mapped(xcb_window_t window) {
  const std::optional<X11Display> display = x11Display();
  xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
      display->connection, xcb_get_window_attributes(display->connection, window), nullptr);
  const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return viewable;
}

class KeyLog : public QWidget {
 protected:
  void focusInEvent(QFocusEvent*) override { say("focus"); }
  void keyPressEvent(QKeyEvent* event) override { log("press", event); }
  void keyReleaseEvent(QKeyEvent* event) override { log("release", event); }

 private:
  static void log(const char* what, const QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    say(QByteArray(what) + ' ' + QByteArray::number(event->key()) + ' ' + QByteArray::number(event->timestamp()));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication::setApplicationName(QStringLiteral("MPlayer"));
  QApplication app(argc, argv);
  const bool quitWhenShown = app.arguments().contains(QStringLiteral("--quit-when-shown"));
  const bool hidden = quitWhenShown || app.arguments().contains(QStringLiteral("--hidden"));
  KeyLog window;
  window.setFocusPolicy(Qt::StrongFocus);
  window.resize(200, 100);
  window.show();
  const auto id = xcb_window_t(window.winId());
  window.activateWindow();
  // Shown means mapped and focused (a window manager focuses a new window, maybe late); hidden
  // means unmapped and back on the root.
  enum class Stage { Showing, Hidden, Ready } stage = Stage::Showing;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const bool shown = mapped(id) && (stage != Stage::Showing || QApplication::focusWindow());
    if (stage == Stage::Showing && shown && hidden) {
      xcb_unmap_window(x11Display()->connection, id);
      xcb_flush(x11Display()->connection);
      stage = Stage::Hidden;
    } else if ((stage == Stage::Showing && shown) || (stage == Stage::Hidden && !shown && onRoot(id))) {
      stage = Stage::Ready;
      say("ready");
    } else if (stage == Stage::Ready && shown && quitWhenShown) {
      std::_Exit(0);
    }
  });
  watch.start(5);
  return app.exec();
}
