// Converting the Audio Files list on a real window: a CUE sheet's tracks whose files hold exactly
// their ranges of the source, a rerun that replaces them, the progress label, the refused mode
// switch, and a window that keeps handling its timers while a long file is converted.
#include "audio_files.h"
#include "files_fixture.h"
#include "recording/file_tags.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tavelo;

namespace {

// Fixture for the conversion tests; startLongMp3Conversion is shared by the two tests that need a
// conversion still running when they act.
class Transcoding : public FilesWindow {
 protected:
  void startLongMp3Conversion();
};

// Sample rate of every generated source; secondsOf turns seconds into sample offsets with it, so
// the WAV written in the first test must use this same rate.
constexpr std::uint32_t kRate = 44100;

// Three tracks of one wave file with INDEX times as mm:ss:ff, so the tracks start at 0 s, 1 s and
// 3 s; the tests expect "One?" and "Two: B" to become "01. One_" and "02. Two_ B" in file names,
// while the tag keeps the title as written.
QByteArray sheet() {
  return "FILE \"album.wav\" WAVE\r\n"
         "  TRACK 01 AUDIO\r\n    TITLE \"One?\"\r\n    INDEX 01 00:00:00\r\n"
         "  TRACK 02 AUDIO\r\n    TITLE \"Two: B\"\r\n    INDEX 01 00:01:00\r\n"
         "  TRACK 03 AUDIO\r\n    TITLE \"Three\"\r\n    INDEX 01 00:03:00\r\n";
}

// Decodes any output, FLAC or WAV, back to 16-bit PCM with ffmpeg in a scratch folder, so
// compressed and plain rips compare sample by sample; a failed ffmpeg run yields an empty vector,
// which then fails the comparison.
std::vector<std::int16_t> decoded(const QString& path) {
  tavelo::test::TempDir scratch;
  const std::string wav = scratch.file("d.wav");
  if (!tavelo::test::run("ffmpeg -v error -y -i '" + path.toStdString() + "' -c:a pcm_s16le '" + wav + "'")) return {};
  return tavelo::test::readWav(wav).samples;
}

// Cuts whole seconds from interleaved stereo samples, two samples per frame: from=1, to=3 gives
// indices 88200 to 264600; a negative to runs to the end.
std::vector<std::int16_t> secondsOf(const std::vector<std::int16_t>& all, int from, int to) {
  const auto last = to < 0 ? all.size() : std::size_t(to) * kRate * 2;
  return {all.begin() + std::ptrdiff_t(std::size_t(from) * kRate * 2), all.begin() + std::ptrdiff_t(last)};
}

TEST_F(Transcoding, AllTracksOfACueSheetHoldTheirRangesAndARerunReplacesThem) {
  const std::string album = music("album.wav").toStdString();
  // A chirp whose frequency rises with the frame, with a phase that differs per channel, so a rip
  // taken from a wrong offset or with swapped channels cannot compare equal; 4 s of stereo at
  // kRate.
  tavelo::test::writeWav(album, kRate, 2, 4 * kRate,
                         [](std::int64_t frame, int channel) { return 0.4 * std::sin(frame * (0.01 + frame * 1e-7) + channel); });
  const auto all = tavelo::test::readWav(album).samples;
  open(text("album.cue", sheet()));
  form->ButtonStop->click();
  const QDir rips(program_.path() + "Rips");
  form->Stored.ripRoot = rips.path();
  // Two output formats, each converted twice; the second pass writes into a folder that already
  // holds the first pass's files.
  for (const int format : {3, 6}) {
    const QString extension = format == 3 ? ".flac" : ".wav";
    SCOPED_TRACE(extension.toStdString());
    form->Stored.ripFormat = format;
    for (int pass = 0; pass < 2; ++pass) {
      // Decode-all is set again on each pass because a finished run clears it, as checked below.
      form->chb_decodeAll->setChecked(true);
      form->sb_decode->click();
      // While a run is active the button is disabled and the label shown; the button coming back
      // is the sign that the run ended.
      EXPECT_FALSE(form->sb_decode->isEnabled());
      EXPECT_FALSE(form->LabelOp->isHidden());
      ASSERT_TRUE(QTest::qWaitFor([&] { return form->sb_decode->isEnabled(); }, 60000));
      EXPECT_TRUE(form->LabelOp->isHidden());
      EXPECT_FALSE(form->chb_decodeAll->isChecked());
      EXPECT_TRUE(form.dialogs.messages.isEmpty()) << form.dialogs.messages.join('|').toStdString();
      EXPECT_TRUE(decoded(rips.filePath("01. One_" + extension)) == secondsOf(all, 0, 1));
      EXPECT_TRUE(decoded(rips.filePath("02. Two_ B" + extension)) == secondsOf(all, 1, 3));
      EXPECT_TRUE(decoded(rips.filePath("03. Three" + extension)) == secondsOf(all, 3, -1));
      EXPECT_FALSE(QFile::exists(rips.filePath("album" + extension))) << "item 0 is skipped";
      const FileTags second = readFileTags(rips.filePath("02. Two_ B" + extension));
      EXPECT_EQ(second.title, "Two: B") << "tagged with the sheet's title";
      EXPECT_EQ(second.track, 2);
      // No unfinished "*.part" work file remains after a completed run.
      EXPECT_TRUE(rips.entryList({"*.part"}).isEmpty());
    }
  }
  // Three tracks in two formats; a rerun that wrote new names would leave more than six files.
  EXPECT_EQ(rips.entryList(QDir::Files).size(), 6) << "a rerun replaces, it adds nothing";
}

TEST_F(Transcoding, TheSheetItselfConvertsTheWholeFileAndTheLabelShowsProgress) {
  tone("album.wav", 4);
  open(text("album.cue", sheet()));
  form->ButtonStop->click();
  form->Stored.ripRoot = program_.path() + "Rips";
  form->Stored.ripFormat = 3;
  // Rows follow the list: 0 is the sheet itself (converted whole at the end of this test), so row
  // 2 is the second track and only it is converted here.
  form->ListBox1->setCurrentRow(2);
  QStringList seen;
  form->sb_decode->click();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // Appends the label text only when it differs from the last entry seen, so short-lived
    // progress texts are caught without filling the list with repeats.
    if (seen.isEmpty() || seen.last() != form->LabelOp->text()) seen << form->LabelOp->text();
    return form->sb_decode->isEnabled();
  }, 60000));
  EXPECT_TRUE(QFile::exists(program_.path() + "Rips/02. Two_ B.flac"));
  EXPECT_TRUE(seen.contains("Track 2 Done 100%")) << seen.join('|').toStdString();
  // Selecting the sheet's own row converts the whole source into one file named after it.
  form->ListBox1->setCurrentRow(0);
  form->sb_decode->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->sb_decode->isEnabled(); }, 60000));
  EXPECT_TRUE(QFile::exists(program_.path() + "Rips/album.flac"));
}

// Ten minutes of tone converted to MP3 into "Rips" by a slow stand-in for lame: the tests look at
// the window around a long run, not at the encoder.
void Transcoding::startLongMp3Conversion() {
  program_.writeProgram("lame", slowEncoderScript());
  tone("long.wav", 600);
  // Full-directory playing is off, so only long.wav is opened.
  form->CheckBoxFullDir->setChecked(false);
  open(music("long.wav"));
  form->ButtonStop->click();
  form->Stored.ripRoot = program_.path() + "Rips";
  // Format 0 gives the ".mp3" output that the callers look for.
  form->Stored.ripFormat = 0;
  // Returns right after the click, while the conversion is still running.
  form->sb_decode->click();
}

TEST_F(Transcoding, TheWindowKeepsItsTimersAndRefusesAModeSwitchDuringALongRun) {
  startLongMp3Conversion();
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer timer;
  timer.setInterval(10);
  sinceTick.start();
  // Records the longest interval between 10 ms ticks; if the window thread blocked on the encoder,
  // ticks would stall and a gap would pass 100 ms.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, sinceTick.restart());
  });
  timer.start();
  QTest::qWait(1500);
  timer.stop();
  EXPECT_LT(longestGap, 100) << "the window thread never waits for the encoder";
  EXPECT_TRUE(form->filesMode().conversionRunning());
  // A mode switch asked for mid-run must be refused with a message.
  form->ButtonCdHdClick(form->Image1);
  EXPECT_EQ(form.dialogs.messages.value(0), "Record in Process! Stop Record and try again.");
  // Cancelling through the popup menu's action ends the run; neither the output nor its work file
  // may remain.
  form->PUM1->findChild<QAction*>("CancelOperation")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->sb_decode->isEnabled(); }, 20000));
  EXPECT_FALSE(QFile::exists(program_.path() + "Rips/long.mp3"));
  EXPECT_FALSE(QFile::exists(program_.path() + "Rips/long.mp3.part"));
}

TEST_F(Transcoding, ClosingDuringARunAsksFirstNoKeepsItGoingAndYesLeavesNoWorkFile) {
  startLongMp3Conversion();
  // Waits until the encoder has created its work file, so the close attempts fall in the middle of
  // the run.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(program_.path() + "Rips/long.mp3.part"); }, 10000));
  // A queued No answer to the close question; the window must stay open and keep converting.
  form.dialogs.answers.enqueue(false);
  EXPECT_FALSE(form->close());
  EXPECT_EQ(form.dialogs.questions,
            QStringList{"Converting is not finished yet.\nStop it and close Tavelo? The file being made is "
                        "discarded; the files already made are kept."});
  EXPECT_FALSE(form->Closing);
  EXPECT_TRUE(form->filesMode().conversionRunning());
  EXPECT_TRUE(QFile::exists(program_.path() + "Rips/long.mp3.part")) << "No keeps the run going";
  // A Yes answer stops the run, discards the work file and lets the close go through.
  form.dialogs.answers.enqueue(true);
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(form->Closing);
  EXPECT_FALSE(QFile::exists(program_.path() + "Rips/long.mp3.part"));
  EXPECT_FALSE(QFile::exists(program_.path() + "Rips/long.mp3"));
}

}  // namespace
