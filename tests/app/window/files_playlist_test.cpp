// The playlist in the window: open dialog, whole folders, CUE sheets, Prev/Next, add, delete,
// the context menu and the command line.
#include "app/tags.h"
#include "files_fixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QScreen>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <functional>

using namespace tavelo;

namespace {

using Files = FilesWindow;

// With Play Full Dir on, the folder's playable files are listed and c.txt is not. The order a.mp3,
// b.mp3, B.ogg shows that sorting ignores case: a case-sensitive order would put B.ogg first,
// since 'B' sorts before 'a'. Playing starts Timer1 and enables the transport buttons.
TEST_F(Files, FullDirListsThePlayableFilesOfTheFolderAndPlaysTheChosenOne) {
  tone("a.mp3", 1);
  const QString chosen = tone("b.mp3", 1);
  tone("B.ogg", 1);
  text("c.txt", "notes");
  open(chosen);
  EXPECT_EQ(items(), (QStringList{"a.mp3", "b.mp3", "B.ogg"}));
  EXPECT_EQ(form->filesMode().pathList().value(1), chosen);
  EXPECT_EQ(form->ListBox1->currentRow(), 1);
  EXPECT_EQ(form->filesMode().currentTrack(), 1);
  EXPECT_EQ(form->windowTitle(), "Play b.mp3");
  EXPECT_TRUE(streamActive());
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_FALSE(form->Stopped);
  for (QWidget* control : {static_cast<QWidget*>(form->ButtonPause), static_cast<QWidget*>(form->ButtonStop),
                           static_cast<QWidget*>(form->ButtonNext), static_cast<QWidget*>(form->ButtonPrev),
                           static_cast<QWidget*>(form->PB1)}) {
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  }
  // Exactly one dialog was shown. OpenDialog1 keeps the chosen file's folder as the start folder
  // of the next open.
  ASSERT_EQ(form.dialogs.fileDialogs.size(), 1);
  EXPECT_EQ(form.dialogs.fileDialogs[0].title, "Open Audio File");
  EXPECT_EQ(form->OpenDialog1.initialDir, QFileInfo(chosen).absolutePath());
}

// Unticking Play Full Dir lists only the chosen file, though a.mp3 shares its folder.
TEST_F(Files, WithoutFullDirOnlyTheChosenFileIsListed) {
  tone("a.mp3", 1);
  const QString chosen = tone("b.wav", 1);
  form->CheckBoxFullDir->setChecked(false);
  open(chosen);
  EXPECT_EQ(items(), QStringList{"b.wav"});
  EXPECT_EQ(form->windowTitle(), "Play b.wav");
}

// A file that cannot be decoded clears both the visible list and pathList. It leaves the player
// stopped, with Timer1 off and Stop disabled, and the next open must still play.
TEST_F(Files, AnUnreadableFileIsReportedAndTheListCleared) {
  const QString broken = garbage("broken.mp3");
  form->CheckBoxFullDir->setChecked(false);
  open(broken);
  EXPECT_EQ(form->windowTitle(), "Unsupported File Format.");
  EXPECT_TRUE(items().isEmpty());
  EXPECT_TRUE(form->filesMode().pathList().isEmpty());
  EXPECT_TRUE(form->Stopped);
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_FALSE(form->ButtonStop->isEnabled());

  open(tone("good.wav", 1));  // the player goes on working
  EXPECT_EQ(form->windowTitle(), "Play good.wav");
}

TEST_F(Files, CancelledOpenDialogChangesNothing) {
  open(tone("a.wav", 1));
  // After the cancel, the list and title remain those of a.wav.
  form->ButtonOpen->click();  // the fake answers with cancel
  EXPECT_EQ(items(), QStringList{"a.wav"});
  EXPECT_EQ(form->windowTitle(), "Play a.wav");
}

// The window is started by the test itself, with the file on its command line.
class CommandLine : public FilesWindow {
 protected:
  // An empty SetUp skips FilesWindow::SetUp, so no window exists until the test calls form.create.
  void SetUp() override {}
};

TEST_F(CommandLine, FileOnTheCommandLinePlaysAtOnce) {
  const QString song = tone("song.ogg", 2);
  ASSERT_TRUE(form.create({song}));
  waitForFolderScan();  // Play Full Dir reads the folder first
  // The window comes up in CurrentMode 0, playing the file. BLockUnlock's caption becomes "+"; it
  // is the button the Add tests click.
  EXPECT_EQ(form->CurrentMode, 0);
  EXPECT_EQ(form->windowTitle(), "Play song.ogg");
  EXPECT_TRUE(streamActive());
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_EQ(form->BLockUnlock->text(), "+");
}

TEST_F(Files, DroppedFilesAreSortedAndTheFirstPlays) {
  const QString b = tone("b.wav", 1);
  const QString a = tone("A.wav", 1);
  form->filesMode().openDroppedFiles({b, a});
  // "A.wav" lists above "b.wav" because case is ignored, yet b.wav, the first of the drop, plays.
  EXPECT_EQ(items(), (QStringList{"A.wav", "b.wav"}));
  EXPECT_EQ(form->windowTitle(), "Play b.wav");  // the first of the drop plays
}

// One Prev/Next case: the 0-based entry opened, the button pressed (Next when next is true), and
// the entry expected afterwards.
struct StepCase {
  const char* name;
  int from;
  bool next;
  int expected;
};

class PrevNext : public FilesWindow, public ::testing::WithParamInterface<StepCase> {};

// No wrap-around: at either end the same entry starts again from its beginning.
TEST_P(PrevNext, StepsWithinTheListAndRestartsAtItsEnds) {
  const StepCase c = GetParam();
  form->CheckBoxFullDir->setChecked(true);
  tone("1.wav", 3);
  tone("2.wav", 3);
  tone("3.wav", 3);
  // Files are named 1.wav to 3.wav, so entry from is opened as file from + 1.
  open(music(QStringLiteral("%1.wav").arg(c.from + 1)));
  // Playback first runs past 0.6 s. A position under 0.5 s afterwards, together with a new stream
  // handle, shows the entry was reopened from its start, even at an end where the index stays the
  // same.
  waitUntilPosition(0.6);
  const std::uint32_t before = form->filesMode().stream();
  (c.next ? form->ButtonNext : form->ButtonPrev)->click();
  EXPECT_EQ(form->filesMode().currentTrack(), c.expected);
  EXPECT_EQ(form->ListBox1->currentRow(), c.expected);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Play %1.wav").arg(c.expected + 1));
  EXPECT_NE(form->filesMode().stream(), before);
  EXPECT_LT(positionSeconds(), 0.5);
  EXPECT_EQ(form->PB1->value(), 0);
}

// The last argument names each instance after its case, for example Cases/PrevNext.NextOnLast.
// Test names must consist of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, PrevNext,
                         ::testing::Values(StepCase{"NextFromFirst", 0, true, 1}, StepCase{"NextOnLast", 2, true, 2},
                                           StepCase{"PrevOnFirst", 0, false, 0},
                                           StepCase{"PrevFromLast", 2, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sheet names album.wav, only album.mp3 is there.
QByteArray threeTrackSheet() {
  // INDEX times are minutes:seconds:frames at 75 frames per second. So 03:15:40 is 195 s plus
  // 40/75 s, and 07:02:00 is 422 s.
  return "PERFORMER \"Someone\"\r\nTITLE \"The Album\"\r\nFILE \"album.wav\" WAVE\r\n"
         "  TRACK 01 AUDIO\r\n    TITLE \"t1\"\r\n    INDEX 01 00:00:00\r\n"
         "  TRACK 02 AUDIO\r\n    TITLE \"t2\"\r\n    INDEX 01 03:15:40\r\n"
         "  TRACK 03 AUDIO\r\n    TITLE \"t3\"\r\n    INDEX 01 07:02:00\r\n";
}

// The sheet names album.wav but is matched to album.mp3, the 450-second tone. Starts are whole
// seconds: 0, 195 and 422. Each length runs to the next start or to the file end: 195, then 422 -
// 195 = 227, then 450 - 422 = 28. Row 0 shows the audio file, so track numbers equal rows, and
// pathList stays empty.
TEST_F(Files, CueSheetPlaysTracksOfOneFile) {
  const QString album = tone("album.mp3", 450);
  open(text("album.cue", threeTrackSheet()));
  EXPECT_EQ(form->filesMode().cueRecord(), (CueRecord{album, {{"t1", 0}, {"t2", 195}, {"t3", 422}}}));
  EXPECT_EQ(items(), (QStringList{"album.mp3", "   01. t1", "   02. t2", "   03. t3"}));
  EXPECT_TRUE(form->filesMode().pathList().isEmpty());
  EXPECT_EQ(form->filesMode().currentTrack(), 1);
  EXPECT_EQ(form->ListBox1->currentRow(), 1);
  EXPECT_EQ(form->windowTitle(), "Play 01. t1");
  EXPECT_EQ(form->filesMode().trackLength(), 195);

  struct Step {
    QPushButton* button;
    int track;
    int length;
    int start;
  };
  // Two Nexts reach track 3; a third Next stays on 3 and restarts it at 422 s. Prev then walks
  // back to track 1, and a further Prev restarts track 1 at 0 s.
  for (const Step& step : {Step{form->ButtonNext, 2, 227, 195}, Step{form->ButtonNext, 3, 28, 422},
                           Step{form->ButtonNext, 3, 28, 422}, Step{form->ButtonPrev, 2, 227, 195},
                           Step{form->ButtonPrev, 1, 195, 0}, Step{form->ButtonPrev, 1, 195, 0}}) {
    step.button->click();
    EXPECT_EQ(form->filesMode().currentTrack(), step.track);
    EXPECT_EQ(form->filesMode().trackLength(), step.length) << step.track;
    EXPECT_NEAR(positionSeconds(), step.start, 0.5) << step.track;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Play 0%1. t%1").arg(step.track));
  }
}

TEST_F(Files, PlayWithTheHeaderLineSelectedPlaysTheFirstCueTrack) {
  tone("album.mp3", 450);
  open(text("album.cue", threeTrackSheet()));
  form->ButtonNext->click();
  form->ButtonStop->click();
  form->ListBox1->setCurrentRow(0);
  // After Stop, with header row 0 selected, Play starts track 1 at 0 s rather than the header.
  form->ButtonPlay->click();
  EXPECT_EQ(form->filesMode().currentTrack(), 1);
  EXPECT_EQ(form->windowTitle(), "Play 01. t1");
  EXPECT_NEAR(positionSeconds(), 0, 0.5);
}

TEST_F(Files, CueSheetWithoutItsAudioFileIsUnsupported) {
  // album.mp3 was never written, so the sheet has no audio: no cue record is kept and the list
  // stays empty.
  open(text("album.cue", threeTrackSheet()));
  EXPECT_EQ(form->windowTitle(), "Unsupported File Format.");
  EXPECT_TRUE(form->filesMode().cueRecord().isEmpty());
  EXPECT_TRUE(items().isEmpty());
}

// A sheet naming a second file becomes a plain list, one entry per track.
TEST_F(Files, SheetOfTwoFilesBecomesAPlainList) {
  const QString album = tone("album.wav", 2);
  // These lines end in a bare \n. The second title, "PROFILE", contains the word FILE, and the
  // expected list shows it is still read as a title.
  open(text("album.cue", "FILE \"album.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"Intro\"\nINDEX 01 00:00:00\n"
                         "FILE \"PROFILE\" WAVE\nTRACK 02 AUDIO\nTITLE \"PROFILE\"\nINDEX 01 00:00:00\n"));
  EXPECT_TRUE(form->filesMode().cueRecord().isEmpty());
  EXPECT_EQ(items(), (QStringList{"01. Intro", "02. PROFILE"}));
  EXPECT_EQ(form->filesMode().pathList().value(0), album);
  EXPECT_EQ(form->windowTitle(), "Play 01. Intro");
}

TEST_F(Files, CueSheetWithANonNumericIndexIsReportedAndChangesNothing) {
  open(tone("playing.wav", 5));
  // The bad timestamp is reported once, with the parser's text and the sheet's name. The file
  // already playing keeps its list, title and stream, and Pause still acts on it.
  open(text("bad.cue", "FILE \"x.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 0x:00:00\n"));
  ASSERT_EQ(form.dialogs.messages.size(), 1);
  EXPECT_TRUE(form.dialogs.messages[0].contains("is not a valid integer value"))
      << form.dialogs.messages[0].toStdString();
  EXPECT_TRUE(form.dialogs.messages[0].contains("bad.cue"));
  EXPECT_EQ(items(), QStringList{"playing.wav"});
  EXPECT_EQ(form->windowTitle(), "Play playing.wav");
  EXPECT_TRUE(streamActive());
  form->ButtonPause->click();
  EXPECT_EQ(form->windowTitle(), "Pause playing.wav");
}

TEST_F(Files, AddAppendsSortedFilesAndSkipsCueSheets) {
  form->CheckBoxFullDir->setChecked(false);
  open(tone("first.wav", 5));
  const std::uint32_t playing = form->filesMode().stream();
  // The add dialog answers with z.wav, list.cue and Y.wav. The sheet is refused with one message,
  // and the two tones are appended sorted case-insensitively (Y before z) in both the list and
  // pathList. The playing stream is not replaced.
  form.dialogs.chosenFiles.enqueue({tone("z.wav", 1), text("list.cue", "FILE"), tone("Y.wav", 1)});
  form->BLockUnlock->click();
  EXPECT_EQ(form.dialogs.messages, QStringList{"Can`t ADD CUE list to music files!"});
  EXPECT_EQ(items(), (QStringList{"first.wav", "Y.wav", "z.wav"}));
  EXPECT_EQ(form->filesMode().pathList(), (QStringList{music("first.wav"), music("Y.wav"), music("z.wav")}));
  EXPECT_EQ(form->filesMode().stream(), playing);
  // The add dialog allows many files, while OpenDialog1 stays single-file.
  EXPECT_TRUE(form.dialogs.fileDialogs.last().multiSelect);
  EXPECT_FALSE(form->OpenDialog1.multiSelect);
}

TEST_F(Files, AddToACueListIsRefused) {
  tone("album.mp3", 450);
  open(text("album.cue", threeTrackSheet()));
  // Adding to a CUE list is refused before any dialog opens, so only the first open's dialog is
  // recorded.
  form->BLockUnlock->click();
  EXPECT_EQ(form.dialogs.messages, QStringList{"Can`t ADD track to CUE list!"});
  EXPECT_EQ(form.dialogs.fileDialogs.size(), 1);
}

// Right-clicks the item at row, as the list's context menu request does.
void rightClick(TFormMyTavelo& window, int row) {
  // visualItemRect gives the item's rectangle on the list's viewport; its centre is passed to the
  // context handler.
  const QRect rect = window.ListBox1->visualItemRect(window.ListBox1->item(row));
  window.ListBox1ContextPopup(rect.center());
}

// c.wav plays at row 2. Deleting row 0 after a Yes answer moves it to row 1 in currentTrack, the
// selection and pathList, while the same stream keeps playing. The question names the entry being
// deleted.
TEST_F(Files, DeletingAnEntryAboveThePlayingOneKeepsItPlaying) {
  tone("a.wav", 5);
  tone("b.wav", 5);
  open(tone("c.wav", 5));
  const std::uint32_t playing = form->filesMode().stream();
  rightClick(*form, 0);
  EXPECT_EQ(form->filesMode().menuOpen(), true);
  form->PM1->hide();
  form.dialogs.answers.enqueue(true);
  form->DeletetrackfromlistClick();
  EXPECT_EQ(form.dialogs.questions, QStringList{"Do you really want to delete \"a.wav\"?"});
  EXPECT_EQ(items(), (QStringList{"b.wav", "c.wav"}));
  EXPECT_EQ(form->filesMode().pathList(), (QStringList{music("b.wav"), music("c.wav")}));
  EXPECT_EQ(form->filesMode().currentTrack(), 1);
  EXPECT_EQ(form->ListBox1->currentRow(), 1);
  EXPECT_EQ(form->filesMode().stream(), playing);
  EXPECT_EQ(form->filesMode().menuOpen(), false);

  rightClick(*form, 0);
  form->PM1->hide();
  form->DeletetrackfromlistClick();  // answered No
  EXPECT_EQ(items().size(), 2);
}

TEST_F(Files, DeletionsThatAreRefused) {
  tone("a.wav", 5);
  open(tone("b.wav", 5));
  // Row 1 holds the playing b.wav, which cannot be deleted. In a CUE list no row can be deleted
  // either. Both refusals come as messages without a question, and all four CUE rows stay.
  rightClick(*form, 1);
  form->PM1->hide();
  form->DeletetrackfromlistClick();
  EXPECT_EQ(form.dialogs.messages, QStringList{"Can`t DELETE current track!"});

  tone("album.mp3", 450);
  open(text("album.cue", threeTrackSheet()));
  rightClick(*form, 2);
  form->PM1->hide();
  form->DeletetrackfromlistClick();
  EXPECT_EQ(form.dialogs.messages.last(), "Can`t DELETE track from CUE list!");
  EXPECT_TRUE(form.dialogs.questions.isEmpty());
  EXPECT_EQ(items().size(), 4);
}

TEST_F(Files, PlayTrackFromTheContextMenuPlaysTheClickedEntry) {
  tone("a.wav", 5);
  open(tone("b.wav", 5));
  rightClick(*form, 0);
  // Right-clicking row 0 shows PM1 and records 0 as contextItem. Triggering Playtrack1 then plays
  // a.wav and clears menuOpen.
  EXPECT_TRUE(form->PM1->isVisible());
  EXPECT_EQ(form->filesMode().contextItem(), 0);
  form->PM1->findChild<QAction*>("Playtrack1")->trigger();
  EXPECT_EQ(form->windowTitle(), "Play a.wav");
  EXPECT_EQ(form->filesMode().currentTrack(), 0);
  EXPECT_EQ(form->filesMode().menuOpen(), false);
}

// One entry leaves the window at kFilesClientHeight. With 201 entries, FitWindowToList grows it
// only until its bottom edge, top plus height, is 30 pixels above the screen's bottom.
TEST_F(Files, WindowGrowsWithTheListButStaysOnTheScreen) {
  form->CheckBoxFullDir->setChecked(false);
  open(tone("a.wav", 1));
  EXPECT_EQ(form->height(), TFormMyTavelo::kFilesClientHeight);
  QStringList many;
  for (int i = 0; i < 200; ++i) many << QStringLiteral("entry %1.wav").arg(i);
  form->ListBox1->addItems(many);
  form->FitWindowToList();
  const int screenHeight = form->screen()->geometry().height();
  EXPECT_EQ(form->geometry().top() + form->height(), screenHeight - 30);
}

// A folder whose list takes several turns of the event loop to fill: empty files around two real
// tones in the middle, the first of them chosen.
class LargeFolder : public FilesWindow {
 protected:
  // The 9000 empty files are t0000.mp3 to t8999.mp3. The two tones sort just after t4500.mp3,
  // because '.' precedes 'a'. So chosen_ lands at row 4501, next_ at row 4502, and t8999.mp3 is
  // last of 9002 rows.
  static constexpr int kEmptyFiles = 9000;

  void SetUp() override {
    FilesWindow::SetUp();
    // arg(i, 4, 10, '0') pads to four digits, so text order matches numeric order.
    for (int i = 0; i < kEmptyFiles; ++i) text(QStringLiteral("t%1.mp3").arg(i, 4, 10, QLatin1Char('0')), {});
    chosen_ = tone("t4500a.wav", 5);
    next_ = tone("t4500b.wav", 5);
  }
  // Opens the chosen file and runs events only until it plays.
  void openChosenUntilPlaying() {
    // Stop first makes sure Timer1 is off, so the wait ends on the timer this open starts.
    // WaitForMoreEvents blocks until events arrive, and the loop returns as soon as playback
    // starts, leaving the rest of the scan pending.
    form->ButtonStop->click();
    form.dialogs.chosenFiles.enqueue({chosen_});
    form->ButtonOpen->click();
    while (!form->Timer1->isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  int rows() const { return kEmptyFiles + 2; }
  // The row comes from pathList, which already holds the whole folder while the visible list is
  // still filling.
  int chosenRow() { return int(form->filesMode().pathList().indexOf(chosen_)); }

  QString chosen_, next_;
};

TEST_F(LargeFolder, TheChosenFilePlaysBeforeItsRowIsInAndIsSelectedWhenItComes) {
  openChosenUntilPlaying();
  // The file plays while the list is still shorter than its row, with currentTrack already at that
  // row. Once the scan ends, all rows are present and the selection sits on the chosen row.
  EXPECT_LT(form->ListBox1->count(), chosenRow());
  EXPECT_EQ(form->windowTitle(), "Play t4500a.wav");
  EXPECT_EQ(form->filesMode().currentTrack(), chosenRow());
  EXPECT_TRUE(streamActive());
  waitForFolderScan();
  const QStringList texts = items();
  ASSERT_EQ(texts.size(), rows());
  EXPECT_EQ(texts.value(chosenRow()), "t4500a.wav");
  EXPECT_EQ(texts.constLast(), "t8999.mp3");
  EXPECT_EQ(form->ListBox1->currentRow(), chosenRow());
}

TEST_F(LargeFolder, ActionsWhileTheListFillsActOnTheWholeList) {
  const struct {
    const char* name;
    std::function<void(TFormMyTavelo&)> act;
    const char* title;
    int playingFromChosen;  // the current entry, selected once its row is in
  } cases[] = {
      {"Next steps from the chosen entry", [](TFormMyTavelo& f) { f.ButtonNext->click(); }, "Play t4500b.wav", 1},
      {"Stop completes the list and names the chosen entry", [](TFormMyTavelo& f) { f.ButtonStop->click(); },
       "AF - Stop t4500a.wav", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openChosenUntilPlaying();
    const int chosen = chosenRow();
    // Next moves to chosen + 1 (t4500b.wav). Stop keeps the chosen entry and names it in the stop
    // title. Either way the list still fills to every row and selects the entry in force.
    c.act(*form);
    EXPECT_EQ(form->windowTitle(), c.title);
    EXPECT_EQ(form->filesMode().currentTrack(), chosen + c.playingFromChosen);
    waitForFolderScan();
    EXPECT_EQ(form->ListBox1->count(), rows());
    EXPECT_EQ(form->ListBox1->currentRow(), chosen + c.playingFromChosen);
  }
}

TEST_F(LargeFolder, AnotherFileOpenedWhileTheListFillsReplacesTheRowsStillToCome) {
  openChosenUntilPlaying();
  form->CheckBoxFullDir->setChecked(false);
  // With Play Full Dir off, opening next_ during the scan drops the rows still to come. After one
  // more turn of the event loop, only t4500b.wav is listed.
  open(next_);
  QCoreApplication::processEvents();
  EXPECT_EQ(items(), QStringList{"t4500b.wav"});
  EXPECT_EQ(form->windowTitle(), "Play t4500b.wav");
}

}  // namespace
