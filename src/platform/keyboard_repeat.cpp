/*
 * Converts between XKB repeat intervals and a speed scale from 0 to 31, and reads and writes the
 * core keyboard's repeat delay and interval on Qt's own X connection. KeyboardRepeat keeps the
 * rate captured at start-up and the rate it last wrote. slowDown derives a slower interval from
 * the captured rate, and restore writes the captured rate back only if the server still holds the
 * written one.
 */
#include "platform/keyboard_repeat.h"

#include "platform/x11_display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
// xkb.h names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace tavelo {

namespace {

constexpr double kSlowestPerSecond = 2.5;
constexpr double kFastestPerSecond = 30.0;

// Speed 0 gives 2.5 repeats per second and 31 gives 30; 15 gives 2.5 + 27.5 * 15 / 31 ≈ 15.8.
// Speeds out of range are clamped first.
double perSecondOfSpeed(int speed) {
  return kSlowestPerSecond + (kFastestPerSecond - kSlowestPerSecond) * std::clamp(speed, 0, kMaxRepeatSpeed) /
                                 kMaxRepeatSpeed;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// XKB on Qt's connection; Qt asks for the extension itself, asking again is harmless.
bool useXkb(xcb_connection_t* connection) {
  Reply<xcb_xkb_use_extension_reply_t> reply(
      xcb_xkb_use_extension_reply(connection,
                                  xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
                                  nullptr),
      &std::free);
  return reply && reply->supported;
}

Reply<xcb_xkb_get_controls_reply_t> controlsOf(xcb_connection_t* connection) {
  return {xcb_xkb_get_controls_reply(connection, xcb_xkb_get_controls(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr),
          &std::free};
}

}  // namespace

int repeatSpeedOfInterval(int intervalMs) {
  if (intervalMs <= 0) return kMaxRepeatSpeed;
  const double perSecond = 1000.0 / intervalMs;
  // This inverts perSecondOfSpeed: 40 ms is 25 per second, and (25 - 2.5) * 31 / 27.5 ≈ 25.4 gives
  // speed 25. Intervals slower than 2.5 per second clamp to 0.
  const double speed = (perSecond - kSlowestPerSecond) * kMaxRepeatSpeed / (kFastestPerSecond - kSlowestPerSecond);
  return std::clamp(int(std::lround(speed)), 0, kMaxRepeatSpeed);
}

int repeatIntervalOfSpeed(int speed) { return int(std::lround(1000.0 / perSecondOfSpeed(speed))); }

std::optional<RepeatRate> readKeyboardRepeat() {
  const std::optional<X11Display> display = x11Display();
  if (!display || !useXkb(display->connection)) return std::nullopt;
  const auto controls = controlsOf(display->connection);
  if (!controls) return std::nullopt;
  return RepeatRate{controls->repeatDelay, controls->repeatInterval};
}

// Only the repeat rate changes (the RepeatKeys control); the other fields go back as read.
bool writeKeyboardRepeat(const RepeatRate& rate) {
  const std::optional<X11Display> display = x11Display();
  if (!display || !useXkb(display->connection)) return false;
  const auto c = controlsOf(display->connection);
  if (!c) return false;
  // changeControls names only RepeatKeys, so the server takes just the new delay and interval. The
  // affect masks are 0, so modifiers and enabled controls are left as they are.
  const xcb_void_cookie_t cookie = xcb_xkb_set_controls_checked(
      display->connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0, 0, 0, 0, c->mouseKeysDfltBtn, c->groupsWrap,
      c->accessXOption, 0, 0, XCB_XKB_BOOL_CTRL_REPEAT_KEYS, std::uint16_t(rate.delayMs), std::uint16_t(rate.intervalMs),
      c->slowKeysDelay, c->debounceDelay, c->mouseKeysDelay, c->mouseKeysInterval, c->mouseKeysTimeToMax,
      c->mouseKeysMaxSpeed, c->mouseKeysCurve, c->accessXTimeout, c->accessXTimeoutMask, c->accessXTimeoutValues,
      c->accessXTimeoutOptionsMask, c->accessXTimeoutOptionsValues, c->perKeyRepeat);
  xcb_generic_error_t* error = xcb_request_check(display->connection, cookie);
  const bool written = error == nullptr;
  std::free(error);
  return written;
}

void KeyboardRepeat::capture() { found_ = readKeyboardRepeat(); }

void KeyboardRepeat::slowDown(int divisor) {
  if (!found_ || divisor <= 0) return;
  // The division is integer: speed 25 with divisor 2 gives 12, about 13.1 repeats per second,
  // which is an interval of 76 ms.
  const int speed = repeatSpeedOfInterval(found_->intervalMs) / divisor;
  const RepeatRate slower{found_->delayMs, repeatIntervalOfSpeed(speed)};
  if (writeKeyboardRepeat(slower)) set_ = slower;
}

void KeyboardRepeat::restore() {
  if (!set_ || !found_) return;
  // A rate that anyone changed after slowDown is left alone. set_ is cleared either way, so a
  // second restore does nothing.
  if (readKeyboardRepeat() == set_) writeKeyboardRepeat(*found_);
  set_.reset();
}

}  // namespace tavelo
