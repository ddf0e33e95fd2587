/*
 * Wraps QSaveFile so a file's new content goes to a temporary file beside it and replaces the old
 * file only when every step succeeded. Any failure returns a message naming the file and why.
 */
#include "util/atomic_file.h"

#include <QDir>
#include <QSaveFile>

namespace tavelo {

namespace {

FileWriteResult failure(const QString& path, const QString& reason) {
  return {false, QStringLiteral("Can't write \"%1\": %2").arg(QDir::toNativeSeparators(path), reason)};
}

// Drops the temporary file; the old file stays.
FileWriteResult abandon(QSaveFile& file, const QString& path) {
  const QString reason = file.errorString();
  // Discards the temporary file so the later destruction of QSaveFile does not commit it.
  file.cancelWriting();
  return failure(path, reason);
}

}  // namespace

FileWriteResult writeFileAtomically(const QString& path, const QByteArray& data, FileAccess access) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return failure(path, file.errorString());
  // Permissions are set before any data is written, so the temporary file never holds the data
  // with wider access.
  if (access == FileAccess::OwnerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return abandon(file, path);
  if (file.write(data) != data.size()) return abandon(file, path);
  // On a failed commit QSaveFile removes the temporary file itself.
  if (!file.commit()) return failure(path, file.errorString());
  return {};
}

}  // namespace tavelo
