#include "platform/x11_key_sender.h"

#include "platform/x11_display.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace tavelo {

namespace {

constexpr int kPollMs = 5;
constexpr std::size_t kMostQueued = 8;  // a held button's repeats beyond these are dropped
constexpr std::uint32_t kSourcePager = 2;  // _NET_ACTIVE_WINDOW from a pager: always honoured

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), &std::free);
  return reply ? reply->atom : XCB_ATOM_NONE;
}

// The first 32-bit value of a root window property, 0 when it is not set.
std::uint32_t rootWindowProperty(const X11Display& display, const char* name) {
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(display.connection,
                             xcb_get_property(display.connection, 0, display.root, atom(display.connection, name),
                                              XCB_ATOM_WINDOW, 0, 1),
                             nullptr),
      &std::free);
  if (!reply || xcb_get_property_value_length(reply.get()) < 4) return 0;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

bool hasWindowManager(const X11Display& display) {
  return rootWindowProperty(display, "_NET_SUPPORTING_WM_CHECK") != 0;
}

// Whether the window still exists, and whether it is shown.
struct WindowState {
  bool exists = false;
  bool viewable = false;
};
WindowState windowState(xcb_connection_t* connection, X11Window window) {
  Reply<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
  if (!reply) return {};
  return {true, reply->map_state == XCB_MAP_STATE_VIEWABLE};
}

X11Window inputFocus(xcb_connection_t* connection) {
  Reply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
  return reply ? reply->focus : XCB_NONE;
}

X11Window parentOf(xcb_connection_t* connection, X11Window window) {
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr),
                                     &std::free);
  return tree && tree->parent != tree->root ? tree->parent : XCB_NONE;
}

// The focus on the window or inside it (a toolkit may focus a child of its top-level window).
bool hasFocusIn(xcb_connection_t* connection, X11Window window) {
  for (X11Window focus = inputFocus(connection); focus > XCB_INPUT_FOCUS_POINTER_ROOT;
       focus = parentOf(connection, focus))
    if (focus == window) return true;
  return false;
}

// The window the user works in: the window manager's active window, else (no window manager, or
// one that has not caught up with a focus change yet) the input focus.
X11Window currentFocus(const X11Display& display, bool windowManager) {
  const X11Window active = windowManager ? rootWindowProperty(display, "_NET_ACTIVE_WINDOW") : 0;
  return active != 0 ? active : inputFocus(display.connection);
}

// Errors are checked here so that a window gone meanwhile is no more than a failed request.
void ignoreErrors(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
  std::free(xcb_request_check(connection, cookie));
}

void focus(const X11Display& display, bool windowManager, X11Window window) {
  if (!windowManager) {
    ignoreErrors(display.connection,
                 xcb_set_input_focus_checked(display.connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
    return;
  }
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = atom(display.connection, "_NET_ACTIVE_WINDOW");
  event.data.data32[0] = kSourcePager;
  event.data.data32[1] = XCB_CURRENT_TIME;
  ignoreErrors(display.connection,
               xcb_send_event_checked(display.connection, 0, display.root,
                                      XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                                      reinterpret_cast<const char*>(&event)));
}

// Without a window manager the focus goes back whatever it was (none, the pointer's window, a
// window); a window manager is asked only for a window that still exists.
bool canFocusAgain(const X11Display& display, bool windowManager, X11Window previous) {
  if (previous <= XCB_INPUT_FOCUS_POINTER_ROOT) return !windowManager;
  return windowState(display.connection, previous).exists;
}

std::uint8_t keycodeOf(xcb_connection_t* connection, std::uint32_t keysym) {
  std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(connection),
                                                                                &xcb_key_symbols_free);
  if (!symbols) return 0;
  std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym),
                                                             &std::free);
  return codes && codes.get()[0] != XCB_NO_SYMBOL ? codes.get()[0] : 0;
}

void fakeKey(xcb_connection_t* connection, std::uint8_t type, std::uint8_t keycode) {
  xcb_test_fake_input(connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(connection);
}

}  // namespace

X11KeySender::X11KeySender(QObject* parent) : QObject(parent) {
  pollTimer_.setInterval(kPollMs);
  connect(&pollTimer_, &QTimer::timeout, this, &X11KeySender::poll);
  releaseTimer_.setSingleShot(true);
  releaseTimer_.setTimerType(Qt::PreciseTimer);
  releaseTimer_.setInterval(kKeyDownMs);
  connect(&releaseTimer_, &QTimer::timeout, this, &X11KeySender::releaseKey);
}

X11KeySender::~X11KeySender() {
  if (step_ != Step::KeyDown) return;
  if (const std::optional<X11Display> display = x11Display()) fakeKey(display->connection, XCB_KEY_RELEASE, keycode_);
}

void X11KeySender::send(X11Window window, std::uint32_t keysym) {
  if (window == 0 || !x11Display() || queue_.size() >= kMostQueued) return;
  queue_.push_back({window, keysym});
  if (step_ == Step::Idle) startNext();
}

void X11KeySender::startNext() {
  const std::optional<X11Display> display = x11Display();
  if (queue_.empty() || !display) return;
  const Pending next = queue_.front();
  queue_.pop_front();
  window_ = next.window;
  keysym_ = next.keysym;
  windowManager_ = hasWindowManager(*display);
  previousFocus_ = currentFocus(*display, windowManager_);
  const WindowState state = windowState(display->connection, window_);
  if (!state.exists) {
    finish();
    return;
  }
  if (!state.viewable) ignoreErrors(display->connection, xcb_map_window_checked(display->connection, window_));
  step_ = Step::Showing;
  waitedMs_ = 0;
  pollTimer_.start();
}

// Waits, a few milliseconds at a time, for the window to be shown, then for it to have the focus.
void X11KeySender::poll() {
  const std::optional<X11Display> display = x11Display();
  const WindowState state = display ? windowState(display->connection, window_) : WindowState{};
  waitedMs_ += kPollMs;
  if (!state.exists || waitedMs_ > kSettleTimeoutMs) {
    finish();
    return;
  }
  if (step_ == Step::Showing && state.viewable) {
    focus(*display, windowManager_, window_);
    step_ = Step::Focusing;
  } else if (step_ == Step::Focusing && hasFocusIn(display->connection, window_)) {
    pressKey();
  }
}

void X11KeySender::pressKey() {
  pollTimer_.stop();
  const std::optional<X11Display> display = x11Display();
  keycode_ = keycodeOf(display->connection, keysym_);
  if (keycode_ == 0) {
    finish();
    return;
  }
  fakeKey(display->connection, XCB_KEY_PRESS, keycode_);
  step_ = Step::KeyDown;
  releaseTimer_.start();
}

void X11KeySender::releaseKey() {
  if (const std::optional<X11Display> display = x11Display()) fakeKey(display->connection, XCB_KEY_RELEASE, keycode_);
  finish();
}

// The focus goes back to where the user had it, whatever became of the send.
void X11KeySender::finish() {
  pollTimer_.stop();
  step_ = Step::Idle;
  if (const std::optional<X11Display> display = x11Display()) {
    if (canFocusAgain(*display, windowManager_, previousFocus_) && previousFocus_ != window_)
      focus(*display, windowManager_, previousFocus_);
    xcb_flush(display->connection);
  }
  emit finished();
  startNext();
}

}  // namespace tavelo
