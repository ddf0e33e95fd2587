// System-wide hot keys on X11: passive grabs of Alt + a keypad key on the root window, and a
// native event filter that takes only those key presses. Nothing happens off X11.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <vector>

namespace tavelo {

class X11HotKeys : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  explicit X11HotKeys(QObject* parent = nullptr);
  ~X11HotKeys() override;

  // Grabs hot key id (hot_key_table.h). False, quietly, without X11 or when another client
  // holds the key; the other keys are unaffected.
  bool add(int id);
  void remove(int id);
  void removeAll();
  bool has(int id) const;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 signals:
  void activated(int id);

 private:
  struct Grab {
    int id = 0;
    std::uint8_t keycode = 0;
    std::vector<std::uint16_t> states;
  };
  void ungrab(const Grab& grab) const;
  bool installed_ = false;
  std::vector<Grab> grabs_;
};

}  // namespace tavelo
