// Conversion runs on the real engine ("No sound" device) and the real encoders: CUE-like ranges
// whose files hold exactly the source's samples, reruns that replace, and the failures that must
// keep what was there.
#include "recording/conversion.h"

#include "audio_files.h"
#include "engine/engine.h"

#include <taglib/wavfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

using namespace tavelo;
using tavelo::test::TempDir;

namespace tavelo {
// gtest finds this overload through the type's namespace and uses it to print FileTags in failure
// messages instead of raw bytes.
void PrintTo(const FileTags& tags, std::ostream* out) {
  *out << '{' << tags.title.toStdString() << " | " << tags.artist.toStdString() << " | " << tags.album.toStdString()
       << " | " << tags.track << '}';
}
}  // namespace tavelo

namespace {

constexpr std::uint32_t kRate = 44100;

// started and lastPercent collect every call in arrival order. finished is what the event loop in
// convert waits on.
struct RunLog {
  QList<int> started;
  QStringList failures;
  QList<int> lastPercent;
  bool finished = false;
};

class Conversion : public testing::Test {
 protected:
  // Device 0 opens the engine with no output at kRate. Each test gets a fresh engine, and TearDown
  // frees it again.
  void SetUp() override { ASSERT_TRUE(BASS_Init(0, kRate, 0, nullptr, nullptr)); }
  void TearDown() override { BASS_Free(); }

  // Runs to the end, handling the run's calls as the window would.
  RunLog convert(std::vector<ConversionItem> items, const QString& programDir = QString()) {
    RunLog log;
    // The callbacks capture log by reference, which holds because the run is local to this
    // function and ends before log is returned.
    ConversionRun::Events events{
        [&log](int item) { log.started << item; },
        [&log](int, int percent) { log.lastPercent << percent; },
        [&log](int, const QString& message) { log.failures << message; },
        [&log] { log.finished = true; },
    };
    ConversionRun run(std::move(items), {programDir, 4}, events);
    QElapsedTimer timer;
    timer.start();
    while (!log.finished && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(log.finished) << "the run ends";
    return log;
  }

  QString file(const char* name) const { return QString::fromStdString(dir.file(name)); }

  // A 16-bit stereo sweep of `seconds`, no two stretches alike.
  std::string makeSource(const char* name, double seconds) const {
    const std::string path = dir.file(name);
    // The phase grows with frame², so the pitch keeps rising and any misplaced stretch of samples
    // shows up. The channel number shifts the phase so the two channels differ. 0.4 keeps the
    // signal well below full scale.
    tavelo::test::writeWav(path, kRate, 2, std::int64_t(seconds * kRate),
                           [](std::int64_t frame, int channel) { return 0.4 * std::sin(frame * (0.01 + frame * 1e-7) + channel); });
    return path;
  }

  static std::vector<std::int16_t> decoded(const QString& path) {
    TempDir scratch;
    const std::string wav = scratch.file("d.wav");
    // ffmpeg decodes any target to 16-bit PCM for an exact comparison. A failure gives an empty
    // vector, which never equals a non-empty expected range.
    if (!tavelo::test::run("ffmpeg -v error -y -i '" + path.toStdString() + "' -c:a pcm_s16le '" + wav + "'")) return {};
    return tavelo::test::readWav(wav).samples;
  }

  TempDir dir;
};

// The samples are interleaved stereo, so frame n starts at sample 2n. A negative end means up to
// the last sample. For example, from 1 to 2.5 seconds takes samples 88200 to 220500.
std::vector<std::int16_t> samplesBetween(const std::vector<std::int16_t>& all, double from, double to) {
  const auto first = std::size_t(from * kRate) * 2;
  const auto last = to < 0 ? all.size() : std::size_t(to * kRate) * 2;
  return {all.begin() + std::ptrdiff_t(first), all.begin() + std::ptrdiff_t(last)};
}

TEST_F(Conversion, ThreeRangesHoldExactlyTheSourceSamplesAndARerunReplacesThem) {
  const QString source = QString::fromStdString(makeSource("album.wav", 3.5));
  const auto all = tavelo::test::readWav(source.toStdString()).samples;
  // An end of -1 means the end of the source, so the three ranges cover the whole 3.5 seconds with
  // no gap.
  const double bounds[][2] = {{0, 1}, {1, 2.5}, {2.5, -1}};
  for (const char* extension : {".flac", ".wav"}) {
    SCOPED_TRACE(extension);
    std::vector<ConversionItem> items;
    for (int t = 0; t < 3; ++t)
      items.push_back({source, bounds[t][0], bounds[t][1], file("0") + QString::number(t + 1) + ". Track" + extension});
    // The second pass finds the first pass's files in place and must replace them with the same
    // exact samples.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "first run" : "rerun");
      const RunLog log = convert(items);
      EXPECT_TRUE(log.failures.isEmpty()) << log.failures.join('|').toStdString();
      EXPECT_EQ(log.started, (QList<int>{0, 1, 2}));
      ASSERT_FALSE(log.lastPercent.isEmpty());
      EXPECT_EQ(log.lastPercent.last(), 100);
      for (int t = 0; t < 3; ++t) {
        // Only lossless formats are used here, so equality is exact, sample for sample.
        EXPECT_TRUE(decoded(items[t].target) == samplesBetween(all, bounds[t][0], bounds[t][1])) << "track " << t + 1;
        // The work file is target + ".part", and a finished item leaves none behind.
        EXPECT_FALSE(QFile::exists(items[t].target + ".part"));
      }
    }
  }
}

TEST_F(Conversion, BadItemsAreSkippedWithAMessageAndTheRestConverted) {
  const QString source = QString::fromStdString(makeSource("song.wav", 1));
  const struct {
    const char* name;
    ConversionItem item;
    const char* message;  // how the message starts
  } cases[] = {
      {"a missing source", {file("gone.wav"), -1, -1, file("gone.flac")}, "Couldn't open "},
      {"a reversed range", {source, 0.8, 0.2, file("r.flac")}, "Nothing to convert in r.flac"},
      {"an empty range", {source, 0.5, 0.5, file("e.flac")}, "Nothing to convert in e.flac"},
      {"a start past the end", {source, 5, -1, file("p.flac")}, "Nothing to convert in p.flac"},
      {"its own target", {source, -1, -1, source}, "Couldn't convert "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the own-target case has an existing file here, so before holds the source's bytes there
    // and stays empty for the other cases.
    const QByteArray before = QFile::exists(c.item.target) ? [&] { QFile f(c.item.target); f.open(QIODevice::ReadOnly); return f.readAll(); }() : QByteArray();
    // A good item follows each bad one to show that the run goes on. after.flac is rewritten on
    // every pass.
    const RunLog log = convert({c.item, {source, -1, -1, file("after.flac")}});
    ASSERT_EQ(log.failures.size(), 1);
    EXPECT_TRUE(log.failures.first().startsWith(c.message)) << log.failures.first().toStdString();
    // The bad item is still reported as started before its failure.
    EXPECT_EQ(log.started, (QList<int>{0, 1})) << "the next item still runs";
    EXPECT_TRUE(QFile::exists(file("after.flac")));
    if (!before.isEmpty()) {
      QFile f(c.item.target);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), before) << "the source is untouched";
    }
  }
}

// lame takes one or two channels: a 5.1 source reaches it as its stereo downmix, the centre
// heard equally on both sides.
TEST_F(Conversion, ASixChannelSourceBecomesAStereoMp3OfItsLength) {
  const std::string source = dir.file("surround.wav");
  constexpr double kSeconds = 2;
  constexpr int kCentre = 2;
  // Only channel 2 carries a 440 Hz tone, and the other five are silent, so any stereo output
  // comes from the centre alone.
  tavelo::test::writeWav(source, kRate, 6, std::int64_t(kSeconds * kRate), [](std::int64_t frame, int channel) {
    return channel == kCentre ? 0.5 * std::sin(2 * M_PI * 440 * double(frame) / kRate) : 0.0;
  });
  const RunLog log = convert({{QString::fromStdString(source), -1, -1, file("surround.mp3")}});
  EXPECT_TRUE(log.failures.isEmpty()) << log.failures.join('|').toStdString();
  TempDir scratch;
  const std::string wav = scratch.file("d.wav");
  ASSERT_TRUE(tavelo::test::run("ffmpeg -v error -y -i '" + dir.file("surround.mp3") + "' -c:a pcm_s16le '" + wav + "'"));
  const tavelo::test::WavData mp3 = tavelo::test::readWav(wav);
  ASSERT_EQ(mp3.channels, 2);
  // Samples divided by 2 channels and by the rate gives seconds. The encoder may pad a little,
  // hence 0.05 s of slack.
  EXPECT_NEAR(double(mp3.samples.size()) / 2 / mp3.rate, kSeconds, 0.05);
  double left = 0, right = 0;
  for (std::size_t i = 0; i + 1 < mp3.samples.size(); i += 2) {
    left += std::abs(mp3.samples[i]);
    right += std::abs(mp3.samples[i + 1]);
  }
  // A non-zero left sum rules out silence, so the ratio below compares real levels.
  EXPECT_GT(left, 0);
  EXPECT_NEAR(left / right, 1.0, 0.05);
}

// Each made file carries the item's tags, completed from the source's own, read back by TagLib.
TEST_F(Conversion, MadeFilesCarryTheItemsTagsCompletedFromTheSources) {
  const std::string source = makeSource("tagged.wav", 1);
  {
    TagLib::RIFF::WAV::File wave(source.c_str());
    ASSERT_TRUE(wave.isValid());
    wave.tag()->setTitle("Source Title");
    wave.tag()->setArtist(TagLib::String("Sängerin", TagLib::String::UTF8));
    wave.tag()->setAlbum("Source Album");
    wave.tag()->setTrack(7);
    ASSERT_TRUE(wave.save());
  }
  // The item supplies title and track and leaves artist and album empty. The result takes the
  // source's artist and album but keeps track 3 over the source's 7. "Sängerin" checks that
  // non-ASCII text survives.
  const FileTags own{QStringLiteral("Own: Title?"), {}, {}, 3};
  const FileTags expected{QStringLiteral("Own: Title?"), QStringLiteral("Sängerin"), QStringLiteral("Source Album"), 3};
  for (const char* extension : {".mp3", ".ogg", ".flac", ".wv", ".wav"}) {
    SCOPED_TRACE(extension);
    ConversionItem item{QString::fromStdString(source), -1, -1, file("made") + extension};
    item.tags = own;
    const RunLog log = convert({item});
    EXPECT_TRUE(log.failures.isEmpty()) << log.failures.join('|').toStdString();
    EXPECT_EQ(readFileTags(item.target), expected);
    EXPECT_FALSE(decoded(item.target).empty()) << "still plays";
  }
}

TEST_F(Conversion, AFailingEncoderKeepsTheOldTargetAndEndsTheRun) {
  const QString source = QString::fromStdString(makeSource("song.wav", 2));
  const QString programs = file("programs");
  QDir().mkpath(programs);
  QFile lame(programs + "/lame");
  ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
  // The fake lame reads 50000 bytes of input before failing, so the failure comes after audio has
  // flowed. Its stderr line is expected at the end of the message after the exit status.
  lame.write("#!/bin/sh\nhead -c 50000 >/dev/null\necho 'lame: disk trouble' >&2\nexit 1\n");
  lame.close();
  // Without the owner's execute bit the script could not be started as the encoder.
  lame.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile old(file("song.mp3"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("the earlier file");
  old.close();
  const RunLog log = convert({{source, -1, -1, file("song.mp3")}, {source, -1, -1, file("next.mp3")}}, programs + "/");
  EXPECT_EQ(log.failures, QStringList{"Couldn't finish song.mp3\nexit status 1: lame: disk trouble"});
  // An encoder failure ends the whole run, unlike the skipped bad items above, so next.mp3 is
  // never started or made.
  EXPECT_EQ(log.started, QList<int>{0}) << "the run ends";
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("the earlier file"));
  EXPECT_FALSE(QFile::exists(file("song.mp3.part")));
  EXPECT_FALSE(QFile::exists(file("next.mp3")));
}

TEST_F(Conversion, ATruncatedSourceGivesTheFileUpToTheDamage) {
  const std::string path = makeSource("cut.wav", 2);
  const auto all = tavelo::test::readWav(path).samples;
  // 44 header bytes plus 4 bytes per stereo 16-bit frame × 44100 frames is 176444 bytes, one
  // second of audio.
  ASSERT_EQ(truncate(path.c_str(), 44 + 4 * kRate), 0);  // one second left, the header still says two
  const RunLog log = convert({{QString::fromStdString(path), -1, -1, file("cut.flac")}});
  EXPECT_TRUE(log.failures.isEmpty()) << log.failures.join('|').toStdString();
  EXPECT_TRUE(decoded(file("cut.flac")) == samplesBetween(all, 0, 1));
}

TEST_F(Conversion, CancellingRemovesTheWorkFileAndKeepsFinishedOnes) {
  const QString shortSource = QString::fromStdString(makeSource("short.wav", 0.5));
  const QString longSource = QString::fromStdString(makeSource("long.wav", 60));
  RunLog log;
  std::unique_ptr<ConversionRun> run;
  // events is built before run exists, so the progress callback reaches run through the unique_ptr
  // captured by reference, which is filled before any progress can arrive.
  ConversionRun::Events events{
      [&log](int item) { log.started << item; },
      [&](int item, int percent) {
        // Item 1 is the 60-second source, so 5% is reached well before it could finish.
        if (item == 1 && percent >= 5) run->cancel();
      },
      [&log](int, const QString& message) { log.failures << message; },
      [&log] { log.finished = true; },
  };
  run = std::make_unique<ConversionRun>(
      std::vector<ConversionItem>{{shortSource, -1, -1, file("short.flac")}, {longSource, -1, -1, file("long.flac")}},
      ConversionSettings{{}, 4}, events);
  QElapsedTimer timer;
  timer.start();
  while (!log.finished && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(log.finished);
  EXPECT_TRUE(QFile::exists(file("short.flac")));
  EXPECT_FALSE(QFile::exists(file("long.flac")));
  EXPECT_FALSE(QFile::exists(file("long.flac.part")));
  // A cancel is not reported as a failure.
  EXPECT_TRUE(log.failures.isEmpty());
}

// A small tmpfs stands for a full disk; where mounting is refused (no privilege) the test says so.
class FullDisk : public Conversion {
 protected:
  // The 64k tmpfs fills long before a 3-second file is written. When the mount fails, GTEST_SKIP
  // in SetUp skips the test body, and mounted stays false so TearDown does not unmount.
  void SetUp() override {
    Conversion::SetUp();
    mountPoint = file("full");
    QDir().mkpath(mountPoint);
    const std::string command = "mount -t tmpfs -o size=64k tmpfs '" + mountPoint.toStdString() + "' 2>/dev/null";
    mounted = tavelo::test::run(command);
    if (!mounted) GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root): the full-disk case is not checked";
  }
  void TearDown() override {
    if (mounted) tavelo::test::run("umount '" + mountPoint.toStdString() + "'");
    Conversion::TearDown();
  }
  QString mountPoint;
  bool mounted = false;
};

TEST_F(FullDisk, AFullDiskKeepsTheOldTargetAndSaysWhy) {
  const QString source = QString::fromStdString(makeSource("big.wav", 3));  // 500 kB of FLAC at least
  for (const char* name : {"/big.flac", "/big.wav"}) {
    SCOPED_TRACE(name);
    const QString target = mountPoint + name;
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const RunLog log = convert({{source, -1, -1, target}});
    ASSERT_EQ(log.failures.size(), 1);
    // mid(1) drops the leading slash, so the message names only the file, followed by a newline
    // and the reason.
    EXPECT_TRUE(log.failures.first().startsWith(QStringLiteral("Couldn't finish ") + QString(name).mid(1) + "\n"))
        << log.failures.first().toStdString();
    // Either the write's own error text or an encoder's exit status is accepted as the reason.
    EXPECT_TRUE(log.failures.first().contains("No space left on device") || log.failures.first().contains("exit status"))
        << log.failures.first().toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    old.close();
    EXPECT_FALSE(QFile::exists(target + ".part"));
  }
}

TEST(NumberRepeatedTargets, ASecondSourceOfTheSameNameGetsANumber) {
  std::vector<ConversionItem> items{{"/a/song.flac", -1, -1, "/out/song.mp3"},
                                    {"/b/song.flac", -1, -1, "/out/song.mp3"},
                                    {"/c/song.wav", -1, -1, "/out/song.mp3"},
                                    {"/c/other.wav", -1, -1, "/out/other.mp3"}};
  // Targets are numbered by position among equal targets. The first keeps its name, the second and
  // third get 001 and 002 before the extension, and a distinct target is left alone.
  numberRepeatedTargets(items);
  const QStringList expected = {"/out/song.mp3", "/out/song001.mp3", "/out/song002.mp3", "/out/other.mp3"};
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].target, expected[int(i)]);
}

}  // namespace

int main(int argc, char** argv) {
  // The application object provides the event loop that the runs and encoder processes are driven
  // through.
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
