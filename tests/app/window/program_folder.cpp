/*
 * Test helpers over one temporary directory: files are written, read and checked by name relative
 * to its path, and a script can be made owner-executable. StartedForm builds the window on that
 * folder and closes it when the holder is destroyed, but only if FormCreate succeeded.
 */
#include "program_folder.h"

#include <QDir>
#include <QFile>

ProgramFolder::ProgramFolder() = default;

// Parent folders are made first, so names such as "RLists/x.rls" work; if the file cannot be
// opened, nothing is written and nothing is reported.
void ProgramFolder::write(const QString& name, const QByteArray& data) const {
  const QString file = path() + name;
  QDir().mkpath(QFileInfo(file).path());
  QFile out(file);
  if (out.open(QIODevice::WriteOnly)) out.write(data);
}

QByteArray ProgramFolder::read(const QString& name) const {
  QFile in(path() + name);
  // A missing or unreadable file reads as empty bytes.
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void ProgramFolder::writeProgram(const QString& name, const QByteArray& script) const {
  write(name, script);
  // The permissions are set after the write and replace all others with owner read, write and
  // execute.
  QFile(path() + name).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray slowEncoderScript(int lingerSeconds) {
  return "#!/usr/bin/env python3\n"
         "import sys, time\n"
         "args = sys.argv[1:]\n"
         "target = args[args.index('-o') + 1] if '-o' in args else args[-1]\n"
         "with open(target, 'wb') as out:\n"
         "    while chunk := sys.stdin.buffer.read(65536):\n"
         "        out.write(chunk[:16])\n"
         "        time.sleep(0.05)\n"
         "time.sleep(" + QByteArray::number(lingerSeconds) + ")\n";
}

bool ProgramFolder::exists(const QString& name) const { return QFileInfo::exists(path() + name); }

QByteArray crlfLines(const QStringList& lines) {
  QByteArray text;
  // Every line, the last included, ends in CR LF, so three lines give three terminators; an empty
  // list gives empty bytes.
  for (const QString& line : lines) text += line.toUtf8() + "\r\n";
  return text;
}

StartedForm::StartedForm(const ProgramFolder& folder)
    : form_(std::make_unique<TFormMyTavelo>(dialogs, folder.path())) {}

bool StartedForm::create(const QStringList& arguments) {
  // The result is kept so that the destructor closes only a window whose FormCreate succeeded.
  created = form_->FormCreate(arguments);
  return created;
}

StartedForm::~StartedForm() {
  if (created) form_->FormClose();
}
