/*
 * Turns typed text into sleep minutes: non-numbers and values over kLongestSleepMinutes give
 * nothing; zero or less becomes one.
 */
#include "remote/sleep_minutes.h"

#include <algorithm>

namespace tavelo {

std::optional<int> parseSleepMinutes(const QString& text) {
  bool isNumber = false;
  const int minutes = text.trimmed().toInt(&isNumber);
  if (!isNumber || minutes > kLongestSleepMinutes) return std::nullopt;
  return std::max(minutes, 1);
}

}  // namespace tavelo
