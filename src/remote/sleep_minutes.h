// The sleep timer's minutes as the user typed them.
#pragma once

#include <QString>

#include <optional>

namespace tavelo {

inline constexpr int kLongestSleepMinutes = 9999;

// A whole number up to 9999 (blanks around it allowed); 0 or less becomes 1. Anything else
// (empty, letters, a fraction, a larger number) is refused.
std::optional<int> parseSleepMinutes(const QString& text);

}  // namespace tavelo
