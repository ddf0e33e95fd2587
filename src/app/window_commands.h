// The desktop entry's actions ("Play/Pause", "Next"): options that a later copy hands to the
// running one in place of a file, where they act like the window's own keys.
#pragma once

#include <QChar>
#include <QString>
#include <optional>

namespace tavelo {

// The key whose command an option stands for ("--play-pause": space, "--next": n), or nullopt
// for anything else (a file).
std::optional<QChar> windowCommandKey(const QString& argument);

}  // namespace tavelo
