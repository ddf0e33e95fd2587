// The tray's menu in each mode, the web search and the clipboard, the tray without a tray host,
// and a file handed over by a second copy of the player.
#include "app/settings_panel.h"
#include "app/tags.h"
#include "audio_files.h"
#include "engine/engine.h"
#include "modes_fixture.h"
#include "url_recorder.h"
#include "window_waits.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>

using namespace tavelo;

namespace {

// Fixture over ModesWindow; going by the case names, start("012") opens in Audio Files, "102" in
// Audio CD and "201" in Net Radio.
class Tray : public ModesWindow {
 protected:
  // A five-second tone in a folder of its own, so Play Full Dir lists it alone.
  QString song(const char* name = "song.wav") {
    const std::string path = media.file(name);
    tavelo::test::writeWav(path, 44100, 2, 44100 * 5, tavelo::test::sine(440, 44100));
    return QString::fromStdString(path);
  }
  // Fires a tray-menu action found by its object name, as a click on the entry would, without the
  // menu being shown.
  void trigger(const char* item) { form().PUM1->findChild<QAction*>(QLatin1String(item))->trigger(); }
  // Plays a file in Audio Files mode as a hand-over does, and waits for Play Full Dir.
  void playFile(const QString& path) {
    // openGivenFile starts a folder scan; playback is checked only after the scan has finished.
    form().filesMode().openGivenFile(path);
    ASSERT_TRUE(waitUntil([this] { return !form().filesMode().folderScanRunning(); }));
    ASSERT_TRUE(streamState(form().filesMode().stream()) == BASS_ACTIVE_PLAYING);
  }
  // Gives Net Radio a playing stream as a station's connection would.
  void playStation() {
    // A stream opened from a local file with BASS is handed to Net Radio, so no network is needed
    // for the radio tests.
    form().radioMode().setStream(StreamHandle(BASS_StreamCreateFile(0, song().toUtf8().constData(), 0, 0, 0)));
    ASSERT_TRUE(BASS_ChannelPlay(form().radioMode().stream(), 0));
  }
  // Returns BASS's playing, paused or stopped state, which the tests compare with the
  // BASS_ACTIVE_* constants.
  static DWORD streamState(DWORD stream) { return BASS_ChannelIsActive(stream); }
  // Hides the window into the tray as minimising does with a tray host.
  void hideInTray() {
    form().showMinimized();
    form().HiddenInTray = true;
    form().hide();
  }

  // Holds the songs made by song() for as long as the fixture lives.
  tavelo::test::TempDir media;
};

TEST_F(Tray, MenuTransportActsOnAudioFilesEvenWithItsButtonsDisabled) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  ASSERT_NO_FATAL_FAILURE(playFile(song()));
  const DWORD stream = form().filesMode().stream();

  // Each button is disabled before its menu action, so the menu's effect cannot come from clicking
  // the button.
  form().ButtonPause->setEnabled(false);
  trigger("Pause");
  EXPECT_EQ(streamState(stream), DWORD(BASS_ACTIVE_PAUSED));
  EXPECT_TRUE(form().filesMode().paused());

  form().ButtonPlay->setEnabled(false);
  trigger("Play");
  EXPECT_EQ(streamState(form().filesMode().stream()), DWORD(BASS_ACTIVE_PLAYING));
  EXPECT_FALSE(form().filesMode().paused());

  form().ButtonStop->setEnabled(false);
  trigger("Stop");
  EXPECT_EQ(streamState(form().filesMode().stream()), DWORD(BASS_ACTIVE_STOPPED));
  EXPECT_TRUE(form().Stopped);
}

// With nothing started, Pause used to enter a paused state without a stream, after which Play
// stayed silent under a "Play …" caption.
TEST_F(Tray, MenuPauseWithNothingStartedChangesNothingInAnyMode) {
  struct Case {
    const char* name;
    const char* order;
  };
  const Case cases[] = {{"Audio Files", "012"}, {"Audio CD", "102"}, {"Net Radio", "201"}};
  // Each case starts its own window and resets it at the end of the loop, so the next order starts
  // clean.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(start(c.order));
    const QString caption = form().windowTitle();
    // Caption and messages are kept from before the Pause, so any change it makes shows in the
    // comparisons.
    const QStringList messages = started->dialogs.messages;
    trigger("Pause");
    EXPECT_EQ(form().windowTitle(), caption);
    EXPECT_FALSE(form().filesMode().paused());
    // Tag 0 on BnetRadioPause marks the station as not paused; tag 1 marks it paused, as the next
    // test shows.
    EXPECT_EQ(tagOf(form().BnetRadioPause), 0);
    EXPECT_EQ(started->dialogs.messages, messages);
    started.reset();
  }
}

TEST_F(Tray, MenuTransportInNetRadioPausesResumesAndStopsTheStation) {
  ASSERT_NO_FATAL_FAILURE(start("201"));
  ASSERT_NO_FATAL_FAILURE(playStation());
  const DWORD stream = form().radioMode().stream();

  trigger("Pause");
  EXPECT_EQ(streamState(stream), DWORD(BASS_ACTIVE_PAUSED));
  EXPECT_EQ(tagOf(form().BnetRadioPause), 1);

  trigger("Play");  // a paused station resumes rather than asking for a number
  EXPECT_EQ(streamState(stream), DWORD(BASS_ACTIVE_PLAYING));
  EXPECT_EQ(tagOf(form().BnetRadioPause), 0);
  EXPECT_TRUE(started->dialogs.questions.isEmpty());

  trigger("Stop");
  // Stop releases the station's stream (handle 0) and resets the time label.
  EXPECT_EQ(form().radioMode().stream(), 0u);
  EXPECT_EQ(form().Label1->text(), "00   00:00");
}

TEST_F(Tray, MenuPlayInNetRadioAsksForAStationWhenNothingIsPaused) {
  ASSERT_NO_FATAL_FAILURE(start("201"));
  // Queues a cancelled text input, so the test looks only at the question that is asked.
  started->dialogs.typedTexts.enqueue(std::nullopt);
  trigger("Play");
  EXPECT_EQ(started->dialogs.questions, QStringList{"Enter number of radio station button"});
}

TEST_F(Tray, MenuStopInAudioCdGoesToTheCdTransport) {
  ASSERT_NO_FATAL_FAILURE(start("102"));
  // A caption as if a CD track were playing; Stop must reach the CD transport, which rewrites it
  // and disables Pause.
  form().SetCaption(QStringLiteral("ACD - Play 1"));
  trigger("Stop");
  EXPECT_EQ(form().windowTitle(), "Audio CD - Stopped");
  EXPECT_FALSE(form().ButtonPause->isEnabled());
}

TEST_F(Tray, SearchOpensTheEncodedAddressOfTheCaptionOrTheStreamTitle) {
  ASSERT_NO_FATAL_FAILURE(start("201"));
  // Catches every http address the window opens instead of launching a browser; the handler is
  // removed when the recorder goes out of scope.
  UrlRecorder browser{QStringLiteral("http")};
  // The expected address shows the encoding: spaces become "+", "+" becomes "%2B", "é" becomes
  // "%C3%A9", "#" becomes "%23", and "&" and "?" turn into spaces.
  form().SetCaption(QStringLiteral("NR - C++ & Café #1?"));
  trigger("SearchCaptioninGoogle");
  // A click on Label4 in radio mode searches its text; "%" is sent as "%25".
  form().Label4->setText(QStringLiteral("100% Hits"));
  form().radioMode().Label4Click();
  EXPECT_EQ(browser.encoded(),
            (QStringList{"http://www.google.com/search?q=NR+-+C%2B%2B+++Caf%C3%A9+%231+&sitesearch=",
                         "http://www.google.com/search?q=100%25+Hits&sitesearch="}));
}

TEST_F(Tray, CopyPutsTheCaptionOnTheClipboard) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  // Non-ASCII letters check that the clipboard receives the caption's Unicode text unchanged.
  form().SetCaption(QStringLiteral("Play \u00c9t\u00e9.mp3"));
  trigger("CopyToClipboard");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Play \u00c9t\u00e9.mp3"));
}

TEST_F(Tray, TipIsTheCaptionCutTo63Characters) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  // The window keeps all 10005 characters, while the tip keeps the first 63: "Play " (5) plus 58
  // x's.
  form().SetCaption(QStringLiteral("Play ") + QString(10000, u'x'));
  EXPECT_EQ(form().windowTitle().size(), 10005);
  EXPECT_EQ(form().TrayIcon1->toolTip(), QStringLiteral("Play ") + QString(58, u'x'));
}

TEST_F(Tray, RestoreBringsBackAWindowHiddenInTheTray) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  hideInTray();
  trigger("RestoreTavelo");
  EXPECT_TRUE(form().isVisible());
  EXPECT_FALSE(form().isMinimized());
  EXPECT_FALSE(form().HiddenInTray);
}

// The offscreen platform has no tray host, as a desktop without a notification area.
TEST_F(Tray, WithoutATrayHostCheckingTheBoxSaysSoAndMinimisingKeepsTheWindow) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  // The offscreen platform has to report no tray; the expectations below rely on it.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  auto* box = form().settingsPanel()->findChild<QCheckBox*>(QStringLiteral("cbox_stray"));
  // The box ends up checked even though the icon cannot be made, and a single message reports the
  // failure.
  box->click();
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(started->dialogs.messages, QStringList{"Cannot create shell notification icon"});

  form().showMinimized();
  // Runs events so that a hide reacting to the minimise would already have happened.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(form().isHidden());
  EXPECT_FALSE(form().HiddenInTray);
}

TEST_F(Tray, UncheckingTheBoxBringsBackAWindowHiddenInTheTray) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  auto* box = form().settingsPanel()->findChild<QCheckBox*>(QStringLiteral("cbox_stray"));
  // The box is checked before hiding, as going into the tray needs; unchecking it must show the
  // window and hide the icon.
  box->setChecked(true);
  hideInTray();
  box->setChecked(false);
  EXPECT_TRUE(form().isVisible());
  EXPECT_FALSE(form().TrayIcon1->isVisible());
}

TEST_F(Tray, ContextMenuOfTheWindowsFreeAreaIsTheTrayMenu) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  // A mouse context-menu event at (5,5) is sent straight to the window, a spot the test treats as
  // free area.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
  QCoreApplication::sendEvent(&form(), &event);
  EXPECT_TRUE(form().PUM1->isVisible());
  // Hidden again so the popup does not stay open after the test.
  form().PUM1->hide();
}

using HandOver = Tray;

TEST_F(HandOver, PlaysInAudioFilesAndRestoresAWindowHiddenInTheTray) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  const QString path = song();
  hideInTray();
  // The path is padded with blanks, which the hand-over must trim before opening the file.
  form().HandOverReceived(QStringLiteral("  ") + path + QStringLiteral(" "));
  ASSERT_TRUE(waitUntil([this] { return !form().filesMode().folderScanRunning(); }));
  EXPECT_EQ(form().windowTitle(), "Play song.wav");
  EXPECT_EQ(streamState(form().filesMode().stream()), DWORD(BASS_ACTIVE_PLAYING));
  EXPECT_TRUE(form().isVisible());
  EXPECT_FALSE(form().isMinimized());
  EXPECT_FALSE(form().HiddenInTray);
}

TEST_F(HandOver, IsIgnoredInOtherModesAndWhenBlank) {
  struct Case {
    const char* name;
    const char* order;
    bool blank;
  };
  // The first two cases hand a real file to a mode that must ignore it; the third gives Audio
  // Files nothing but blanks.
  const Case cases[] = {
      {"Audio CD", "102", false}, {"Net Radio", "201", false}, {"blanks only in Audio Files", "012", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(start(c.order));
    const QString caption = form().windowTitle();
    const QStringList messages = started->dialogs.messages;
    form().HandOverReceived(c.blank ? QStringLiteral(" \t ") : song());
    EXPECT_EQ(form().windowTitle(), caption);
    // An empty list shows that nothing was opened.
    EXPECT_EQ(form().ListBox1->count(), 0);
    EXPECT_EQ(started->dialogs.messages, messages);
    started.reset();
  }
}

TEST_F(HandOver, WaitsForAModalDialogToClose) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  // A modal dialog on the window holds hand-overs back until it closes.
  QDialog dialog(&form());
  dialog.setModal(true);
  dialog.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
  form().HandOverReceived(song("first.wav"));
  form().HandOverReceived(song("second.wav"));  // only the newest waits
  // Even after events have run, nothing is opened while the dialog is up.
  QCoreApplication::processEvents();
  EXPECT_EQ(form().ListBox1->count(), 0);
  EXPECT_EQ(form().filesMode().stream(), 0u);

  dialog.hide();
  // Once the dialog hides, the second file plays; the first was replaced while it waited.
  ASSERT_TRUE(waitUntil([this] { return form().windowTitle() == "Play second.wav"; }));
  EXPECT_EQ(streamState(form().filesMode().stream()), DWORD(BASS_ACTIVE_PLAYING));
}

TEST_F(HandOver, ArrivingWhileClosingIsIgnored) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  // FormClose sets the closing caption; a later hand-over must leave both the caption and the list
  // as they are.
  form().FormClose();
  form().HandOverReceived(song());
  QCoreApplication::processEvents();
  EXPECT_EQ(form().windowTitle(), "Closing Tavelo ...");
  EXPECT_EQ(form().ListBox1->count(), 0);
}

}  // namespace
