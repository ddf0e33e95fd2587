#include "platform/data_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>
#include <unistd.h>

namespace tavelo {

namespace {

const QString kSettingsFile = QStringLiteral("Settings.ini");
const QString kPortablePluginFolder = QStringLiteral("Plug-ins");

// An XDG variable that is not an absolute path is to be ignored.
QString absoluteOrEmpty(const QString& path) { return path.startsWith(QLatin1Char('/')) ? path : QString(); }

QString configFolder(const DataFolderFacts& facts) {
  const QString configHome = absoluteOrEmpty(facts.xdgConfigHome);
  return (configHome.isEmpty() ? facts.home + QStringLiteral("/.config") : configHome) + QStringLiteral("/tavelo/");
}

QString musicFolder(const DataFolderFacts& facts) {
  const QString music = absoluteOrEmpty(facts.xdgMusicDir);
  return (music.isEmpty() ? facts.home + QStringLiteral("/Music") : music) + QStringLiteral("/Tavelo");
}

// The portable place unless only the installed tree's exists.
QString besideOrInstalled(const QString& beside, const QString& installed,
                          const std::function<bool(const QString&)>& exists) {
  const QString clean = QFileInfo(installed).absoluteFilePath();
  return !exists(beside) && exists(clean) ? clean : beside;
}

bool exists(const QString& path) { return QFileInfo::exists(path); }

bool isInstalledTree(const DataFolderFacts& facts) {
  return pluginFolder(facts.programDir, facts.exists) != facts.programDir + kPortablePluginFolder;
}

}  // namespace

QString installedPluginFolder() { return QStringLiteral(TAVELO_INSTALLED_PLUGIN_FOLDER); }
QString installedHelpFile() { return QStringLiteral(TAVELO_INSTALLED_HELP_FILE); }

QString pluginFolder(const QString& programDir, const std::function<bool(const QString&)>& exists) {
  return besideOrInstalled(programDir + kPortablePluginFolder, programDir + installedPluginFolder(), exists);
}

QString pluginFolder(const QString& programDir) { return pluginFolder(programDir, exists); }

QString helpFile(const QString& programDir) {
  return besideOrInstalled(programDir + QStringLiteral("Help.pdf"), programDir + installedHelpFile(), exists);
}

DataFolder portableDataFolder(const QString& programDir) {
  return {programDir, programDir + kSettingsFile, programDir + QStringLiteral("Record"), true};
}

DataFolder chooseDataFolder(const DataFolderFacts& facts) {
  if (facts.programDirWritable && !isInstalledTree(facts)) return portableDataFolder(facts.programDir);
  const QString dir = configFolder(facts);
  // Settings kept beside an older portable copy of the installed program are taken over once;
  // closing writes them to the user's folder from then on.
  const bool takeOver = !facts.exists(dir + kSettingsFile) && facts.exists(facts.programDir + kSettingsFile);
  return {dir, (takeOver ? facts.programDir : dir) + kSettingsFile, musicFolder(facts), false};
}

DataFolderFacts observeDataFolderFacts(const QString& programDir) {
  DataFolderFacts facts;
  facts.programDir = programDir;
  facts.programDirWritable = access(QFile::encodeName(programDir).constData(), W_OK) == 0;
  facts.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  facts.xdgMusicDir = qEnvironmentVariable("XDG_MUSIC_DIR");
  if (facts.xdgMusicDir.isEmpty()) {
    // Reads the desktop's user-dirs.dirs; a folder it falls back to is the home folder's Music.
    facts.xdgMusicDir = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  }
  facts.home = qEnvironmentVariable("HOME");
  facts.exists = exists;
  return facts;
}

}  // namespace tavelo
