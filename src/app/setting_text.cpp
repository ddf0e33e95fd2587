/*
 * Checks typed setting text and port numbers. Each validator returns only Acceptable or Invalid,
 * never Intermediate, so an edit that breaks its rule is refused.
 */
#include "app/setting_text.h"

#include <algorithm>

namespace tavelo {

namespace {

constexpr int kHighestPort = 65535;
constexpr int kPortDigits = 5;

bool allDigits(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

bool storableInSetting(const QString& text) {
  return std::none_of(text.begin(), text.end(), [](QChar c) { return c == u'^' || c.category() == QChar::Other_Control; });
}

QValidator::State SettingTextValidator::validate(QString& input, int&) const {
  return storableInSetting(input) ? Acceptable : Invalid;
}

QValidator::State PortNumberValidator::validate(QString& input, int&) const {
  // Empty input is Acceptable: all_of holds on no characters, and toInt gives 0.
  if (input.size() > kPortDigits || !allDigits(input) || input.toInt() > kHighestPort) return Invalid;
  return Acceptable;
}

}  // namespace tavelo
