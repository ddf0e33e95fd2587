// Files the player writes are replaced whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>

namespace tavelo {

struct FileWriteResult {
  bool ok = true;
  QString message;  // for the user when ok is false, naming the file and the reason
};

enum class FileAccess {
  Usual,      // the old file's permissions, or the usual ones for a new file
  OwnerOnly,  // read and write for the owner alone (0600), for files that hold a password
};

// Writes data to a temporary file beside path and renames it over path. The temporary file gets
// its permissions before any data goes in, so no other user can read it at any moment.
// On failure the old file, if any, is left as it was.
[[nodiscard]] FileWriteResult writeFileAtomically(const QString& path, const QByteArray& data,
                                                  FileAccess access = FileAccess::Usual);

}  // namespace tavelo
