// The window on the session bus: playerctl drives the transport and reads the status and what
// plays; changes made in the window reach the bus as they happen.
#include "files_fixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QUrl>

namespace {

// Limit for one tool run; a tool still running after 15 s is abandoned, and whatever it printed so
// far is returned.
constexpr int kToolLimitMs = 15000;

// Runs a tool to its end while the window answers the bus; its standard output, trimmed.
QString runAnswering(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  QElapsedTimer clock;
  clock.start();
  // The window answers the bus on this thread, so a blocking wait would leave the tool's calls
  // unanswered; events are pumped in 10 ms slices between short waits for the tool.
  while (tool.state() != QProcess::NotRunning && clock.elapsed() < kToolLimitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    tool.waitForFinished(10);
  }
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString playerctl(const QStringList& arguments) {
  // Every call is pinned to the player named tavelo.
  return runAnswering(QStringLiteral("playerctl"), QStringList{"--player=tavelo"} + arguments);
}

// A property of the player's object, as dbus-send prints its value ("string \"Tavelo\"").
QString busProperty(const QString& interface, const QString& name) {
  const QString reply = runAnswering(
      QStringLiteral("dbus-send"),
      {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.tavelo", "/org/mpris/MediaPlayer2",
       "org.freedesktop.DBus.Properties.Get", "string:" + interface, "string:" + name});
  // dbus-send prints the value after the word "variant", so the text after its first occurrence is
  // the type and value, as in string "Tavelo".
  return reply.section(QLatin1String("variant"), 1).trimmed();
}

void callBus(const QString& method) {
  // Calls a method of the root MPRIS interface and ignores the reply; the window still handles the
  // call, because runAnswering pumps events while dbus-send waits.
  runAnswering(QStringLiteral("dbus-send"), {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.tavelo",
                                             "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2." + method});
}

void runEvents(int milliseconds) {
  // Lets the window run its event loop for the given time, so bus signals and queued work are
  // handled before the next check.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Helpers shared by the tests below, built on the tone, open and music calls of FilesWindow.
class MprisWindow : public FilesWindow {
 protected:
  // Three tones of a folder, the first playing; Play Full Dir lists the others.
  void playFolder() {
    tone(QStringLiteral("a.wav"), 30);
    tone(QStringLiteral("b.wav"), 30, 660);
    tone(QStringLiteral("c.wav"), 30, 880);
    open(music(QStringLiteral("a.wav")));
    // An ASSERT in a helper leaves only the helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    ASSERT_EQ(items().size(), 3);
    ASSERT_FALSE(form->Stopped);
  }
  // A tone with the tags given (none when all are empty).
  QString taggedTone(const QString& name, const QString& title, const QString& artist, const QString& album) {
    // A 4 s mono sine made by lavfi; the metadata test's length bounds rely on that duration, and
    // -y lets a name be rewritten.
    QStringList arguments{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=4",
                          "-ac", "1"};
    for (const auto& [key, value] : {std::pair{"title", title}, {"artist", artist}, {"album", album}})
      if (!value.isEmpty()) arguments << "-metadata" << QStringLiteral("%1=%2").arg(key, value);
    QProcess ffmpeg;
    // The output path goes last, after all the options.
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments << music(name));
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    return music(name);
  }
};

TEST_F(MprisWindow, ThePlayerIsOnTheBusAsTavelo) {
  // --list-all prints one player per line, so exactly "tavelo" means the private bus carries this
  // player alone.
  EXPECT_EQ(runAnswering(QStringLiteral("playerctl"), {"--list-all"}), QStringLiteral("tavelo"));
  EXPECT_EQ(busProperty("org.mpris.MediaPlayer2", "Identity"), QStringLiteral("string \"Tavelo\""));
  // Before anything is opened, the window reports Stopped.
  EXPECT_EQ(playerctl({"status"}), QStringLiteral("Stopped"));
}

TEST_F(MprisWindow, EachCommandActsAsTheWindowsTransport) {
  ASSERT_NO_FATAL_FAILURE(playFolder());
  // Each row is a command and the status and list entry expected after it. next moves 0 to 1 to 2
  // and previous goes back to 1. stop clears the entry, and pause while stopped stays Stopped.
  // play-pause then resumes at entry 1, and play while playing keeps it.
  const struct {
    const char* command;
    const char* status;
    int entry;  // the list entry that plays or is paused; -1 when stopped
  } steps[] = {
      {"status", "Playing", 0},     {"pause", "Paused", 0},       {"play", "Playing", 0},
      {"play-pause", "Paused", 0},  {"play-pause", "Playing", 0}, {"next", "Playing", 1},
      {"next", "Playing", 2},       {"previous", "Playing", 1},   {"stop", "Stopped", -1},
      {"pause", "Stopped", -1},  // nothing plays: no paused mark without a stream
      {"play-pause", "Playing", 1}, {"play", "Playing", 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    playerctl({step.command});
    EXPECT_EQ(playerctl({"status"}), QString::fromLatin1(step.status));
    EXPECT_EQ(form->Stopped, step.entry < 0);
    if (step.entry >= 0) {
      EXPECT_EQ(form->filesMode().currentTrack(), step.entry);
      EXPECT_EQ(form->filesMode().paused(), QLatin1String(step.status) == "Paused");
      // Paused rows also expect an active stream: pausing keeps the stream rather than closing it.
      EXPECT_TRUE(streamActive());
    }
  }
}

TEST_F(MprisWindow, TheWindowsOwnChangesReachTheBus) {
  ASSERT_NO_FATAL_FAILURE(playFolder());
  const struct {
    // A pointer to a member lets one table name each button; it is resolved against the live
    // window in the loop.
    QPushButton* TFormMyTavelo::*button;
    const char* status;
  } clicks[] = {{&TFormMyTavelo::ButtonPause, "Paused"},
                {&TFormMyTavelo::ButtonPause, "Playing"},
                {&TFormMyTavelo::ButtonNext, "Playing"},
                {&TFormMyTavelo::ButtonStop, "Stopped"},
                {&TFormMyTavelo::ButtonPlay, "Playing"},
                {&TFormMyTavelo::ButtonStop, "Stopped"}};
  TFormMyTavelo& window = *form;
  // Pause toggles, so its first click gives Paused and its second Playing; after Next, Stop, Play
  // and Stop, the bus must follow each click.
  for (const auto& click : clicks) {
    QPushButton* button = window.*click.button;
    button->click();
    EXPECT_EQ(playerctl({"status"}), QString::fromLatin1(click.status)) << button->objectName().toStdString();
  }
  // After Stop in the files list of three, a next track is still offered.
  EXPECT_EQ(busProperty("org.mpris.MediaPlayer2.Player", "CanGoNext"), QStringLiteral("boolean true"));
  form->ButtonCdHdClick(form->Image1);  // on to Audio CD
  form->ButtonCdHdClick(form->Image1);  // on to Net Radio
  ASSERT_EQ(form->CurrentMode, 2);
  // After the switch to Net Radio, the bus reports Stopped and CanGoNext false, so the bus follows
  // mode switches as well as transport clicks.
  EXPECT_EQ(playerctl({"status"}), QStringLiteral("Stopped"));
  EXPECT_EQ(busProperty("org.mpris.MediaPlayer2.Player", "CanGoNext"), QStringLiteral("boolean false"));
}

TEST_F(MprisWindow, MetadataComesFromTheTagsElseFromTheListItem) {
  const struct {
    const char* file;
    const char* title;
    const char* artist;
    const char* album;
  } cases[] = {
      {"tagged.mp3", "Morning Tone", "The Sines", "Test Signals"},
      {"artist only.mp3", "", "The Sines", ""},
      {"untagged.wav", "", "", ""},
  };
  // Collects the track ids to check that each file got a different one.
  QSet<QString> trackIds;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = taggedTone(c.file, c.title, c.artist, c.album);
    // With Play Full Dir off, the list holds only the opened file, so it is entry 0 each time.
    form->CheckBoxFullDir->setChecked(false);
    open(path);
    ASSERT_FALSE(form->Stopped);
    const QString item = form->ListBox1->item(form->filesMode().currentTrack())->text();
    // The expected title is the title tag when there is one, else the list item's text; "artist
    // only.mp3" therefore expects the item text, then "|The Sines|".
    const QString title = c.title[0] ? QString::fromUtf8(c.title) : item;
    EXPECT_EQ(playerctl({"metadata", "--format", "{{xesam:title}}|{{xesam:artist}}|{{xesam:album}}"}),
              title + "|" + c.artist + "|" + c.album);
    // The URL is fully encoded, so the space in "artist only.mp3" appears as %20.
    EXPECT_EQ(playerctl({"metadata", "xesam:url"}), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    const qint64 length = playerctl({"metadata", "mpris:length"}).toLongLong();
    // mpris:length is in microseconds, so the 4 s tone gives at least 4,000,000, and the upper
    // bound leaves 2 s of slack.
    EXPECT_GE(length, 4000000);
    EXPECT_LT(length, 6000000);
    const QString trackId = playerctl({"metadata", "mpris:trackid"});  // quoted, as object paths are
    // Every id starts with the files prefix and entry 0; only the part after "0_" can tell the
    // three files apart.
    EXPECT_TRUE(trackId.startsWith("'/org/tavelo/track/files/0_")) << trackId.toStdString();
    trackIds << trackId;
  }
  EXPECT_EQ(trackIds.size(), 3) << "each file its own track id, though each is the list's first entry";
  playerctl({"stop"});
  // After stop, the metadata is cleared, so the title prints empty.
  EXPECT_EQ(playerctl({"metadata", "xesam:title"}), QString());
}

TEST_F(MprisWindow, FollowingTheStatusSeesEachChange) {
  QProcess follow;
  // stdbuf -oL makes playerctl flush each status line as it prints it, instead of holding lines in
  // a pipe buffer until exit.
  follow.start(QStringLiteral("stdbuf"), {"-oL", "playerctl", "--player=tavelo", "--follow", "status"});
  ASSERT_TRUE(follow.waitForStarted());
  QStringList seen;
  const auto seenAfter = [&](int milliseconds) {
    runEvents(milliseconds);
    while (follow.canReadLine()) {
      const QString line = QString::fromUtf8(follow.readLine()).trimmed();
      // Consecutive repeats are dropped, so a status sent twice counts once.
      if (seen.isEmpty() || seen.constLast() != line) seen << line;
    }
  };
  // The first second lets playerctl attach and print the initial Stopped.
  seenAfter(1000);
  ASSERT_NO_FATAL_FAILURE(playFolder());
  seenAfter(500);
  form->ButtonPause->click();
  seenAfter(500);
  form->ButtonPause->click();
  seenAfter(500);
  form->ButtonStop->click();
  seenAfter(500);
  follow.terminate();
  follow.waitForFinished(5000);
  // One line per change: Stopped at the start, Playing after the folder opens, then Paused,
  // Playing, and Stopped after the last click.
  EXPECT_EQ(seen, (QStringList{"Stopped", "Playing", "Paused", "Playing", "Stopped"}));
}

TEST_F(MprisWindow, CommandsAreDroppedWhileAModalDialogAsks) {
  ASSERT_NO_FATAL_FAILURE(playFolder());
  // A modal dialog on the window, shown without exec, so the test keeps control while it is open.
  QDialog question(&*form);
  question.setModal(true);
  question.show();
  for (const char* command : {"pause", "stop", "next"}) {
    playerctl({command});
    // Each command leaves the playback and the track as they were, so commands are dropped while
    // the dialog is open.
    EXPECT_EQ(playerctl({"status"}), QStringLiteral("Playing")) << command;
    EXPECT_EQ(form->filesMode().currentTrack(), 0) << command;
  }
  callBus(QStringLiteral("Quit"));
  runEvents(300);
  // Quit is dropped as well while the dialog is open.
  EXPECT_FALSE(form->Closing);
  question.close();
  // Once the dialog is closed, commands act again.
  playerctl({"pause"});
  EXPECT_EQ(playerctl({"status"}), QStringLiteral("Paused"));
}

TEST_F(MprisWindow, RaiseShowsTheWindowAndQuitCloses) {
  form->hide();
  callBus(QStringLiteral("Raise"));
  // The window is visible by the time callBus returns, because --print-reply waits for the answer
  // while events are pumped.
  EXPECT_TRUE(form->isVisible());
  callBus(QStringLiteral("Quit"));
  runEvents(500);
  // The window needs a few event rounds to close, hence the 500 ms run first.
  EXPECT_TRUE(form->Closing);
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
