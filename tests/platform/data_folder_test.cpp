// Where the player keeps its files: the choice on described facts, then on real folders.
#include "platform/data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavelo;

namespace {

// The trailing slash matters: expected paths are built by plain concatenation, as in kProgram +
// "Plug-ins".
const QString kProgram = QStringLiteral("/opt/tavelo/bin/");

// exists answers from the given set alone, which the lambda copies, so no case touches the disk;
// the config, music and home folders are fixed absolute paths that a case may override.
DataFolderFacts factsWith(bool writable, const QSet<QString>& existing) {
  DataFolderFacts facts;
  facts.programDir = kProgram;
  facts.programDirWritable = writable;
  facts.xdgConfigHome = QStringLiteral("/home/ann/.cfg");
  facts.xdgMusicDir = QStringLiteral("/home/ann/Songs");
  facts.home = QStringLiteral("/home/ann");
  facts.exists = [existing](const QString& path) { return existing.contains(path); };
  return facts;
}

// cleanPath turns the program folder plus the relative installedPluginFolder into a single
// normalised path for the existing sets and the expectations below.
const QString kInstalledPlugins = QDir::cleanPath(kProgram + installedPluginFolder());

// The folder is portable only when the program folder is writable and Plug-ins lies beside it. An
// empty or relative XDG value falls back to .config and Music under home. A read-only program's
// own Settings.ini is used until the user's copy exists.
TEST(DataFolder, ChoiceByProgramFolderAndEnvironment) {
  const struct {
    const char* name;
    bool writable;
    QSet<QString> existing;
    const char* configHome;
    const char* musicDir;
    const char* dir;
    const char* settingsFile;
    const char* recordRoot;
  } cases[] = {
      {"a writable portable folder keeps everything beside the executable", true, {kProgram + "Plug-ins"},
       "/home/ann/.cfg", "/home/ann/Songs", "/opt/tavelo/bin/", "/opt/tavelo/bin/Settings.ini",
       "/opt/tavelo/bin/Record"},
      {"a folder it cannot write sends everything to the XDG folder", false, {kProgram + "Plug-ins"},
       "/home/ann/.cfg", "/home/ann/Songs", "/home/ann/.cfg/tavelo/", "/home/ann/.cfg/tavelo/Settings.ini",
       "/home/ann/Songs/Tavelo"},
      {"a writable installed tree (plug-ins in the library folder) is not portable", true, {kInstalledPlugins},
       "/home/ann/.cfg", "/home/ann/Songs", "/home/ann/.cfg/tavelo/", "/home/ann/.cfg/tavelo/Settings.ini",
       "/home/ann/Songs/Tavelo"},
      {"without XDG_CONFIG_HOME the default is under the home folder", false, {}, "", "",
       "/home/ann/.config/tavelo/", "/home/ann/.config/tavelo/Settings.ini", "/home/ann/Music/Tavelo"},
      {"a relative XDG_CONFIG_HOME or music folder is ignored", false, {}, "cfg", "Songs",
       "/home/ann/.config/tavelo/", "/home/ann/.config/tavelo/Settings.ini", "/home/ann/Music/Tavelo"},
      {"settings beside a read-only program are read until the user's own exist", false,
       {kProgram + "Settings.ini"}, "/home/ann/.cfg", "/home/ann/Songs", "/home/ann/.cfg/tavelo/",
       "/opt/tavelo/bin/Settings.ini", "/home/ann/Songs/Tavelo"},
      {"the user's own settings win over those beside the program", false,
       {kProgram + "Settings.ini", "/home/ann/.cfg/tavelo/Settings.ini"}, "/home/ann/.cfg", "/home/ann/Songs",
       "/home/ann/.cfg/tavelo/", "/home/ann/.cfg/tavelo/Settings.ini", "/home/ann/Songs/Tavelo"},
  };
  // Assigned after factsWith so that a case's empty and relative strings reach chooseDataFolder
  // unchanged.
  for (const auto& c : cases) {
    DataFolderFacts facts = factsWith(c.writable, c.existing);
    facts.xdgConfigHome = QString::fromUtf8(c.configHome);
    facts.xdgMusicDir = QString::fromUtf8(c.musicDir);
    const DataFolder folder = chooseDataFolder(facts);
    EXPECT_EQ(folder.dir, c.dir) << c.name;
    EXPECT_EQ(folder.settingsFile, c.settingsFile) << c.name;
    EXPECT_EQ(folder.recordRoot, c.recordRoot) << c.name;
    // portable is checked against dir rather than a separate column, so the two cannot disagree.
    EXPECT_EQ(folder.portable, folder.dir == kProgram) << c.name;
  }
}

// The folder beside the executable wins over the installed one; with neither present, the
// beside-the-executable path is still returned.
TEST(DataFolder, PluginFolderBesideTheExecutableElseTheInstalledOne) {
  const struct {
    const char* name;
    QSet<QString> existing;
    QString expected;
  } cases[] = {
      {"portable", {kProgram + "Plug-ins", kInstalledPlugins}, kProgram + "Plug-ins"},
      {"installed", {kInstalledPlugins}, kInstalledPlugins},
      {"neither: the portable place, where a missing folder loads nothing", {}, kProgram + "Plug-ins"},
  };
  for (const auto& c : cases) {
    const QSet<QString> existing = c.existing;
    EXPECT_EQ(pluginFolder(kProgram, [&](const QString& path) { return existing.contains(path); }), c.expected)
        << c.name;
  }
}

// A prefix laid out as the install writes it, on disk, with this process's environment.
class InstalledTree : public ::testing::Test {
 protected:
  // Lays out bin and the installed plug-in folder under a temporary root, and points
  // XDG_CONFIG_HOME at a second temporary folder; TearDown writes the saved value back.
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(root_.path() + "/bin"));
    ASSERT_TRUE(QDir().mkpath(QDir::cleanPath(program() + installedPluginFolder())));
    saved_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", saved_); }
  // Ends in a slash like kProgram, so the expected dir compares equal to it exactly.
  QString program() const { return root_.path() + "/bin/"; }

  QTemporaryDir root_, config_;
  QByteArray saved_;
};

// On real folders with no Plug-ins beside the program, the data goes under the XDG folder and
// plug-ins come from lib/tavelo/Plug-ins. The help file falls back to the program folder until
// share/doc/tavelo/Help.pdf exists.
TEST_F(InstalledTree, KeepsTheUsersFilesInTheXdgFolderAndFindsItsPlugins) {
  const DataFolder folder = chooseDataFolder(observeDataFolderFacts(program()));
  EXPECT_EQ(folder.dir, config_.path() + "/tavelo/");
  EXPECT_FALSE(folder.portable);
  EXPECT_EQ(pluginFolder(program()), QDir::cleanPath(root_.path() + "/lib/tavelo/Plug-ins"));
  EXPECT_EQ(helpFile(program()), program() + "Help.pdf") << "no help file anywhere: the portable place";
  QFile help(QDir::cleanPath(program() + installedHelpFile()));
  // An empty file is enough to change the answer below.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(help).path()) && help.open(QIODevice::WriteOnly));
  help.close();
  EXPECT_EQ(helpFile(program()), QDir::cleanPath(root_.path() + "/share/doc/tavelo/Help.pdf"));
}

// Plug-ins beside the executable make the tree portable even though the installed plug-in folder
// also exists.
TEST_F(InstalledTree, PluginsBesideTheExecutableMakeItPortableAgain) {
  ASSERT_TRUE(QDir().mkpath(program() + "Plug-ins"));
  const DataFolder folder = chooseDataFolder(observeDataFolderFacts(program()));
  EXPECT_EQ(folder.dir, program());
  EXPECT_TRUE(folder.portable);
}

}  // namespace
