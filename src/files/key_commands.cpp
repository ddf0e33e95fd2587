/*
 * Maps a typed character and the play mode to the button or command it triggers, and decides when
 * a key-down is kept from the focused control. keyPressCommand first rejects keys while a
 * protected edit has the focus, then handles "m" before the table, then takes the matching row's
 * net-radio or files-and-CD column by mode.
 */
#include "files/key_commands.h"

#include <QStringList>
#include <array>

namespace tavelo {

namespace {

// One row per key, with the command for the files-and-CD modes and the one for net radio; nullopt
// leaves the key without effect in that mode.
struct KeyRow {
  char key;
  std::optional<KeyCommand> filesAndCd;
  std::optional<KeyCommand> netRadio;
};

// click marks commands acted on only while their button is enabled; always marks ones that act
// regardless.
constexpr KeyCommand click(KeyTarget target) { return {target, true}; }
constexpr KeyCommand always(KeyTarget target) { return {target, false}; }

// Lookup compares exactly, so upper-case letters find no row; "+" and "=" both raise the volume,
// and "p" selects a station by number in net radio.
const std::array<KeyRow, 9> kKeyTable{{
    {' ', click(KeyTarget::ButtonPause), click(KeyTarget::BnetRadioPause)},
    {'+', always(KeyTarget::VolumeUp), always(KeyTarget::VolumeUp)},
    {'=', always(KeyTarget::VolumeUp), always(KeyTarget::VolumeUp)},
    {'-', always(KeyTarget::VolumeDown), always(KeyTarget::VolumeDown)},
    {'b', click(KeyTarget::ButtonPrev), std::nullopt},
    {'n', click(KeyTarget::ButtonNext), std::nullopt},
    {'o', click(KeyTarget::ButtonOpen), std::nullopt},
    {'p', click(KeyTarget::ButtonPlay), always(KeyTarget::SelectStationByNumber)},
    {'s', click(KeyTarget::ButtonStop), click(KeyTarget::BNetRadioStop)},
}};

}  // namespace

bool isKeyProtectedEdit(const QString& objectName) {
  static const QStringList protectedEdits{"ERecDir",   "Ename",    "Eurl",          "Eproxy",       "edt_proxy",
                                          "edt_port",  "edt_proxyuser", "edt_proxypass", "edt_cddbmail"};
  return protectedEdits.contains(objectName);
}

std::optional<KeyCommand> keyPressCommand(QChar key, PlayMode mode, const QString& focusedObjectName) {
  if (isKeyProtectedEdit(focusedObjectName)) return std::nullopt;
  if (key == u'm') return always(KeyTarget::ModeSwitch);
  for (const KeyRow& row : kKeyTable) {
    if (key != QLatin1Char(row.key)) continue;
    // Every mode other than NetRadio uses the files-and-CD column.
    return mode == PlayMode::NetRadio ? row.netRadio : row.filesAndCd;
  }
  return std::nullopt;
}

bool swallowKeyDown(bool keyboardPanelVisible, bool tagPanelVisible, const QString& focusedObjectName) {
  return !keyboardPanelVisible && !tagPanelVisible && !isKeyProtectedEdit(focusedObjectName);
}

bool typesIntoEdit(const QString& typed) {
  // "a" or a backspace types; an empty string, or two UTF-16 code units such as a character
  // outside the basic plane, does not.
  return typed.size() == 1 && (typed.at(0).isPrint() || typed.at(0) == u'\b');
}

}  // namespace tavelo
