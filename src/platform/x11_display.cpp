#include "platform/x11_display.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

namespace tavelo {

std::optional<X11Display> x11Display() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  const auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!native || !native->connection()) return std::nullopt;
  xcb_connection_t* connection = native->connection();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return std::nullopt;
  return X11Display{connection, screen->root};
}

}  // namespace tavelo
