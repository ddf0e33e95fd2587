#include "platform/x11_windows.h"

#include "platform/x11_display.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace tavelo {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Client windows sit at most two levels down: in a frame of the window manager, or on the root.
constexpr int kSearchDepth = 3;

// WM_CLASS holds "instance\0class\0".
bool hasClass(xcb_connection_t* connection, xcb_window_t window, const QByteArray& className) {
  Reply<xcb_get_property_reply_t> property(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                             nullptr),
      &std::free);
  if (!property) return false;
  const int length = xcb_get_property_value_length(property.get());
  const auto* value = static_cast<const char*>(xcb_get_property_value(property.get()));
  const QByteArray text(value, length);
  const int instanceEnd = text.indexOf('\0');
  if (instanceEnd < 0) return false;
  const QByteArray classPart = text.mid(instanceEnd + 1);
  return classPart == className || classPart == className + '\0';
}

std::vector<xcb_window_t> childrenOf(xcb_connection_t* connection, xcb_window_t window) {
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr),
                                     &std::free);
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

xcb_window_t findBelow(xcb_connection_t* connection, xcb_window_t parent, const QByteArray& className, int depth) {
  if (depth == 0) return 0;
  const std::vector<xcb_window_t> children = childrenOf(connection, parent);
  for (const xcb_window_t child : children)
    if (hasClass(connection, child, className)) return child;
  for (const xcb_window_t child : children)
    if (const xcb_window_t found = findBelow(connection, child, className, depth - 1)) return found;
  return 0;
}

}  // namespace

X11Window findWindowByClass(const QString& className) {
  const std::optional<X11Display> display = x11Display();
  if (!display) return 0;
  return findBelow(display->connection, display->root, className.toUtf8(), kSearchDepth);
}

void showWindow(X11Window window) {
  const std::optional<X11Display> display = x11Display();
  if (!display || window == 0) return;
  xcb_map_window(display->connection, window);
  xcb_flush(display->connection);
}

void placeWindow(X11Window window, const QRect& area) {
  const std::optional<X11Display> display = x11Display();
  if (!display || window == 0) return;
  const std::uint16_t mask =
      XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
  const std::uint32_t values[] = {std::uint32_t(area.x()), std::uint32_t(area.y()), std::uint32_t(area.width()),
                                  std::uint32_t(area.height())};
  xcb_configure_window(display->connection, window, mask, values);
  xcb_map_window(display->connection, window);
  xcb_flush(display->connection);
}

}  // namespace tavelo
