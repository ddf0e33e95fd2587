// The player as a user installs and keeps it: settings found beside a read-only program are taken
// over into the user's folder, the desktop entry's actions reach the running window, and a long
// run of track changes neither grows nor sticks.
#include "engine/engine.h"
#include "files_fixture.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>

using namespace tavelo;

namespace {

// A read-only program folder, as an installed one is: facts say so whoever runs the test.
DataFolder installedDataFolder(const ProgramFolder& program, const QString& configHome) {
  DataFolderFacts facts = observeDataFolderFacts(program.path());
  facts.programDirWritable = false;
  facts.xdgConfigHome = configHome;
  return chooseDataFolder(facts);
}

TEST(InstalledPlayer, SettingsBesideAReadOnlyProgramAreReadAndSavedToTheUsersFolder) {
  ProgramFolder program;
  QTemporaryDir config;
  program.write("Settings.ini", crlfLines({"", "33"}));
  const QString userDir = config.path() + "/tavelo/";
  {
    StartedForm form(program);
    form->Data = installedDataFolder(program, config.path());
    ASSERT_TRUE(form.create());
    EXPECT_EQ(form->TrackBar1->value(), 33);
    EXPECT_EQ(form->RadioListPath, userDir + "RLists/Tavelo.rls");
    EXPECT_EQ(form->Stored.recordRoot.section('/', -1), "Tavelo");
    form->TrackBar1->setValue(40);
  }
  EXPECT_EQ(program.read("Settings.ini"), crlfLines({"", "33"})) << "the program folder is left as it was";
  EXPECT_FALSE(program.exists("RLists"));
  QFile saved(userDir + "Settings.ini");
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll().split('\n').value(1), "40\r");

  StartedForm again(program);
  again->Data = installedDataFolder(program, config.path());
  ASSERT_TRUE(again.create());
  EXPECT_EQ(again->TrackBar1->value(), 40) << "from now on the user's own settings are read";
}

using DesktopActions = FilesWindow;

TEST_F(DesktopActions, PlayPauseAndNextActOnTheRunningWindow) {
  tone("1.wav", 5);
  tone("2.wav", 5);
  open(music("1.wav"));
  const struct {
    const char* handedOver;
    const char* caption;
  } steps[] = {
      {"--next", "Play 2.wav"},
      {"--play-pause", "Pause 2.wav"},
      {"--play-pause", "Play 2.wav"},
  };
  for (const auto& step : steps) {
    form->HandOverReceived(QString::fromUtf8(step.handedOver));
    EXPECT_EQ(form->windowTitle(), step.caption) << step.handedOver;
  }
  EXPECT_EQ(items(), (QStringList{"1.wav", "2.wav"})) << "an action is not taken for a file";
}

// The peak resident memory of this process (each test runs in its own), in kB.
long peakResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
  return match.hasMatch() ? match.captured(1).toLong() : -1;
}

using Soak = FilesWindow;

// Next on the last entry plays it again; the run goes back to the top there, not by Next.
TEST_F(Soak, AThousandTrackChangesThroughNextLeaveMemoryFlatAndTheCaptionRight) {
  constexpr int kFiles = 25;
  constexpr int kChanges = 1000;
  for (int file = 1; file <= kFiles; ++file) tone(QStringLiteral("%1.wav").arg(file, 2, 10, QLatin1Char('0')), 0.5);
  open(music("01.wav"));
  long afterHundred = 0;
  for (int change = 1; change <= kChanges; ++change) {
    if (form->filesMode().currentTrack() == kFiles - 1) {
      form->ListBox1->setCurrentRow(0);
      form->ListBox1DblClick();
    }
    form->ButtonNext->click();
    if (change == 100) afterHundred = peakResidentKb();
  }
  const long afterThousand = peakResidentKb();
  RecordProperty("peak_kb_after_100", static_cast<int>(afterHundred));
  RecordProperty("peak_kb_after_1000", static_cast<int>(afterThousand));
  ASSERT_GT(afterHundred, 0);
  EXPECT_LE(afterThousand - afterHundred, 2048) << "peak kB after 100: " << afterHundred << ", after 1000: "
                                                << afterThousand;
  const int track = form->filesMode().currentTrack();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Play %1.wav").arg(track + 1, 2, 10, QLatin1Char('0')));
  EXPECT_EQ(form->ListBox1->currentRow(), track);
  EXPECT_FALSE(form->Stopped);
  EXPECT_TRUE(streamActive());
}

}  // namespace
