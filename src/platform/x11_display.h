// The X server the window runs on, reached through Qt's own connection. Every X11 layer asks here
// first and does nothing when the window is not on X11 (offscreen, Wayland).
#pragma once

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace tavelo {

struct X11Display {
  xcb_connection_t* connection = nullptr;
  std::uint32_t root = 0;
};

// The connection and root window while the application runs on the xcb platform.
std::optional<X11Display> x11Display();

}  // namespace tavelo
