/*
 * Checks writeFileAtomically against a temporary folder. A written file replaces the old one with
 * no temporary left beside it, and a failed write keeps the old contents and returns a message
 * naming the file. The access mode decides the new file's permissions. Because root ignores folder
 * permissions, the read-only case runs the write in a forked child that switches to user and group
 * 65534 and sends its message back through a pipe.
 */
#include "util/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavelo;

namespace {

// A missing file reads as "<missing>", which no expected content matches, rather than as empty.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Root writes into read-only folders, so the write runs in a child that drops to "nobody".
FileWriteResult writeAsUnprivilegedUser(const QString& path, const QByteArray& data) {
  if (geteuid() != 0) return writeFileAtomically(path, data);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {false, "pipe failed"};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    // The group is dropped first, because once setuid leaves root, setgid is no longer allowed.
    // Exit code 2 marks that failure, 3 a failed pipe write, and 0 or 1 the write's own result.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const FileWriteResult result = writeFileAtomically(path, data);
    const QByteArray message = result.message.toUtf8();
    if (write(pipeFds[1], message.constData(), message.size()) < 0) _exit(3);
    _exit(result.ok ? 0 : 1);
  }
  // Closing the parent's write end lets the read loop see end of file once the child exits.
  close(pipeFds[1]);
  QByteArray message;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // An exit code above 1, or a signal, means the child never reported a result; this is flagged
  // apart from an ordinary failed write.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "child could not run the write";
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, QString::fromUtf8(message)};
}

class AtomicFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    chmod(QFile::encodeName(dir.path()).constData(), 0755);  // the unprivileged child must get in
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(AtomicFileTest, CreatesAndReplacesFiles) {
  const QString target = path("Settings.ini");
  ASSERT_TRUE(writeFileAtomically(target, "first\r\n").ok);
  EXPECT_EQ(readAll(target), "first\r\n");
  ASSERT_TRUE(writeFileAtomically(target, "second\r\n").ok);
  EXPECT_EQ(readAll(target), "second\r\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Settings.ini"}) << "no temporary left";
}

TEST_F(AtomicFileTest, ReadOnlyFolderFailsWithAMessageAndKeepsTheOldFile) {
  const QString target = path("Settings.ini");
  ASSERT_TRUE(writeFileAtomically(target, "old contents\r\n").ok);
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);

  const FileWriteResult result = writeAsUnprivilegedUser(target, "new contents\r\n");

  // Write access is restored before the checks, so the temporary folder can still be removed
  // afterwards.
  chmod(QFile::encodeName(dir.path()).constData(), 0755);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.contains("Settings.ini")) << result.message.toStdString();
  EXPECT_EQ(readAll(target), "old contents\r\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Settings.ini"});
}

TEST_F(AtomicFileTest, UnwritablePlacesFailWithAMessage) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  // One target sits under a missing folder and the other is itself a folder; that folder must
  // survive the attempt.
  for (const QString& target : {path("missing/Settings.ini"), path("folder")}) {
    const FileWriteResult result = writeFileAtomically(target, "data");
    EXPECT_FALSE(result.ok) << target.toStdString();
    EXPECT_FALSE(result.message.isEmpty());
  }
  EXPECT_TRUE(QFileInfo(path("folder")).isDir());
}

mode_t permissionsOf(const QString& path) {
  struct stat info {};
  // Masks to the permission bits, including setuid, setgid and sticky. A failed stat gives 0,
  // which no case expects.
  return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(AtomicFileTest, OwnerOnlyFilesAre0600WhateverTheOldFileWas) {
  const struct {
    const char* name;
    mode_t before;  // 0: no old file
    FileAccess access;
    mode_t after;
  } cases[] = {
      {"a new file for the owner alone", 0, FileAccess::OwnerOnly, 0600},
      {"a world-readable file becomes the owner's", 0644, FileAccess::OwnerOnly, 0600},
      {"a usual write keeps the old file's permissions", 0640, FileAccess::Usual, 0640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = path("Settings.ini");
    // Removing the target first means the case with before 0 really starts with no file.
    QFile::remove(target);
    if (c.before != 0) {
      ASSERT_TRUE(writeFileAtomically(target, "old").ok);
      ASSERT_EQ(chmod(QFile::encodeName(target).constData(), c.before), 0);
    }
    ASSERT_TRUE(writeFileAtomically(target, "proxy password", c.access).ok);
    EXPECT_EQ(permissionsOf(target), c.after);
    EXPECT_EQ(readAll(target), "proxy password");
  }
}

}  // namespace
