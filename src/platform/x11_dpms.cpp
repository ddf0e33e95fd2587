#include "platform/x11_dpms.h"

#include "platform/x11_display.h"

#include <cstdlib>
#include <memory>
#include <xcb/dpms.h>

namespace tavelo {

namespace {

bool dpmsCapable(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_dpms_id);
  if (!extension || !extension->present) return false;
  std::unique_ptr<xcb_dpms_capable_reply_t, decltype(&std::free)> capable(
      xcb_dpms_capable_reply(connection, xcb_dpms_capable(connection), nullptr), &std::free);
  return capable && capable->capable;
}

}  // namespace

bool setMonitorPower(bool on) {
  const std::optional<X11Display> display = x11Display();
  if (!display || !dpmsCapable(display->connection)) return false;
  xcb_connection_t* connection = display->connection;
  xcb_dpms_enable(connection);
  const xcb_void_cookie_t cookie =
      xcb_dpms_force_level_checked(connection, on ? XCB_DPMS_DPMS_MODE_ON : XCB_DPMS_DPMS_MODE_STANDBY);
  xcb_generic_error_t* error = xcb_request_check(connection, cookie);
  const bool forced = error == nullptr;
  std::free(error);
  return forced;
}

}  // namespace tavelo
