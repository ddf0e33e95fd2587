/*
 * Checks how typed characters and key-downs become commands. A table of bindings gives the
 * expected command for each key in each mode, and keyPressCommand is compared with it for every
 * printable character in all three modes. Further tests cover named edit boxes that keep their
 * keys, which key-downs are swallowed, and which texts type into an edit.
 */
#include "files_test_support.h"
#include "files/key_commands.h"

#include <cstring>

using namespace tavelo;

namespace {

constexpr KeyCommand click(KeyTarget target) { return {target, true}; }

// Which typed characters reach each command, per mode; every other printable character does nothing.
struct Binding {
  KeyTarget target;
  bool onlyIfEnabled;
  const char* filesAndCdKeys;
  const char* radioKeys;
};

// expectedCommand takes the first row whose column holds the key. An empty column means the
// command has no key in that mode, and "+=" gives both keys to VolumeUp.
const Binding kBindings[] = {
    {KeyTarget::ModeSwitch, false, "m", "m"},
    {KeyTarget::VolumeUp, false, "+=", "+="},
    {KeyTarget::VolumeDown, false, "-", "-"},
    {KeyTarget::ButtonPause, true, " ", ""},
    {KeyTarget::ButtonPrev, true, "b", ""},
    {KeyTarget::ButtonNext, true, "n", ""},
    {KeyTarget::ButtonOpen, true, "o", ""},
    {KeyTarget::ButtonPlay, true, "p", ""},
    {KeyTarget::ButtonStop, true, "s", ""},
    {KeyTarget::BnetRadioPause, true, "", " "},
    {KeyTarget::BNetRadioStop, true, "", "s"},
    {KeyTarget::SelectStationByNumber, false, "", "p"},
};

// AudioFiles and AudioCd share one column; key is never '\0' here, which strchr would match in
// every string.
std::optional<KeyCommand> expectedCommand(char key, PlayMode mode) {
  for (const Binding& binding : kBindings) {
    const char* keys = mode == PlayMode::NetRadio ? binding.radioKeys : binding.filesAndCdKeys;
    if (std::strchr(keys, key)) return KeyCommand{binding.target, binding.onlyIfEnabled};
  }
  return std::nullopt;
}

TEST(KeyPress, EveryPrintableCharacterInEveryMode) {
  for (const PlayMode mode : {PlayMode::AudioFiles, PlayMode::AudioCd, PlayMode::NetRadio}) {
    // Space (32) to tilde (126): 95 characters.
    for (char key = ' '; key <= '~'; ++key)
      EXPECT_EQ(keyPressCommand(QLatin1Char(key), mode), expectedCommand(key, mode))
          << "key '" << key << "' in mode " << int(mode);
  }
}

// The listed edits get no command even for keys bound in that mode, while ed_sleep, which is not
// listed, still yields the Play click.
TEST(KeyPress, ProtectedEditBoxesKeepTheirKeys) {
  for (const char* edit : {"ERecDir", "Ename", "Eurl", "Eproxy", "edt_proxy", "edt_port", "edt_proxyuser",
                           "edt_proxypass", "edt_cddbmail"}) {
    EXPECT_FALSE(keyPressCommand('p', PlayMode::AudioFiles, edit)) << edit;
    EXPECT_FALSE(keyPressCommand('m', PlayMode::NetRadio, edit)) << edit;
  }
  EXPECT_EQ(keyPressCommand('p', PlayMode::AudioFiles, "ed_sleep"), click(KeyTarget::ButtonPlay));
}

TEST(KeyDown, SwallowedUnlessAPanelOrEditNeedsIt) {
  EXPECT_TRUE(swallowKeyDown(false, false, "TrackBar1"));
  EXPECT_TRUE(swallowKeyDown(false, false, "ListBox1"));
  EXPECT_FALSE(swallowKeyDown(true, false, "tbar_80"));
  EXPECT_FALSE(swallowKeyDown(false, true, "ed_Title"));
  EXPECT_FALSE(swallowKeyDown(false, false, "Eurl"));
}

// A single character or a backspace types; empty text, DEL, return, tab and two characters do not.
TEST(KeyDown, SwallowedKeysStillTypeCharactersIntoEdits) {
  const struct {
    const char* typed;
    bool types;
  } cases[] = {
      {"5", true}, {"p", true}, {" ", true}, {"\b", true},  // characters and backspace
      {"", false},                                         // arrows, Delete, Home: no text
      {"\x7f", false}, {"\r", false}, {"\t", false}, {"ab", false},
  };
  for (const auto& c : cases) EXPECT_EQ(typesIntoEdit(QString::fromLatin1(c.typed)), c.types) << c.typed;
}

}  // namespace
