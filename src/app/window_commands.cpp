/*
 * Maps the exact option texts "--play-pause" and "--next" to space and 'n'; any other text,
 * including one of these with different case, gives nullopt.
 */
#include "app/window_commands.h"

namespace tavelo {

std::optional<QChar> windowCommandKey(const QString& argument) {
  if (argument == QLatin1String("--play-pause")) return QChar(u' ');
  if (argument == QLatin1String("--next")) return QChar(u'n');
  return std::nullopt;
}

}  // namespace tavelo
