// The receiver display's character set and the paging of long texts.
#include "remote/remote_display.h"

#include <gtest/gtest.h>

using namespace tavelo;

namespace {

// Each of the 64 letters U+0410..U+044F is encoded on its own and compared with the table entry at
// the same offset; a failure names the letter by its Windows-1251 byte, printed in hex, so offset
// 0 reports 0xc0.
TEST(RemoteDisplayText, CyrillicLettersTakeTheDisplaysCodes) {
  const unsigned char expected[64] = {
      0x41, 0xA0, 0x42, 0xA1, 0xE0, 0x45, 0xA3, 0xA4, 0xA5, 0xA6, 0x4B, 0xA7, 0x4D, 0x48, 0x4F, 0xA8,
      0x50, 0x43, 0x54, 0xA9, 0xAA, 0x58, 0xE1, 0xAB, 0xAC, 0xE2, 0xAD, 0xAE, 0x62, 0xAF, 0xB0, 0xB1,
      0x61, 0xB2, 0xB3, 0xB4, 0xE3, 0x65, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0x6F, 0xBE,
      0x70, 0x63, 0xBF, 0x79, 0xE4, 0x78, 0xE5, 0xC0, 0xC1, 0xE6, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7};
  // Windows-1251 0xC0..0xFF are U+0410..U+044F in order.
  for (int offset = 0; offset < 64; ++offset) {
    const QString letter(QChar(char16_t(0x0410 + offset)));
    EXPECT_EQ(EncodeForDisplay(letter), QByteArray(1, char(expected[offset]))) << "0x" << std::hex << (0xC0 + offset);
  }
}

// Each '#' turns into two, so three hashes become six. Every character the code page cannot hold
// becomes one '?'. A character outside the basic plane takes two UTF-16 units in a QString but
// also gives a single '?', so the x-note-y case yields three bytes, not four.
TEST(RemoteDisplayText, OtherCharacters) {
  const struct {
    const char* name;
    QString text;
    QByteArray sent;
  } cases[] = {
      {"ASCII unchanged", "Play 01.mp3", "Play 01.mp3"},
      {"a hash is doubled", "#1 hit ##", "##1 hit ####"},
      {"Windows-1251 below 0xC0 unchanged (Ё is 0xA8)", QString::fromUtf8("Ё"), QByteArray(1, char(0xA8))},
      {"the euro sign is in the code page", QString::fromUtf8("a€"), QByteArray("a") + char(0x88)},
      {"a character the code page lacks", QString::fromUtf8("日本"), "??"},
      {"a character outside the basic plane", QString::fromUtf8("x🎵y"), "x?y"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeForDisplay(c.text), c.sent) << c.name;
}

// show() returns only the clear command. The text itself goes out on the following writeDone(),
// and a second writeDone() finds nothing left. Texts of up to 32 characters, such as the
// 24-character case, fit two 16-character pages and never turn.
TEST(RemoteDisplayPaging, ShortTextsShowAtOnce) {
  const struct {
    const char* name;
    QString text;
    QByteArray pages;
  } cases[] = {
      {"empty: only the clear", "", ""},
      {"one page", "Hello", "Hello"},
      {"two pages", "Play 1234567890123456789", "Play 1234567890123456789"},
      {"a caret is a character like any other", "a^b^c", "a^b^c"},
  };
  for (const auto& c : cases) {
    RemoteDisplay display;
    EXPECT_EQ(display.show(c.text), "#c") << c.name;
    EXPECT_EQ(display.writeDone(), c.pages) << c.name;
    EXPECT_EQ(display.writeDone(), "") << c.name << ": one write done, one text";
    EXPECT_FALSE(display.pageTick(40)) << c.name;
  }
}

// 34 characters make pages of 16, 16 and 2. The first write sends the first two pages, tick 40
// (but not 39) turns to page 3 with a clear, and a later tick wraps back to the first 32
// characters.
TEST(RemoteDisplayPaging, ThreePagesTurnTwoAtATimeAndComeRound) {
  RemoteDisplay display;
  const QString text = QString("A").repeated(16) + QString("B").repeated(16) + "C^";
  display.show(text);
  EXPECT_EQ(display.writeDone(), QString(text.left(32)).toLatin1());
  EXPECT_FALSE(display.pageTick(39));
  const auto turn = display.pageTick(40);
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->send, "#c");
  EXPECT_EQ(turn->addTicks, 30) << "page 3 holds 2 characters: the next turn comes sooner";
  EXPECT_EQ(display.writeDone(), "C^");
  ASSERT_TRUE(display.pageTick(80));
  EXPECT_EQ(display.writeDone(), QString(text.left(32)).toLatin1()) << "back to page 1";
}

// leftJustified pads the 19-character notice with spaces to 32, exactly two pages. After one turn
// the pages hold only the 20-character title, split 16 plus 4.
TEST(RemoteDisplayPaging, VolumeNoticeGoesRoundOnce) {
  RemoteDisplay display;
  const QString volume = QString("<Volume level = 12>").leftJustified(32);  // two pages
  display.show(volume + "Play Some long title");
  EXPECT_EQ(display.writeDone(), volume.toLatin1());
  ASSERT_TRUE(display.pageTick(40));
  EXPECT_EQ(display.writeDone(), "Play Some long title");
  EXPECT_EQ(display.pages(), QStringList({"Play Some long t", "itle"}));
  EXPECT_FALSE(display.pageTick(80)) << "what is left fits the display";
}

}  // namespace
