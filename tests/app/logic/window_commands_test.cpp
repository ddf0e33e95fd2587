// The desktop entry's actions as the options a later copy hands over.
#include "app/window_commands.h"

#include <gtest/gtest.h>

using namespace tavelo;

namespace {

TEST(WindowCommands, OptionsNameTheKeysTheyPress) {
  const struct {
    const char* argument;
    std::optional<QChar> key;
  } cases[] = {
      {"--play-pause", QChar(u' ')},
      {"--next", QChar(u'n')},
      {"--Next", std::nullopt},
      {"/music/--next", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(windowCommandKey(QString::fromUtf8(c.argument)), c.key) << c.argument;
}

}  // namespace
