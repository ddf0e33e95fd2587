#include "platform/x11_hot_keys.h"

#include "platform/hot_key_table.h"
#include "platform/x11_display.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace tavelo {

namespace {

constexpr std::uint32_t kNumLockSym = 0xff7f;
constexpr std::uint16_t kModifierBits = 0xff;  // the rest of a key event's state: mouse buttons

struct KeySymbolsDeleter {
  void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter>;

// The first keycode that produces keysym, 0 when the keyboard has none.
std::uint8_t keycodeOf(xcb_key_symbols_t* symbols, std::uint32_t keysym) {
  xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
  if (!codes) return 0;
  const std::uint8_t first = codes[0] == XCB_NO_SYMBOL ? 0 : codes[0];
  std::free(codes);
  return first;
}

// The modifier bit that Num_Lock sets, 0 when no modifier carries it.
std::uint16_t numLockMask(xcb_connection_t* connection, xcb_key_symbols_t* symbols) {
  const std::uint8_t numLock = keycodeOf(symbols, kNumLockSym);
  if (numLock == 0) return 0;
  std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> mapping(
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr), &std::free);
  if (!mapping) return 0;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
  const int perModifier = mapping->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier)
    for (int i = 0; i < perModifier; ++i)
      if (codes[modifier * perModifier + i] == numLock) return std::uint16_t(1u << modifier);
  return 0;
}

// Whether the server took the grab; another client's grab of the same key is BadAccess.
bool grabKey(xcb_connection_t* connection, std::uint32_t root, std::uint8_t keycode, std::uint16_t state) {
  const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, 1, root, state, keycode, XCB_GRAB_MODE_ASYNC,
                                                        XCB_GRAB_MODE_ASYNC);
  xcb_generic_error_t* error = xcb_request_check(connection, cookie);
  const bool granted = error == nullptr;
  std::free(error);
  return granted;
}

}  // namespace

X11HotKeys::X11HotKeys(QObject* parent) : QObject(parent) {}

X11HotKeys::~X11HotKeys() {
  removeAll();
  if (installed_) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11HotKeys::add(int id) {
  const std::optional<X11Display> display = x11Display();
  if (!display || has(id) || hotKeySym(id) == 0) return false;
  KeySymbols symbols(xcb_key_symbols_alloc(display->connection));
  Grab grab{id, keycodeOf(symbols.get(), hotKeySym(id)), {}};
  if (grab.keycode == 0) return false;
  const auto states = hotKeyModifierStates(XCB_MOD_MASK_1, XCB_MOD_MASK_LOCK,
                                           numLockMask(display->connection, symbols.get()));
  for (const std::uint16_t state : states) {
    if (!grabKey(display->connection, display->root, grab.keycode, state)) {
      ungrab(grab);
      return false;
    }
    grab.states.push_back(state);
  }
  if (!installed_) QCoreApplication::instance()->installNativeEventFilter(this);
  installed_ = true;
  grabs_.push_back(grab);
  return true;
}

void X11HotKeys::ungrab(const Grab& grab) const {
  const std::optional<X11Display> display = x11Display();
  if (!display) return;
  for (const std::uint16_t state : grab.states) xcb_ungrab_key(display->connection, grab.keycode, display->root, state);
  xcb_flush(display->connection);
}

void X11HotKeys::remove(int id) {
  const auto found = std::find_if(grabs_.begin(), grabs_.end(), [id](const Grab& grab) { return grab.id == id; });
  if (found == grabs_.end()) return;
  ungrab(*found);
  grabs_.erase(found);
}

void X11HotKeys::removeAll() {
  while (!grabs_.empty()) remove(grabs_.back().id);
}

bool X11HotKeys::has(int id) const {
  return std::any_of(grabs_.begin(), grabs_.end(), [id](const Grab& grab) { return grab.id == id; });
}

bool X11HotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
  const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
  for (const Grab& grab : grabs_) {
    const bool matches = press->detail == grab.keycode && press->event == press->root &&
                         std::find(grab.states.begin(), grab.states.end(), press->state & kModifierBits) != grab.states.end();
    if (!matches) continue;
    // Handlers may wait (the monitor's standby): they run after this event, not inside it.
    QMetaObject::invokeMethod(this, [this, id = grab.id] { emit activated(id); }, Qt::QueuedConnection);
    return true;
  }
  return false;
}

}  // namespace tavelo
