// Where the player keeps what it writes, decided once at start-up. A writable program folder that
// is not an installed tree keeps everything beside the executable (the portable layout); an
// installed player keeps the user's files under the XDG configuration folder instead.
#pragma once

#include <QString>
#include <functional>

namespace tavelo {

struct DataFolderFacts {
  QString programDir;               // the executable's folder, ending with '/'
  bool programDirWritable = false;  // this user may create files there
  QString xdgConfigHome;            // $XDG_CONFIG_HOME as set, possibly empty
  QString xdgMusicDir;              // the user's music folder as the desktop names it, possibly empty
  QString home;                     // $HOME
  std::function<bool(const QString&)> exists;  // whether a file or folder exists
};

struct DataFolder {
  QString dir;           // "Settings.ini", "RLists", "IRRCcomm.ini"; ends with '/'
  QString settingsFile;  // the "Settings.ini" start-up reads (closing always writes dir's)
  QString recordRoot;    // where recordings go unless the user chose a folder
  bool portable = true;  // dir is the program folder
};

// The plug-in folder and the help file of an installed tree, relative to the executable's folder.
QString installedPluginFolder();
QString installedHelpFile();

// Beside the executable when it has one (the portable layout), else the installed tree's.
// programDir ends with '/'; the result does not.
QString pluginFolder(const QString& programDir, const std::function<bool(const QString&)>& exists);
QString pluginFolder(const QString& programDir);

// "Help.pdf" beside the executable when it is there, else the installed tree's.
QString helpFile(const QString& programDir);

// Everything beside the executable.
DataFolder portableDataFolder(const QString& programDir);

// The choice itself; touches the disk only through facts.exists.
DataFolder chooseDataFolder(const DataFolderFacts& facts);

// The facts of this process: its environment, its program folder and the files on disk.
DataFolderFacts observeDataFolderFacts(const QString& programDir);

}  // namespace tavelo
