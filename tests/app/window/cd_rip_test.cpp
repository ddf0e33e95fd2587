// Ripping the Audio CD mode's tracks on CD images as drives: files that hold the tracks byte for
// byte, the items' markers, a rerun that replaces the files, a cut image whose lost sectors are
// counted as errors, and what is refused while a rip runs.
#include "audio_files.h"
#include "cd_disc_fixture.h"
#include "recording/file_tags.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using tavelo::test::CdImageSpec;

// Values put into Stored.ripFormat to choose FLAC or WAVE output.
constexpr int kFlac = 3;
constexpr int kWave = 6;

const QStringList kItems{QStringLiteral("First Song (0:04)"), QString::fromUtf8("Zweites Lied é (0:03)"),
                         QStringLiteral("Track 03 (0:02)")};
// The file names of the items, with ':' turned into '_'; "First Song (0:04)" becomes "First Song
// (0_04)".
const QStringList kFileStems{QStringLiteral("First Song (0_04)"), QString::fromUtf8("Zweites Lied é (0_03)"),
                             QStringLiteral("Track 03 (0_02)")};

// A missing marker is read as empty, so an item beyond the markers list is left unchanged.
QStringList marked(const QStringList& items, const QStringList& markers) {
  QStringList texts;
  for (int i = 0; i < items.size(); ++i) texts << items[i] + markers.value(i);
  return texts;
}

// The samples of a ripped file: a WAVE as it is, a FLAC decoded by flac itself.
std::vector<std::int16_t> samplesOf(const QString& path) {
  // On a failed decode the result is empty, which never equals a track's tone.
  if (!path.endsWith(QLatin1String(".flac"))) return tavelo::test::readWav(path.toStdString()).samples;
  tavelo::test::TempDir scratch;
  const std::string wav = scratch.file("d.wav");
  if (!tavelo::test::run("flac -d -s -f -o '" + wav + "' '" + path.toStdString() + "'")) return {};
  return tavelo::test::readWav(wav).samples;
}

class CdRip : public CdDisc {
 protected:
  QString rips() const { return folder.path() + QStringLiteral("Rips"); }
  QString ripped(int track, const QString& extension) const {
    return rips() + QLatin1Char('/') + kFileStems.value(track) + extension;
  }
  // Clicks the record button to rip into "Rips".
  void startRipping(int format, bool all) {
    window().Stored.ripRoot = rips();
    window().Stored.ripFormat = format;
    window().chb_decodeAll->setChecked(all);
    window().sb_decode->click();
  }
  // Rips and waits for the run to end.
  void rip(int format, bool all) {
    startRipping(format, all);
    EXPECT_FALSE(window().sb_decode->isEnabled());
    // The record button stays disabled while the rip runs; it is enabled again when the rip ends,
    // or the 60 s wait fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().sb_decode->isEnabled(); }, 60000)) << "the rip hangs";
    EXPECT_TRUE(window().LabelOp->isHidden());
    // The "all tracks" box is expected unchecked once the run ends.
    EXPECT_FALSE(window().chb_decodeAll->isChecked());
    EXPECT_FALSE(window().cdMode().ripRunning());
  }
};

// Two passes per format; before the second, the first file is cut to 100 bytes to prove that the
// rerun writes it whole.
TEST_F(CdRip, AllTracksRippedToFlacAndWaveHoldTheTracksByteForByteAndARerunReplacesThem) {
  ASSERT_NO_FATAL_FAILURE(startOnThreeSongs());
  const CdImageSpec disc = tavelo::test::threeSongDisc();
  for (const int format : {kFlac, kWave}) {
    const QString extension = format == kFlac ? QStringLiteral(".flac") : QStringLiteral(".wav");
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(extension.toStdString() + " pass " + std::to_string(pass));
      if (pass == 1) QFile(ripped(0, extension)).resize(100);  // the rerun must put the whole track back
      // Row 2 is selected before the rip, yet the run ends on row 0.
      window().ListBox1->setCurrentRow(2);
      ASSERT_NO_FATAL_FAILURE(rip(format, true));
      EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join('|').toStdString();
      EXPECT_EQ(items(), marked(kItems, {"  --->  OK", "  --->  OK", "  --->  OK"}));
      EXPECT_EQ(window().ListBox1->currentRow(), 0);
      for (int track = 0; track < 3; ++track)
        EXPECT_TRUE(samplesOf(ripped(track, extension)) == tavelo::test::tonePcm(disc.tracks[std::size_t(track)]))
            << "track " << track + 1;
    }
  }
  // Three tracks in two formats gives six files; the reruns add none.
  EXPECT_EQ(QDir(rips()).entryList(QDir::Files).size(), 6) << "a rerun replaces, it adds nothing";
}

TEST_F(CdRip, RippedTracksAreTaggedFromTheDiscsCdText) {
  ASSERT_NO_FATAL_FAILURE(startOnThreeSongs());
  ASSERT_NO_FATAL_FAILURE(rip(kFlac, true));
  // The third track has no CD-Text title, so its tag title is expected empty, while the album
  // comes from the disc.
  const FileTags expected[] = {{QStringLiteral("First Song"), {}, QStringLiteral("Test Tones"), 1},
                               {QString::fromUtf8("Zweites Lied é"), {}, QStringLiteral("Test Tones"), 2},
                               {{}, {}, QStringLiteral("Test Tones"), 3}};
  for (int track = 0; track < 3; ++track) {
    const FileTags tags = readFileTags(ripped(track, QStringLiteral(".flac")));
    EXPECT_EQ(tags.title, expected[track].title) << "track " << track + 1;
    EXPECT_EQ(tags.album, expected[track].album) << "track " << track + 1;
    EXPECT_EQ(tags.track, expected[track].track);
  }
}

// Only the selected row 1 is ripped and marked; starting playback clears the markers again.
TEST_F(CdRip, TheSelectedTrackAloneIsRippedAndPlayRemovesTheMarkers) {
  ASSERT_NO_FATAL_FAILURE(startOnThreeSongs());
  window().ListBox1->setCurrentRow(1);
  ASSERT_NO_FATAL_FAILURE(rip(kWave, false));
  EXPECT_EQ(items(), marked(kItems, {"", "  --->  OK", ""}));
  EXPECT_EQ(window().ListBox1->currentRow(), 1);
  EXPECT_TRUE(samplesOf(ripped(1, ".wav")) == tavelo::test::tonePcm(tavelo::test::threeSongDisc().tracks[1]));
  EXPECT_FALSE(QFile::exists(ripped(0, ".wav")) || QFile::exists(ripped(2, ".wav")));
  window().ButtonPlayClick();
  EXPECT_EQ(items(), kItems);
  window().ButtonStopClick();
}

TEST_F(CdRip, ACutImageMarksItsTracksWithTheLostSectorsAndEnds) {
  QDir().mkpath(images());
  CdImageSpec spec = tavelo::test::threeSongDisc();
  // At 2352 bytes per raw sector, the image holds the first track's 300 sectors and 100 sectors of
  // the second track.
  spec.binBytes = std::int64_t(300 + 100) * 2352;  // the second track's first 100 of 225 sectors
  tavelo::test::writeTocImage(imagesFolder(), "cut", spec);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(useDrive(QStringLiteral("cut.toc")));
  tick();
  ASSERT_EQ(items(), kItems);
  ASSERT_NO_FATAL_FAILURE(rip(kWave, true));
  // The second track loses 225-100 = 125 sectors, and the third loses all 150 of its sectors.
  EXPECT_EQ(items(), marked(kItems, {"  --->  OK", "  --->  125 Errors", "  --->  150 Errors"}));
  EXPECT_EQ(window().ListBox1->currentRow(), 0);
  // The lost sectors are silence: each file still has its track's full length.
  EXPECT_EQ(samplesOf(ripped(1, ".wav")).size(), tavelo::test::tonePcm(spec.tracks[1]).size());
  EXPECT_TRUE(samplesOf(ripped(0, ".wav")) == tavelo::test::tonePcm(spec.tracks[0]));
}

// A playing disc refuses a rip with a message. During a rip, play, next and the mode switch each
// produce one refusal, no disc stream opens, and the rip still ends with all three tracks done.
TEST_F(CdRip, WhileARipRunsPlayAndTheModeSwitchAreRefusedAndAPlayingDiscIsNotRipped) {
  ASSERT_NO_FATAL_FAILURE(startOnThreeSongs());
  window().ButtonPlayClick();
  startRipping(kWave, false);
  EXPECT_TRUE(dialogs().messages.value(0).startsWith("First Stop Playing!\n")) << dialogs().messages.join('|').toStdString();
  EXPECT_TRUE(window().sb_decode->isEnabled());
  EXPECT_FALSE(window().cdMode().ripRunning());
  window().ButtonStopClick();
  dialogs().messages.clear();

  startRipping(kWave, true);
  ASSERT_TRUE(window().cdMode().ripRunning());
  window().ButtonPlayClick();
  window().ButtonNextClick();
  window().ButtonCdHdClick(window().Image1);
  ASSERT_EQ(dialogs().messages.size(), 3) << dialogs().messages.join('|').toStdString();
  EXPECT_TRUE(dialogs().messages[0].startsWith("First Stop Recording!\n"));
  EXPECT_TRUE(dialogs().messages[1].startsWith("First Stop Recording!\n"));
  EXPECT_EQ(dialogs().messages[2], "Record in Process! Stop Record and try again.");
  EXPECT_EQ(window().CurrentMode, int(PlayMode::AudioCd));
  // No stream is opened on the drive while the rip holds it.
  EXPECT_FALSE(window().cdMode().cdStream(int(drive())));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().sb_decode->isEnabled(); }, 60000));
  EXPECT_EQ(items(), marked(kItems, {"  --->  OK", "  --->  OK", "  --->  OK"}));
}

// The data track yields one message and no file; only the three sound tracks are marked.
TEST_F(CdRip, ADataTrackIsReportedAndTheSoundTracksAreStillRipped) {
  ASSERT_NO_FATAL_FAILURE(startOnDataDisc());
  ASSERT_EQ(items().size(), 4);
  ASSERT_NO_FATAL_FAILURE(rip(kWave, true));
  EXPECT_EQ(dialogs().messages, QStringList{"Couldn't read track 4 of the disc"});
  EXPECT_EQ(items(), marked(kItems + QStringList{"Track 04 (data)"}, {"  --->  OK", "  --->  OK", "  --->  OK"}));
  EXPECT_FALSE(QFile::exists(rips() + "/Track 04 (data).wav"));
}

TEST_F(CdRip, CancelOperationEndsTheRipKeepingTheFinishedTracks) {
  ASSERT_NO_FATAL_FAILURE(startOnThreeSongs());
  startRipping(kFlac, true);
  // Cancelled right after the start, before the run can have finished every track.
  window().PUM1->findChild<QAction*>("CancelOperation")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().sb_decode->isEnabled(); }, 60000));
  EXPECT_TRUE(QDir(rips()).entryList({"*.part"}).isEmpty());
  for (int track = 0; track < 3; ++track)
    EXPECT_EQ(items()[track].endsWith("  --->  OK"), QFile::exists(ripped(track, ".flac"))) << "track " << track + 1;
  EXPECT_FALSE(items()[2].endsWith("  --->  OK")) << "the run went on after the cancel";
}

TEST_F(CdRip, ClosingDuringARipAsksFirstNoKeepsItGoingAndYesLeavesNoWorkFile) {
  ASSERT_NO_FATAL_FAILURE(startOnThreeSongs());
  // Replaces the encoder with a slow script so the rip is still running while the test tries to
  // close.
  folder.writeProgram(QStringLiteral("flac"), slowEncoderScript());  // the rip lasts while the test looks
  startRipping(kFlac, true);
  ASSERT_TRUE(window().cdMode().ripRunning());
  dialogs().answers.enqueue(false);
  // The first answer, No, makes close return false and keeps the rip running.
  EXPECT_FALSE(window().close());
  EXPECT_EQ(dialogs().questions,
            QStringList{"Ripping the CD is not finished yet.\nStop it and close Tavelo? The track being ripped "
                        "is discarded; the tracks already ripped are kept."});
  EXPECT_TRUE(window().cdMode().ripRunning()) << "No keeps the rip going";
  dialogs().answers.enqueue(true);
  // The second answer, Yes, closes the window and leaves no ".part" work file behind.
  EXPECT_TRUE(window().close());
  EXPECT_TRUE(window().Closing);
  EXPECT_TRUE(QDir(rips()).entryList({"*.part"}).isEmpty());
}

}  // namespace
