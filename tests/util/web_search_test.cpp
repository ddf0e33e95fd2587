/*
 * Table-driven tests for two helpers: webSearchAddress must put the given text, percent-encoded,
 * into the q parameter of a fixed Google search address, and trayTip must cut a caption to at most
 * 63 UTF-16 units without splitting a surrogate pair. Each case carries a name that is printed
 * when it fails.
 */
#include "util/web_search.h"

#include <gtest/gtest.h>

using namespace tavelo;

namespace {

TEST(WebSearchAddress, SearchesForExactlyTheText) {
  struct Case {
    const char* name;
    QString text;
    const char* query;
  };
  // Blanks, ampersands and question marks become plus, while #, %, +, = and control characters are
  // percent-encoded, so no text can start, cut or end a parameter.
  const Case cases[] = {
      {"blanks become plus", u"Blue Monday"_qs, "Blue+Monday"},
      {"an ampersand cannot start a parameter", u"Simon & Garfunkel"_qs, "Simon+++Garfunkel"},
      {"a question mark becomes plus", u"Why?"_qs, "Why+"},
      {"a hash cannot cut the address", u"No #1"_qs, "No+%231"},
      {"a percent sign stays a percent sign", u"100%"_qs, "100%25"},
      {"a plus is searched, not read as a blank", u"C++"_qs, "C%2B%2B"},
      {"non-ASCII goes as UTF-8", u"Café"_qs, "Caf%C3%A9"},
      {"a carriage return cannot end a header", u"a\rb\n"_qs, "a%0Db%0A"},
      {"the unreserved set is left alone", u"a-Z_0.9~"_qs, "a-Z_0.9~"},
      {"a hostile title cannot add parameters", u"x&sitesearch=evil.com"_qs, "x+sitesearch%3Devil.com"},
      {"empty text", QString(), ""},
  };
  for (const Case& c : cases) {
    // The whole address is compared, so the trailing empty sitesearch parameter is checked in
    // every case.
    EXPECT_EQ(webSearchAddress(c.text),
              QStringLiteral("http://www.google.com/search?q=%1&sitesearch=").arg(QLatin1String(c.query)))
        << c.name;
  }
}

TEST(TrayTip, IsTheCaptionCutTo63Characters) {
  struct Case {
    const char* name;
    QString caption;
    QString tip;
  };
  const QString long63 = QString(63, u'x');
  const QString emoji = u"\U0001F3B5"_qs;  // two UTF-16 units
  // In the emoji case, 62 x's plus two units make 64; cutting at 63 would keep half the surrogate
  // pair, so the whole emoji goes and 62 remain.
  const Case cases[] = {
      {"a short caption stays whole", u"Play song.mp3"_qs, u"Play song.mp3"_qs},
      {"63 characters stay whole", long63, long63},
      {"64 characters lose the last", long63 + u'y', long63},
      {"10,000 characters give 63", QString(10000, u'z'), QString(63, u'z')},
      {"control characters count like any other", QString(70, u'\r'), QString(63, u'\r')},
      {"a character outside the basic plane is not halved", QString(62, u'x') + emoji, QString(62, u'x')},
      {"empty", QString(), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(trayTip(c.caption), c.tip) << c.name;
}

}  // namespace
