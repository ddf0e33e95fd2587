// The help file: typeset from the user guide at build time, opened by F1 whatever has the focus.
#include "files_fixture.h"
#include "url_recorder.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Both the PDF content test and the F1 tests take the help file from this path, which is set at
// build time through TAVELO_HELP_PDF.
QString builtHelpFile() { return QStringLiteral(TAVELO_HELP_PDF); }

// The guide's headings, without their Markdown marks.
QStringList guideHeadings() {
  QFile guide(QStringLiteral(TAVELO_USER_GUIDE));
  // This uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions that
  // return void. If the guide can't be opened, the list comes back empty and the size check in the
  // test fails.
  EXPECT_TRUE(guide.open(QIODevice::ReadOnly));
  QStringList headings;
  // A line such as "## Recording radio" yields "Recording radio". Any number of leading '#'
  // characters is accepted, and at least one whitespace character must follow them.
  const QRegularExpression heading(QStringLiteral("^#+\\s+(.*)$"));
  for (const QString& line : QString::fromUtf8(guide.readAll()).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch match = heading.match(line);
    // trimmed() drops surrounding whitespace, so trailing blanks or a carriage return left by the
    // '\n' split do not spoil the later search.
    if (match.hasMatch()) headings << match.captured(1).trimmed();
  }
  return headings;
}

TEST(HelpFile, StartsAsAPdfAndHoldsEveryHeadingOfTheGuide) {
  QFile pdf(builtHelpFile());
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // "%PDF" is the header every PDF file starts with, so this rejects a build output that is only
  // named .pdf.
  EXPECT_TRUE(pdf.read(4) == "%PDF");
  QProcess pdftotext;
  // The "-" output argument makes pdftotext write the extracted text to standard output, which is
  // read below.
  pdftotext.start(QStringLiteral("pdftotext"), {builtHelpFile(), QStringLiteral("-")});
  // waitForFinished also returns false when the program could not be started, so a machine without
  // pdftotext fails here and not later.
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
  const QStringList headings = guideHeadings();
  // Requiring at least eight headings keeps a misread or nearly empty guide from passing the loop
  // below with nothing to check.
  ASSERT_GE(headings.size(), 8);
  for (const QString& heading : headings) EXPECT_TRUE(text.contains(heading)) << heading.toStdString();
}

class HelpKey : public FilesWindow {
 protected:
  void pressF1() {
    // The key goes to whatever holds the focus. When nothing does, as in
    // AMissingHelpFileIsNamedInAMessage, it goes to the form itself.
    QWidget* target = form->focusWidget() ? form->focusWidget() : &*form;
    QTest::keyClick(target, Qt::Key_F1);
  }
  QString helpPath() const { return program_.path() + QStringLiteral("Help.pdf"); }
  // This collects, in files.opened, the URLs with the file scheme that the form asks to open.
  UrlRecorder files{QStringLiteral("file")};
};

TEST_F(HelpKey, F1OpensTheProgramFoldersHelpFileWhateverHasTheFocus) {
  // The help file is copied into the program folder only here. In
  // AMissingHelpFileIsNamedInAMessage it is left absent.
  ASSERT_TRUE(QFile::copy(builtHelpFile(), helpPath()));
  form->show();
  const struct {
    const char* focus;  // object name of the focused control
  } cases[] = {{"ListBox1"}, {"Eurl"}, {"ERecDir"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    // The list is cleared for each case, so each case must open the file exactly once.
    files.opened.clear();
    QWidget* control = form->findChild<QWidget*>(QString::fromLatin1(c.focus));
    ASSERT_NE(control, nullptr);
    // Every hidden ancestor up to the form is shown first, because Qt gives no focus to a widget
    // that is not visible. The check below depends on this.
    for (QWidget* shown = control; shown != &*form; shown = shown->parentWidget()) shown->show();
    control->setFocus();
    ASSERT_EQ(form->focusWidget(), control);
    pressF1();
    EXPECT_EQ(files.opened, QList<QUrl>{QUrl::fromLocalFile(helpPath())});
    EXPECT_TRUE(form.dialogs.messages.isEmpty());
  }
}

TEST_F(HelpKey, AMissingHelpFileIsNamedInAMessage) {
  pressF1();
  EXPECT_TRUE(files.opened.isEmpty());
  EXPECT_EQ(form.dialogs.messages, QStringList{QStringLiteral("Can't open ") + helpPath()});
  // The list is cleared so that the next check counts only the message from the tray path.
  form.dialogs.messages.clear();
  form->OpenHelp();  // the tray menu's "Help"
  EXPECT_EQ(form.dialogs.messages, QStringList{QStringLiteral("Can't open ") + helpPath()});
}

}  // namespace
