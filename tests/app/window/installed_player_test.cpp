// The player as a user installs and keeps it: settings found beside a read-only program are taken
// over into the user's folder, the desktop entry's actions reach the running window, and a long
// run of track changes neither grows nor sticks.
#include "engine/engine.h"
#include "files_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <malloc.h>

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

// A memory figure of this process (each test runs in its own) from /proc: "VmHWM" the peak
// resident memory, "VmRSS" the present one; in kB.
long residentKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("%1:\\s+(\\d+) kB").arg(QLatin1String(field)))
                                            .match(QString::fromLatin1(status.readAll()));
  return match.hasMatch() ? match.captured(1).toLong() : -1;
}

// What the program holds from the allocator, all arenas and mapped blocks included; in kB. Unlike
// the resident figures it does not move with how the arenas happen to be laid out.
long heapInUseKb() {
  const struct mallinfo2 info = mallinfo2();
  return long((info.uordblks + info.hblkhd) / 1024);
}

// Lets the streams that were let go finish ending on their threads before memory is read.
void settle() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

using Soak = FilesWindow;

// Next on the last entry plays it again; the run goes back to the top there, not by Next.
// The resident figures swing by a few MB from run to run with whichever streams happen to overlap
// at one moment and how the allocator's arenas lie, with or without growth, so the leak check
// reads the settled heap in use and the resident figures are recorded beside it.
TEST_F(Soak, AThousandTrackChangesThroughNextLeaveMemoryFlatAndTheCaptionRight) {
  constexpr int kFiles = 25;
  constexpr int kChanges = 1000;
  for (int file = 1; file <= kFiles; ++file) tone(QStringLiteral("%1.wav").arg(file, 2, 10, QLatin1Char('0')), 0.5);
  open(music("01.wav"));
  long afterHundred = 0;
  long residentAfterHundred = 0;
  long peakAfterHundred = 0;
  for (int change = 1; change <= kChanges; ++change) {
    if (form->filesMode().currentTrack() == kFiles - 1) {
      form->ListBox1->setCurrentRow(0);
      form->ListBox1DblClick();
    }
    form->ButtonNext->click();
    if (change == 100) {
      settle();
      afterHundred = heapInUseKb();
      residentAfterHundred = residentKb("VmRSS");
      peakAfterHundred = residentKb("VmHWM");
    }
  }
  settle();
  const long afterThousand = heapInUseKb();
  RecordProperty("heap_kb_after_100", static_cast<int>(afterHundred));
  RecordProperty("heap_kb_after_1000", static_cast<int>(afterThousand));
  RecordProperty("resident_kb_after_100", static_cast<int>(residentAfterHundred));
  RecordProperty("resident_kb_after_1000", static_cast<int>(residentKb("VmRSS")));
  RecordProperty("peak_kb_after_100", static_cast<int>(peakAfterHundred));
  RecordProperty("peak_kb_after_1000", static_cast<int>(residentKb("VmHWM")));
  EXPECT_LE(afterThousand - afterHundred, 2048) << "kB after 100: " << afterHundred << ", after 1000: "
                                                << afterThousand;
  const int track = form->filesMode().currentTrack();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Play %1.wav").arg(track + 1, 2, 10, QLatin1Char('0')));
  EXPECT_EQ(form->ListBox1->currentRow(), track);
  EXPECT_FALSE(form->Stopped);
  EXPECT_TRUE(streamActive());
}

}  // namespace
