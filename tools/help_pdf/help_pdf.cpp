// Typesets the user guide (Markdown) as the program folder's help file.
// Usage: help_pdf <guide.md> <Help.pdf>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <cstdio>

namespace {

int fail(const QString& message) {
  std::fprintf(stderr, "help_pdf: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Only fonts are needed, never a display: the build may run without one.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) return fail(QStringLiteral("usage: help_pdf <guide.md> <Help.pdf>"));

  QFile guide(QString::fromLocal8Bit(argv[1]));
  if (!guide.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read ") + guide.fileName());
  QTextDocument document;
  document.setMarkdown(QString::fromUtf8(guide.readAll()));

  // Written aside and renamed, so an interrupted build never leaves half a file behind.
  QSaveFile pdf(QString::fromLocal8Bit(argv[2]));
  if (!pdf.open(QIODevice::WriteOnly)) return fail(QStringLiteral("cannot write ") + pdf.fileName());
  {
    QPdfWriter writer(&pdf);
    writer.setTitle(QStringLiteral("Tavelo Help"));
    writer.setCreator(QStringLiteral("Tavelo"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                     QPageLayout::Millimeter));
    document.print(&writer);
  }
  if (!pdf.commit()) return fail(QStringLiteral("cannot write ") + pdf.fileName());
  return 0;
}
