// The program entry: one copy per user; a later copy hands its file or desktop action over and
// ends. Where the player keeps its files is decided here, once.
#include "app/form.h"
#include "app/qt_dialogs.h"
#include "app/window_commands.h"
#include "platform/data_folder.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"

#include <QApplication>
#include <QFileInfo>
#include <QSessionManager>

using namespace tavelo;

namespace {

// A relative path means the folder the user started the player from. Start-up changes the
// current folder, and a running copy has its own, so every path is made absolute first thing.
QStringList absoluteArguments(const QStringList& arguments) {
  QStringList absolute;
  for (const QString& argument : arguments) {
    const bool keptAsIs = argument.contains(QLatin1String("://")) || windowCommandKey(argument);
    absolute << (keptAsIs ? argument : QFileInfo(argument).absoluteFilePath());
  }
  return absolute;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication::setApplicationName(QStringLiteral("TFormMyTavelo"));
  QApplication app(argc, argv);
  const QStringList arguments = absoluteArguments(app.arguments().mid(1));

  SingleInstance instance(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  if (!instance.listen()) {
    if (!arguments.isEmpty()) instance.handOver(arguments.constFirst());
    return 0;
  }

  QtDialogs dialogs;
  const QString programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
  TFormMyTavelo form(dialogs, programDir);
  form.Data = chooseDataFolder(observeDataFolderFacts(programDir));
  QObject::connect(&instance, &SingleInstance::handedOver, &form, &TFormMyTavelo::HandOverReceived);
  // A restarting copy steps aside first: the new one would otherwise find it and end at once.
  form.StartNewCopy = [&instance](const QString& program, const QString& folder) {
    instance.release();
    return TFormMyTavelo::StartDetachedCopy(program, folder);
  };
  TerminationSignals termination;
  QObject::connect(&termination, &TerminationSignals::terminationRequested, &form, &TFormMyTavelo::SessionEnding);
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &form, &TFormMyTavelo::SessionEnding);
  // A desktop action with no copy running just starts the player.
  const bool command = !arguments.isEmpty() && windowCommandKey(arguments.constFirst());
  if (!form.FormCreate(command ? QStringList() : arguments)) return 1;
  form.show();
  return app.exec();
}
