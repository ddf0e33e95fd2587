// A fresh program folder for one test and a window started on it.
#pragma once

#include "app/form.h"
#include "recording_dialogs.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

using namespace tavelo;

class ProgramFolder {
 public:
  ProgramFolder();
  QString path() const { return dir_.path() + QLatin1Char('/'); }
  void write(const QString& name, const QByteArray& data) const;
  QByteArray read(const QString& name) const;
  bool exists(const QString& name) const;
  // A program of the folder (an encoder stand-in found before the system's): the script, executable.
  void writeProgram(const QString& name, const QByteArray& script) const;

 private:
  QTemporaryDir dir_;
};

// An encoder stand-in for the tests of the window around a run: it takes its input at a crawl
// (64 kB every 50 ms) and writes a little of it to its output (after "-o", else its last word), so a
// run lasts long on any machine; once its input has ended it lingers that long before it exits.
QByteArray slowEncoderScript(int lingerSeconds = 0);

// Lines joined with CR LF, each line ended.
QByteArray crlfLines(const QStringList& lines);

// The window on a program folder; closes it (once) when the test ends so the engine is free again.
class StartedForm {
 public:
  explicit StartedForm(const ProgramFolder& folder);
  ~StartedForm();
  bool create(const QStringList& arguments = {});
  TFormMyTavelo& operator*() { return *form_; }
  TFormMyTavelo* operator->() { return form_.get(); }
  RecordingDialogs dialogs;
  bool created = false;

 private:
  std::unique_ptr<TFormMyTavelo> form_;
};
