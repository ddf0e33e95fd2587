/*
 * Converts between the "^"-separated sound-font list and its ten grid rows, in both directions.
 */
#include "files/sound_fonts.h"

#include "util/fields.h"

namespace tavelo {
namespace {

constexpr QChar kSeparator = u'^';

}  // namespace

QStringList soundFontRows(const QString& list) {
  QStringList rows;
  for (int field = 1; field <= kSoundFontRows; ++field) rows << GetField(list, field, 1, kSeparator);
  return rows;
}

QString soundFontList(const QStringList& rows) {
  QString list;
  // A missing row gives an empty field, so two rows "a" and "b" become "a^b^" followed by eight
  // more "^".
  for (int row = 0; row < kSoundFontRows; ++row) list += rows.value(row) + kSeparator;
  return list;
}

QString soundFontDeleteQuestion(const QString& path) {
  return QStringLiteral("Do you really want to delete \"") + path + QStringLiteral("\" Sound Fount?");
}

}  // namespace tavelo
