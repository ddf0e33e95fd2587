// Net Radio on a real window against a real icecast2 server with live sources: the labels of an
// MP3 station up to its name and bitrate, a title changed by the station's admin, Ogg titles
// behind an "encoder=" comment, a silent station restarted by the watchdog, and recordings: raw
// across a title change, through each encoder, and a WAVE recording whose player is killed.
#include "icecast_fixture.h"
#include "radio_fixture.h"
#include "recording/encoders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QtEndian>
#include <iostream>

using namespace tavelo;
using tavelo::test::IcecastFixture;
using tavelo::test::Mount;

namespace {

class RadioOnIcecast : public RadioFixture {
 protected:
  static void SetUpTestSuite() { server = new IcecastFixture; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static QString url(Mount mount) { return QString::fromStdString(server->url(mount)); }
  // The tests drive Timer1's ticks themselves: its own firing would add to the silent ticks.
  void startOn(Mount mount) {
    ASSERT_NO_FATAL_FAILURE(start({{" Loopback FM ", url(mount), "none"}}));
    form().Timer1->setInterval(24 * 3600 * 1000);
  }

  static inline IcecastFixture* server = nullptr;
};

// A folder the killed child made under the temporary folder (nothing else is removed).
void removeTemporaryFolder(const QString& path) {
  const QString temporary = QDir::tempPath() + QLatin1Char('/');
  if (QDir::cleanPath(path).startsWith(temporary) && QDir::cleanPath(path).size() > temporary.size())
    QDir(path).removeRecursively();
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(RadioOnIcecast, Mp3StationShowsItsNameBitrateAndTheTitleItsAdminSets) {
  ASSERT_NO_FATAL_FAILURE(startOn(Mount::Mp3));
  click(1);
  QStringList seen{status()};
  ASSERT_TRUE(waitFor([&] {
    if (seen.last() != status()) seen << status();
    return status() == QLatin1String(tavelo::test::kMp3StationName);
  })) << seen.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(seen.contains(QStringLiteral("connecting..."))) << seen.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(form().Label6->text(), QStringLiteral("bitrate: 128 kbps"));
  ASSERT_TRUE(waitFor([this] { return form().Label4->text() == QLatin1String(tavelo::test::kMp3FirstTitle); }));
  tick();
  EXPECT_EQ(form().windowTitle(), QLatin1String(tavelo::test::kMp3FirstTitle));

  const QString next = QString::fromUtf8("Caf\xc3\xa9 Del Mar - Second Song");
  ASSERT_TRUE(server->setTitle(next.toStdString()));
  ASSERT_TRUE(waitFor([&] { return form().Label4->text() == next; }, 20000)) << form().Label4->text().toStdString();
  tick();
  EXPECT_EQ(form().windowTitle(), next);
  EXPECT_EQ(form().TrayIcon1->toolTip(), next);
}

TEST_F(RadioOnIcecast, OggStationShowsArtistAndTitleBehindTheEncoderComment) {
  ASSERT_NO_FATAL_FAILURE(startOn(Mount::Ogg));
  click(1);
  const auto songTitle = [this] {
    for (const auto& song : tavelo::test::kOggSongs) {
      if (form().Label4->text() == QString::fromLatin1(song.artist) + " - " + song.title) return true;
    }
    return false;
  };
  ASSERT_TRUE(waitFor(songTitle, 15000)) << form().Label4->text().toStdString() << " / " << status().toStdString();
}

// The silent mount connects and plays, but nothing is heard: every 151 ticks the watchdog
// connects again, and the 21st time it stops the radio.
TEST_F(RadioOnIcecast, SilentStationIsRestartedAfter151TicksAndStoppedAfter20Restarts) {
  ASSERT_NO_FATAL_FAILURE(startOn(Mount::Silent));
  const auto playing = [this] { return !form().radioMode().connecting() && form().Timer1->isActive(); };
  click(1);
  for (int restart = 1; restart <= 20; ++restart) {
    SCOPED_TRACE(restart);
    ASSERT_TRUE(waitFor(playing));
    tick(150);
    EXPECT_FALSE(form().radioMode().connecting()) << "150 silent ticks do nothing";
    tick(1);
    EXPECT_TRUE(form().radioMode().connecting()) << "the 151st connects again";
  }
  ASSERT_TRUE(waitFor(playing));
  tick(151);
  EXPECT_EQ(status(), QStringLiteral("Not playing"));
  EXPECT_EQ(form().windowTitle(), QStringLiteral("NR - Stop Loopback FM"));
  EXPECT_FALSE(form().Timer1->isActive());
}

// The raw recording is the source's file as sent, one run of its loop across a title change, and
// stays one file named after the title it started with.
TEST_F(RadioOnIcecast, ARawRecordingIsOneRunOfTheSourcesBytesAcrossATitleChange) {
  ASSERT_NO_FATAL_FAILURE(startOn(Mount::Mp3));
  ASSERT_TRUE(server->setTitle("Raw One"));
  click(1);
  ASSERT_TRUE(waitFor([this] { return form().Label4->text() == QStringLiteral("Raw One"); }, 20000));
  form().BNetRadioRec->click();
  ASSERT_TRUE(form().radioMode().recordRunning());
  QTest::qWait(1500);
  ASSERT_TRUE(server->setTitle("Raw Two"));
  ASSERT_TRUE(waitFor([this] { return form().Label4->text() == QStringLiteral("Raw Two"); }, 20000));
  QTest::qWait(1500);
  EXPECT_TRUE(form().radioMode().recordRunning()) << "a title change does not end the recording";
  form().BNetRadioRec->click();
  const QDir station(folder.path() + QStringLiteral("Record/Loopback FM"));
  ASSERT_EQ(station.entryList(QDir::Files), QStringList{"Raw One.mp3"});
  const QByteArray recorded = fileBytes(station.filePath(QStringLiteral("Raw One.mp3")));
  const QByteArray source = fileBytes(QString::fromStdString(server->mp3SourceFile()));
  ASSERT_FALSE(source.isEmpty());
  EXPECT_GT(recorded.size(), 3 * 16000) << "three seconds at 128 kb/s";
  ASSERT_LT(recorded.size(), 2 * source.size()) << "the check below covers one turn of the loop";
  EXPECT_GE((source + source + source).indexOf(recorded), 0) << "one contiguous run of the source's bytes";
}

// Each encoder installed here makes a file as long as the time recorded.
TEST_F(RadioOnIcecast, EncodedRecordingsLastTheTimeRecorded) {
  ASSERT_NO_FATAL_FAILURE(start({{"Encoded", url(Mount::Tone), "none", true}}));
  click(1);
  ASSERT_TRUE(waitFor([this] { return form().radioMode().stream() != 0 && form().Timer1->isActive(); }, 20000));
  const QDir station(folder.path() + QStringLiteral("Record/Encoded"));
  const FormatAvailability available = availableRecordFormats(folder.path());
  for (const int format : {0, 2, 3}) {
    const QString extension = QString::fromLatin1(kRecordFormats[std::size_t(format)].extension.data());
    SCOPED_TRACE(extension.toStdString());
    if (!available[std::size_t(format)]) {
      std::cerr << "no encoder for " << extension.toStdString() << " here: not recorded\n";
      continue;
    }
    form().Stored.radioFormat = format;
    form().BNetRadioRec->click();
    ASSERT_TRUE(form().radioMode().recordRunning()) << dialogs().messages.join('|').toStdString();
    QElapsedTimer recorded;
    recorded.start();
    QTest::qWait(3000);
    form().BNetRadioRec->click();
    const double seconds = recorded.elapsed() / 1000.0;
    QStringList made;
    ASSERT_TRUE(waitFor([&] { return !(made = station.entryList({"*" + extension})).isEmpty(); }))
        << station.entryList().join(' ').toStdString();
    EXPECT_NEAR(decodedSeconds(station.filePath(made.first())), seconds, 0.5);
  }
  EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join('|').toStdString();
}

// A player killed outright while it records WAVE leaves its work file playable: the header's
// sizes, brought up to date every second, cover all but the last second written.
TEST_F(RadioOnIcecast, AKilledPlayerLeavesAPlayableWaveOfWhatItRecorded) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TAVELO_KILLED_RECORDING_URL"), url(Mount::Tone));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setWorkingDirectory(QDir::tempPath());  // an earlier window's program folder may be gone
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=RecordingUntilKilled.DISABLED_RunsInAChildProcess")});
  // What the child tells: its work file, then the folders that are left to the test to remove.
  QMap<QString, QString> told;
  QStringList heard;
  QElapsedTimer waited;
  waited.start();
  while (!told.contains("RUNTIME") && waited.elapsed() < 60000) {
    child.waitForReadyRead(1000);
    while (child.canReadLine()) {
      const QString line = QString::fromUtf8(child.readLine()).trimmed();
      heard << line;
      told.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
    }
    if (child.state() == QProcess::NotRunning) break;
  }
  const QString work = told.value("WORK");
  ASSERT_FALSE(work.isEmpty()) << "the child never started recording: " << heard.join('\n').toStdString();
  QTest::qWait(3500);
  child.kill();  // SIGKILL: no closing, no stop of the encoder
  ASSERT_TRUE(child.waitForFinished(10000));
  const QByteArray wave = fileBytes(work);
  const double playable = decodedSeconds(work);
  removeTemporaryFolder(told.value("FOLDER"));
  removeTemporaryFolder(told.value("RUNTIME"));
  ASSERT_GT(wave.size(), 44);
  const auto at = [&wave](int offset) { return qFromLittleEndian<quint32>(wave.constData() + offset); };
  EXPECT_EQ(wave.first(4), QByteArray("RIFF"));
  EXPECT_EQ(wave.mid(8, 8), QByteArray("WAVEfmt "));
  EXPECT_EQ(at(24), 44100u);
  EXPECT_EQ(wave.mid(36, 4), QByteArray("data"));
  const quint32 data = at(40);
  constexpr quint32 kBytesPerSecond = 44100 * 4;
  EXPECT_EQ(at(4), data + 36);
  EXPECT_LE(data, quint32(wave.size() - 44)) << "the header claims no more than was written";
  EXPECT_GE(data + kBytesPerSecond * 3 / 2, quint32(wave.size() - 44)) << "nor much less: patched every second";
  EXPECT_GE(data, 2 * kBytesPerSecond) << "the header was patched while it recorded";
  EXPECT_NEAR(playable, double(data) / kBytesPerSecond, 0.01) << "a player plays what the header says";
}

// The child of the test above: records the tone station to WAVE, tells its work file, and waits
// to be killed.
using RecordingUntilKilled = RadioFixture;
TEST_F(RecordingUntilKilled, DISABLED_RunsInAChildProcess) {
  const QString url = qEnvironmentVariable("TAVELO_KILLED_RECORDING_URL");
  ASSERT_FALSE(url.isEmpty());
  ASSERT_NO_FATAL_FAILURE(start({{"Killed", url, "none", true}}));
  form().Stored.radioFormat = 6;
  click(1);
  ASSERT_TRUE(waitFor([this] { return form().radioMode().stream() != 0 && form().Timer1->isActive(); }, 30000))
      << url.toStdString() << ": " << status().toStdString();
  form().BNetRadioRec->click();
  ASSERT_TRUE(form().radioMode().recordRunning());
  const QDir station(folder.path() + QStringLiteral("Record/Killed"));
  ASSERT_TRUE(waitFor([&] { return !station.entryList({"*.part"}).isEmpty(); }));
  std::printf("WORK %s\nFOLDER %s\nRUNTIME %s\n", qPrintable(station.filePath(station.entryList({"*.part"}).first())),
              qPrintable(folder.path()), qgetenv("XDG_RUNTIME_DIR").constData());
  std::fflush(stdout);
  QTest::qWait(120000);
}

}  // namespace
