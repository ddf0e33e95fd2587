// Radio recordings on a real window, a scripted server and the real encoders: each format lasts
// the time recorded, a dying encoder ends the recording with its reason, a name taken meanwhile
// is never replaced.
#include "app/glyphs.h"
#include "audio_files.h"
#include "radio_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace tavelo;

namespace {

class RadioRecording : public RadioFixture {
 protected:
  // Starts the window on one station, `name`, whose server sends `seconds` of MP3 at once, and
  // plays it.
  void playStation(const QString& name, double seconds, bool forceEncode) {
    server_ = std::make_unique<ScriptedHttpServer>(QMap<QString, QJsonArray>{
        {"/mp3", {Send("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n"), Send(bytesAsText(mp3(seconds))), Hold()}}});
    ASSERT_NO_FATAL_FAILURE(start({{name, "http://" + server_->Url("/mp3"), "none", forceEncode}}));
    click(1);
    ASSERT_TRUE(waitFor([this] { return form().radioMode().stream() != 0; })) << status().toStdString();
  }

 private:
  std::unique_ptr<ScriptedHttpServer> server_;
};

TEST_F(RadioRecording, EachFormatLastsTheTimeRecorded) {
  ASSERT_NO_FATAL_FAILURE(playStation(QStringLiteral("Enc FM"), 30, true));
  const struct {
    int format;
    const char* extension;
  } formats[] = {{0, ".mp3"}, {1, ".aac"}, {2, ".ogg"}, {3, ".flac"}, {5, ".wv"}, {6, ".wav"}};
  const QDir station(folder.path() + QStringLiteral("Record/Enc FM"));
  for (const auto& f : formats) {
    SCOPED_TRACE(f.extension);
    form().Stored.radioFormat = f.format;
    form().BNetRadioRec->click();
    ASSERT_TRUE(form().radioMode().recordRunning()) << dialogs().messages.join('|').toStdString();
    QElapsedTimer recorded;
    recorded.start();
    QTest::qWait(2000);
    const double seconds = recorded.elapsed() / 1000.0;
    form().BNetRadioRec->click();
    EXPECT_FALSE(form().radioMode().recordRunning());
    const QString file = station.filePath(QStringLiteral("Track") + f.extension);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(file); })) << station.entryList().join(' ').toStdString();
    EXPECT_NEAR(decodedSeconds(file), seconds, 0.5);
  }
  EXPECT_TRUE(station.entryList({QStringLiteral("*.part")}).isEmpty());
  EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join('|').toStdString();
}

TEST_F(RadioRecording, ADyingEncoderEndsTheRecordingWithItsReason) {
  ASSERT_NO_FATAL_FAILURE(playStation(QStringLiteral("Enc"), 10, true));
  // A "lame" in the program folder comes before the system's: this one gives up after a moment.
  folder.writeProgram(QStringLiteral("lame"), "#!/bin/sh\nhead -c 20000 >/dev/null\necho 'lame: out of luck' >&2\nexit 1\n");
  form().Stored.radioFormat = 0;
  form().BNetRadioRec->click();
  ASSERT_TRUE(form().radioMode().recordRunning());
  ASSERT_TRUE(waitFor([this] {
    tick();
    return !form().radioMode().recordRunning();
  }));
  EXPECT_FALSE(form().Label17->isVisible());
  EXPECT_EQ(glyphOf(form().BNetRadioRec), QStringLiteral("="));
  ASSERT_TRUE(waitFor([this] { return !dialogs().messages.isEmpty(); }));
  EXPECT_EQ(dialogs().messages, QStringList{"Recording stopped: exit status 1: lame: out of luck"});
  const QDir station(folder.path() + QStringLiteral("Record/Enc"));
  EXPECT_TRUE(station.entryList(QDir::Files).isEmpty()) << "an empty recording leaves no file";
}

TEST_F(RadioRecording, ANameTakenDuringTheRecordingGetsTheNextNumber) {
  ASSERT_NO_FATAL_FAILURE(playStation(QStringLiteral("../../x"), 8, false));
  form().BNetRadioRec->click();  // raw: the stream is MP3
  ASSERT_TRUE(form().radioMode().recordRunning());
  const QDir station(folder.path() + QStringLiteral("Record/.._.._x"));
  ASSERT_TRUE(waitFor([&] { return QFileInfo(station.filePath("Track.mp3.part")).size() > 0; }));
  QFile other(station.filePath(QStringLiteral("Track.mp3")));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("someone else's");
  other.close();
  form().BNetRadioRec->click();
  EXPECT_FALSE(form().radioMode().recordRunning());
  EXPECT_EQ(folder.read(QStringLiteral("Record/.._.._x/Track.mp3")), QByteArray("someone else's"));
  EXPECT_GT(QFileInfo(station.filePath(QStringLiteral("Track001.mp3"))).size(), 0);
  EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("x"))) << "nothing outside the record folder";
}

// The raw recording is the station's sound as sent, without its ICY blocks, in one run across a
// title change; it is named after the title shown when it started.
TEST_F(RadioRecording, ARawRecordingIsOneRunOfTheSentSoundAcrossATitleChange) {
  constexpr int kMetaint = 8192;
  const QByteArray audio = mp3(16);
  QStringList meta(20);
  meta[0] = QStringLiteral("StreamTitle='AC/DC: One!';");
  meta << QStringLiteral("StreamTitle='Two';");
  ScriptedHttpServer server({{"/live", {Send(icyHead(kMetaint)), paced(audio, kMetaint, meta, 32000), Hold()}}});
  ASSERT_NO_FATAL_FAILURE(start({{"Live", "http://" + server.Url("/live"), "none"}}));
  click(1);
  ASSERT_TRUE(waitFor([this] { return form().Label4->text() == QStringLiteral("AC/DC: One!"); }));
  form().BNetRadioRec->click();
  ASSERT_TRUE(form().radioMode().recordRunning());
  ASSERT_TRUE(waitFor([this] { return form().Label4->text() == QStringLiteral("Two"); }, 20000));
  QTest::qWait(500);
  form().BNetRadioRec->click();
  QFile recorded(folder.path() + QStringLiteral("Record/Live/ACDC One.mp3"));
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly)) << QDir(folder.path() + "Record/Live").entryList().join(' ').toStdString();
  const QByteArray bytes = recorded.readAll();
  ASSERT_GT(bytes.size(), 20 * kMetaint / 2);
  const qsizetype from = audio.indexOf(bytes.first(4096));
  ASSERT_GE(from, 0) << "the recording starts with sent sound";
  EXPECT_EQ(audio.mid(from, bytes.size()), bytes) << "one contiguous run, no metadata inside";
}

}  // namespace

namespace {

// The next recording starts at once while the last one's encoder is still finishing: the window
// thread never waits for it, and both recordings are filed.
TEST_F(RadioRecording, ANewRecordingStartsWhileTheLastEncoderIsStillFinishing) {
  ASSERT_NO_FATAL_FAILURE(playStation(QStringLiteral("Linger"), 20, true));
  constexpr int kLingerSeconds = 5;
  folder.writeProgram(QStringLiteral("lame"), slowEncoderScript(kLingerSeconds));
  form().Stored.radioFormat = 0;
  form().BNetRadioRec->click();
  QTest::qWait(500);
  form().BNetRadioRec->click();  // its encoder lingers
  QElapsedTimer restart;
  restart.start();
  form().BNetRadioRec->click();
  EXPECT_LT(restart.elapsed(), kLingerSeconds * 1000 / 2) << "the start waited for the last encoder";
  EXPECT_TRUE(form().radioMode().recordRunning()) << dialogs().messages.join('|').toStdString();
  QTest::qWait(500);
  form().BNetRadioRec->click();
  const QDir station(folder.path() + QStringLiteral("Record/Linger"));
  ASSERT_TRUE(waitFor([&] { return station.entryList({"*.part"}).isEmpty(); }, 3 * kLingerSeconds * 1000));
  EXPECT_EQ(station.entryList(QDir::Files), (QStringList{"Track.mp3", "Track001.mp3"}));
  EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join('|').toStdString();
}

// Closing while a recording runs asks first: No keeps it recording, Yes files what was recorded.
TEST_F(RadioRecording, ClosingDuringARecordingAsksFirstAndYesFilesIt) {
  ASSERT_NO_FATAL_FAILURE(playStation(QStringLiteral("Closing"), 20, true));
  form().Stored.radioFormat = 3;
  form().BNetRadioRec->click();
  ASSERT_TRUE(form().radioMode().recordRunning());
  QTest::qWait(500);
  dialogs().answers.enqueue(false);
  EXPECT_FALSE(form().close());
  EXPECT_EQ(dialogs().questions, QStringList{"A radio recording is running.\nStop it and close Tavelo? What has "
                                             "been recorded so far is kept."});
  EXPECT_TRUE(form().radioMode().recordRunning()) << "No keeps it recording";
  dialogs().answers.enqueue(true);
  EXPECT_TRUE(form().close());
  const QDir station(folder.path() + QStringLiteral("Record/Closing"));
  EXPECT_EQ(station.entryList(QDir::Files), QStringList{"Track.flac"});
  EXPECT_GT(QFileInfo(station.filePath(QStringLiteral("Track.flac"))).size(), 0);
}

}  // namespace
