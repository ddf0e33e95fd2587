// What a typed setting may hold. "Settings.ini" separates the fields of its lines 8, 13 and 14
// with "^" and its lines with line breaks, and nothing escapes either: a "^" or a control
// character in a value would shift every field or line after it.
#pragma once

#include <QString>
#include <QValidator>

namespace tavelo {

// The user's message when a chosen path holds a "^".
inline const QString kSettingCaretRefusal = QStringLiteral("A \"^\" can't be stored in a setting.");

// No "^" and no control character.
bool storableInSetting(const QString& text);

// Refuses typed or pasted text that storableInSetting refuses.
class SettingTextValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

// A TCP port: digits only, at most 65535; empty for the client's default port.
class PortNumberValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

}  // namespace tavelo
