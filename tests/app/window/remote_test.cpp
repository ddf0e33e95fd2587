// The IR remote on the window: the receiver box's commands, learning codes into both sets, the
// display, the power symbol, the farewell at closing and the sleep timer with its power-off.
// The serial port is replaced by a recorder of what the window sends, logind by a recorder of
// power-off requests; line changes come in through the window's own handler.
#include "app/settings_panel.h"
#include "app/sleep_panel.h"
#include "files_fixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace tavelo;

namespace {

struct SentText {
  QByteArray text;
  qint64 atMs;
};

// The receiver's port: open whenever asked, every text recorded with its time.
class CaptureLink : public RemoteLink {
 public:
  // The clock starts here, so atMs counts from the link's creation and the tests compare gaps
  // between texts, not absolute times. sent_ refers to the fixture's list, which must still exist
  // whenever the window sends.
  explicit CaptureLink(QList<SentText>& sent) : sent_(sent) { clock_.start(); }
  // Opening never fails; the last port name asked for stays in opened for the checks.
  void open(const QString& portName) override {
    opened = portName;
    open_ = true;
  }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  // Texts sent while the port is closed, and empty texts, are dropped unrecorded, so a closed port
  // shows up as an empty list.
  void SendText(const QByteArray& text) override {
    if (!open_ || text.isEmpty()) return;
    sent_ << SentText{text, clock_.elapsed()};
    // A driver that takes the bytes at once reports the write done inside the send.
    if (writeDoneAtOnce) writeDoneAtOnce();
  }
  // Empty until open is first called.
  QString opened;
  // Empty unless a test sets it; when set, it runs synchronously after the text is recorded, still
  // inside SendText.
  std::function<void()> writeDoneAtOnce;

 private:
  QList<SentText>& sent_;
  QElapsedTimer clock_;
  bool open_ = false;
};

// Each powerOff request is counted and answered with done(true) at once, so the window goes on
// with its power-off path within the same call.
class PowerRecorder : public PowerControl {
 public:
  explicit PowerRecorder(int& requests) : requests_(requests) {}
  void powerOff(std::function<void(bool)> done) override {
    ++requests_;
    done(true);
  }

 private:
  int& requests_;
};

// Label32's colours for the box switched on and off; the grey is also Label29's colour while the
// sleep timer is not armed.
const QColor kRed(255, 0, 0);
const QColor kGrey(0x80, 0x80, 0x80);

// The colour the label's text is painted with, as the palette gives it.
QColor textColour(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

class RemoteWindow : public FilesWindow {
 protected:
  // The recorder and power control are put in after the base creates the window and before any
  // test applies the remote settings. link_ is kept as a raw pointer because ownership moves into
  // the window; it stays valid while the window lives.
  void SetUp() override {
    FilesWindow::SetUp();
    form->Timer2->stop();  // the test runs its duties; captions become no notices meanwhile
    auto link = std::make_unique<CaptureLink>(sent);
    link_ = link.get();
    form->setRemoteLink(std::move(link));
    form->setPowerControl(std::make_unique<PowerRecorder>(powerOffs));
  }
  // Closing still sends to the recorder, whose list goes before the window.
  void TearDown() override { form->FormClose(); }

  // The remote switched on in the settings, with the box's power as given.
  void useRemote(const QString& power = "on") {
    // Applying opens the port, sends the power command, then sends "#3" after a delay. Waiting for
    // "#3" as the second text and then clearing leaves each test with only the texts its own steps
    // cause.
    form->Stored.useIr = true;
    form->Stored.irPort = "ttyUSB0";
    form->Stored.powerState = power;
    form->ApplyRemoteSettings();
    QTRY_COMPARE(texts().value(1), QByteArray("#3"));
    sent.clear();
  }

  // The texts alone, without their times, for comparing with lists of expected commands.
  QList<QByteArray> texts() const {
    QList<QByteArray> all;
    for (const SentText& s : sent) all << s.text;
    return all;
  }

  // One button press: changes stamped with the gaps, a second ago; Timer2 then finds it quiet.
  void press(const QString& code) {
    // Every change is stamped in the past, so RemoteTimerDuties sees the line as quiet. With
    // kCodeA the changes fall at stamp, stamp+2, +3, +4, +6, +7, +8, +10, +11, +14: ten changes
    // from nine gaps. SkipEmptyParts drops the empty piece after the final comma.
    std::int64_t stamp = steadyNowMs() - 1000;
    form->SerialPortNGRLSDEvent({stamp, true});
    for (const QString& gap : code.split(',', Qt::SkipEmptyParts))
      form->SerialPortNGRLSDEvent({stamp += gap.toInt(), true});
    // Called by hand because SetUp stopped Timer2, which would otherwise run these duties.
    form->RemoteTimerDuties();
  }

  QTableWidget* grid() { return form->settingsPanel()->remoteGrid(); }
  // With the settings panel shown and a row selected, the press is learned into that row. The
  // panel is hidden again so that later presses run commands instead.
  void learn(int row, const QString& code) {
    form->settingsPanel()->show();
    grid()->selectRow(row);
    press(code);
    form->settingsPanel()->hide();
  }

  QList<SentText> sent;
  // Counts the power-off requests the PowerRecorder has received.
  int powerOffs = 0;
  CaptureLink* link_ = nullptr;
};

// Gap lists in the form press takes; both are 18 characters long, long enough to be learned.
const QString kCodeA = "2,1,1,2,1,1,2,1,3,";  // 18 characters
const QString kCodeB = "3,3,1,1,2,2,4,4,1,";
// The tests show that this row's command raises TrackBar1 by one.
constexpr int kVolumeUpRow = 1;

TEST_F(RemoteWindow, ApplyingTheSettingsRestoresTheBoxsPowerThenItsBacklight) {
  const struct {
    const char* power;
    QByteArray command;
    QColor colour;
  } cases[] = {{"on", "#1", kRed}, {"off", "#0", kGrey}};
  for (const auto& c : cases) {
    sent.clear();
    form->Stored.useIr = true;
    form->Stored.irPort = "ttyUSB0";
    form->Stored.powerState = c.power;
    form->ApplyRemoteSettings();
    EXPECT_EQ(link_->opened, "ttyUSB0");
    EXPECT_EQ(texts(), QList<QByteArray>{c.command}) << c.power;
    EXPECT_TRUE(form->Label32->isVisibleTo(&*form));
    EXPECT_EQ(textColour(form->Label32), c.colour) << c.power;
    EXPECT_TRUE(form->sleepPanel()->powerOffBox()->isEnabled());
    QTRY_COMPARE(texts().size(), 2);
    EXPECT_EQ(texts().at(1), "#3");
    EXPECT_GE(sent.at(1).atMs - sent.at(0).atMs, 390) << "the backlight waits 400 ms for the box";
  }
}

TEST_F(RemoteWindow, RemoteOffClosesThePortAndHidesThePowerSymbol) {
  useRemote();
  form->Stored.useIr = false;
  form->ApplyRemoteSettings();
  EXPECT_FALSE(form->RemotePortOpen());
  EXPECT_FALSE(form->Label32->isVisibleTo(&*form));
  EXPECT_FALSE(form->sleepPanel()->powerOffBox()->isEnabled());
  // This waits past the 400 ms backlight delay, so a delayed "#3" would have been recorded by now.
  QTest::qWait(450);
  EXPECT_TRUE(sent.isEmpty()) << "no backlight for a closed port";
}

TEST_F(RemoteWindow, PowerSymbolClicksSwitchTheBox) {
  useRemote("on");
  // Each click flips the box, sends the matching command, recolours the symbol and stores the new
  // state.
  form->Label32Click();
  EXPECT_EQ(texts(), QList<QByteArray>{"#0"});
  EXPECT_EQ(textColour(form->Label32), kGrey);
  EXPECT_EQ(form->Stored.powerState, "off");
  form->Label32Click();
  EXPECT_EQ(texts(), (QList<QByteArray>{"#0", "#1"}));
  EXPECT_EQ(textColour(form->Label32), kRed);
  EXPECT_EQ(form->Stored.powerState, "on");
}

TEST_F(RemoteWindow, CodesAreLearnedIntoTheSelectedRowOfEitherSet) {
  useRemote();
  form->FillRemoteGrid();
  EXPECT_EQ(grid()->item(3, 0)->text(), "Play");
  EXPECT_EQ(grid()->item(3, 1)->text(), "Empty");
  EXPECT_EQ(grid()->item(3, 2)->text(), "No");
  // The expectations show how rows map into IRCommands. Row r of the first set stores its code at
  // index 2r, so row 3 goes to index 6. In the second set, row 0 goes to index 60 and its repeat
  // flag to index 61.
  learn(3, kCodeA);
  EXPECT_EQ(form->IRCommands.at(6), kCodeA);
  EXPECT_EQ(grid()->item(3, 1)->text(), "Now Programmed");
  EXPECT_TRUE(form->Stopped) << "while learning nothing runs";

  // The second set has rows up to 16 only; row 17 is blank. Its row 3 has nothing learned, unlike
  // the first set's.
  form->settingsPanel()->findChild<QRadioButton*>("rb_mplayer")->click();
  EXPECT_EQ(grid()->item(0, 0)->text(), "Play");
  EXPECT_EQ(grid()->item(16, 0)->text(), "Audio stream");
  EXPECT_EQ(grid()->item(17, 0)->text(), "");
  EXPECT_EQ(grid()->item(3, 1)->text(), "Empty");
  learn(0, kCodeB);
  EXPECT_EQ(form->IRCommands.at(60), kCodeB);
  // Double-clicking the selected row toggles its repeat flag, from nothing to "1", which the grid
  // shows as "Yes".
  grid()->selectRow(0);
  form->sg_rcCommDblClick();
  EXPECT_EQ(form->IRCommands.at(61), "1");
  EXPECT_EQ(grid()->item(0, 2)->text(), "Yes");

  form->settingsPanel()->findChild<QRadioButton*>("rb_tavelo")->click();
  // Reloaded, the first set shows "Programmed" where the cell read "Now Programmed" right after
  // learning.
  EXPECT_EQ(grid()->item(3, 1)->text(), "Programmed");

  const QStringList before = form->IRCommands;
  form->settingsPanel()->show();
  grid()->clearSelection();
  // With no row selected, neither the press nor a double click changes the commands.
  press("9,9,9,9,9,9,9,9,9,");
  form->sg_rcCommDblClick();
  EXPECT_EQ(form->IRCommands, before) << "with no row selected nothing is learned";
  press("1,1,1,1,1,1,1,");  // 14 characters: too short to be a code
  // This time the row is selected, but the 14-character code is still too short, so nothing is
  // stored.
  grid()->selectRow(5);
  press("1,1,1,1,1,1,1,");
  EXPECT_EQ(form->IRCommands, before);
}

TEST_F(RemoteWindow, ALearnedButtonRunsItsCommandOncePerPressUnlessItRepeats) {
  useRemote();
  learn(kVolumeUpRow, kCodeA);
  // Starting mid-range keeps the raises from being clipped at the maximum.
  form->TrackBar1->setValue(form->TrackBar1->maximum() / 2);
  const int volume = form->TrackBar1->value();
  press(kCodeA);
  // A second press inside 400 ms counts as the button held, so the volume rises only once. After
  // the 420 ms wait, the next press counts again.
  press(kCodeA);  // held: within 400 ms of the first
  EXPECT_EQ(form->TrackBar1->value(), volume + 1);
  QTest::qWait(420);
  press(kCodeA);
  EXPECT_EQ(form->TrackBar1->value(), volume + 2);

  form->settingsPanel()->show();
  grid()->selectRow(kVolumeUpRow);
  // Turning on the row's repeat flag makes every press count: three more presses take the volume
  // from volume + 2 to volume + 5.
  form->sg_rcCommDblClick();
  form->settingsPanel()->hide();
  QTest::qWait(420);
  for (int repeat = 0; repeat < 3; ++repeat) press(kCodeA);
  EXPECT_EQ(form->TrackBar1->value(), volume + 5);
}

TEST_F(RemoteWindow, ACodeInBothSetsRunsThePlayersCommand) {
  useRemote();
  learn(kVolumeUpRow, kCodeA);
  form->settingsPanel()->findChild<QRadioButton*>("rb_mplayer")->click();
  // kCodeA is now learned in both sets. A single press raises the volume by exactly one, so only
  // the first set's command runs.
  learn(0, kCodeA);
  form->TrackBar1->setValue(form->TrackBar1->maximum() / 2);
  const int volume = form->TrackBar1->value();
  press(kCodeA);
  EXPECT_EQ(form->TrackBar1->value(), volume + 1);
}

TEST_F(RemoteWindow, DigitsAndEnterPlayListItems) {
  useRemote();
  open(tone("a.wav", 30));
  form->ButtonStopClick();
  tone("b.wav", 30);
  tone("c.wav", 30);
  // Opening again after b.wav and c.wav exist lists all three files.
  open(music("a.wav"));
  form->ButtonStopClick();
  ASSERT_EQ(form->ListBox1->count(), 3);
  // Digit rows start at row 8, so row 11 is "3". Pressing it plays the third list item, c.wav.
  learn(8 + 3, kCodeA);   // "3"
  learn(27, kCodeB);      // "Up"
  press(kCodeA);
  EXPECT_EQ(form->windowTitle(), "Play c.wav");
  // The wait puts the next press outside the 400 ms hold window.
  QTest::qWait(420);
  press(kCodeB);
  EXPECT_TRUE(form->NoticeWindow->text().endsWith("c.wav")) << "Up first shows what plays";
}

TEST_F(RemoteWindow, RepeatTurnsTheBoxOverAndShowsItWithTheCaption) {
  useRemote();
  // Row 22's command toggles ChBoxRep. The notice that follows is the new state padded to 16
  // characters, then the caption.
  learn(22, kCodeA);
  const bool repeat = form->ChBoxRep->isChecked();
  press(kCodeA);
  EXPECT_NE(form->ChBoxRep->isChecked(), repeat);
  EXPECT_EQ(form->NoticeWindow->text(), QString("<Repeat = %1>").arg(repeat ? "False" : "True").leftJustified(16) + form->windowTitle());
}

TEST_F(RemoteWindow, NoticesGoToTheDisplayAfterItsClear) {
  useRemote();
  form->Notice("Play Some Song.mp3");
  // A notice first sends the clear "#c". The text itself goes out only when the clear's write is
  // reported done.
  EXPECT_EQ(texts(), QList<QByteArray>{"#c"});
  form->SerialPortNGWriteDone();
  EXPECT_EQ(texts(), (QList<QByteArray>{"#c", "Play Some Song.mp3"}));
  form->SerialPortNGWriteDone();
  EXPECT_EQ(texts().size(), 2) << "the text's own write done sends nothing more";
}

TEST_F(RemoteWindow, AWriteDoneInsideTheSendDoesNotRecurse) {
  useRemote();
  link_->writeDoneAtOnce = [this] { form->SerialPortNGWriteDone(); };
  // The nested write done comes while the text is being sent. Exactly two texts show that it
  // started nothing further.
  form->Notice("#1 hit");
  EXPECT_EQ(texts(), (QList<QByteArray>{"#c", "##1 hit"}));
}

// A window of its own: the farewell comes from closing.
TEST(RemoteClosing, SaysFarewellOnTheDisplay) {
  // Each closing path sends "#0", then "#2" at least 95 ms later, then the farewell line at least
  // 195 ms after that; the line ends in a two-digit date and time.
  const struct {
    bool systemShutdown;
    const char* farewell;
  } cases[] = {{false, "#cClose Tavelo at "}, {true, "#cWin Shutdown at "}};
  for (const auto& c : cases) {
    ProgramFolder folder;
    QList<SentText> farewell;
    {
      StartedForm other(folder);
      ASSERT_TRUE(other.create());
      auto link = std::make_unique<CaptureLink>(farewell);
      other->setRemoteLink(std::move(link));
      other->Stored.useIr = true;
      other->ApplyRemoteSettings();
      // The wait lets the delayed backlight "#3" arrive before the list is cleared, so only the
      // closing's texts are counted.
      QTest::qWait(450);
      farewell.clear();
      if (c.systemShutdown) other->SessionEnding();
      else other->FormClose();
      EXPECT_FALSE(other->RemotePortOpen()) << "the port is closed last";
    }
    ASSERT_EQ(farewell.size(), 3) << c.farewell;
    EXPECT_EQ(farewell[0].text, "#0");
    EXPECT_EQ(farewell[1].text, "#2");
    const QString line = QString::fromLatin1(farewell[2].text);
    EXPECT_TRUE(line.startsWith(c.farewell)) << line.toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^#c.* at \d\d/\d\d/\d\d \d\d:\d\d$)").match(line).hasMatch()) << line.toStdString();
    EXPECT_GE(farewell[1].atMs - farewell[0].atMs, 95);
    EXPECT_GE(farewell[2].atMs - farewell[1].atMs, 195);
    // With the remote on, closing writes IRRCcomm.ini with 120 lines, each ended by CR LF.
    // Splitting gives 121 pieces, the last one empty.
    const QStringList written = QString::fromUtf8(folder.read("IRRCcomm.ini")).split("\r\n");
    EXPECT_EQ(written.size(), 121) << "120 lines, each ended by CR LF";
  }
}

// With the remote off, closing leaves the file byte for byte as it was. When loaded, the file's
// single line is padded out to 120 entries.
TEST(RemoteClosing, LeavesTheCommandFileAloneWithTheRemoteOff) {
  const QByteArray old = "kept as it was\r\n";
  ProgramFolder folder;
  folder.write("IRRCcomm.ini", old);
  {
    StartedForm other(folder);
    ASSERT_TRUE(other.create());
    EXPECT_EQ(other->IRCommands.value(0), "kept as it was");
    EXPECT_EQ(other->IRCommands.size(), 120) << "a short file is padded";
  }
  EXPECT_EQ(folder.read("IRRCcomm.ini"), old);
}

// ---- the sleep timer ----

using SleepTimer = RemoteWindow;

// With the tag at 299, this single tick completes a minute of the countdown, as the sleep tests
// rely on.
void endMinute(TFormMyTavelo& form) {
  form.Timer1->setTag(299);
  form.Timer1Timer();
}

TEST_F(SleepTimer, CannotStartWhileNothingPlays) {
  form->btn_sleepClick();
  // With nothing playing, the timer reports this message and stays unarmed.
  EXPECT_EQ(form.dialogs.messages, QStringList{"Can`t start Sleep mode!"});
  EXPECT_FALSE(form->sleepPanel()->armed());
  EXPECT_EQ(form->Label29->text(), "sleep");
}

TEST_F(SleepTimer, MinutesThatAreNoWholeNumberAreRefused) {
  open(tone("song.wav", 60));
  // Each refused entry beeps once, leaves the timer unarmed and selects the typed text for
  // retyping. Four entries give four beeps.
  for (const char* typed : {"", "abc", "2.5", "10000"}) {
    form->sleepPanel()->minutesEdit()->setText(typed);
    form->btn_sleepClick();
    EXPECT_FALSE(form->sleepPanel()->armed()) << typed;
    EXPECT_EQ(form->sleepPanel()->startStopButton()->text(), "Start") << typed;
    EXPECT_EQ(form->sleepPanel()->minutesEdit()->selectedText(), typed) << typed;
    EXPECT_EQ(form->Label29->text(), "sleep") << typed;
  }
  EXPECT_EQ(form.dialogs.beeps, 4);
}

TEST_F(SleepTimer, ArmsCountsDownAndDisarmsKeepingTheMinutesLeft) {
  open(tone("song.wav", 60));
  // Zero is raised to one minute. While armed, Label29 is white and the minutes field is
  // read-only.
  form->sleepPanel()->minutesEdit()->setText("0");
  form->Label29Click();
  EXPECT_TRUE(form->sleepPanel()->armed());
  EXPECT_EQ(form->Label29->text(), "1 m") << "0 minutes become 1";
  EXPECT_EQ(textColour(form->Label29), QColor(255, 255, 255));
  EXPECT_TRUE(form->sleepPanel()->minutesEdit()->isReadOnly());
  form->btn_sleepClick();

  form->sleepPanel()->minutesEdit()->setText("20");
  form->btn_sleepClick();
  EXPECT_EQ(form->sleepPanel()->startStopButton()->text(), "Stop");
  // Five minute ends take 20 down to 15. Disarming writes 15 back into the field, and arming again
  // starts from there.
  for (int minute = 0; minute < 5; ++minute) endMinute(*form);
  EXPECT_EQ(form->Label29->text(), "15 m");
  form->Label29Click();
  EXPECT_FALSE(form->sleepPanel()->armed());
  EXPECT_EQ(form->sleepPanel()->minutesEdit()->text(), "15");
  EXPECT_EQ(form->Label29->text(), "sleep");
  EXPECT_EQ(textColour(form->Label29), kGrey);
  form->btn_sleepClick();
  EXPECT_EQ(form->Label29->text(), "15 m") << "arming again starts from the minutes left";
}

TEST_F(SleepTimer, TheLastMinuteStopsPlaybackPowersTheBoxOffAndTheComputer) {
  useRemote("on");
  open(tone("song.wav", 120));
  ASSERT_FALSE(form->Stopped);
  form->sleepPanel()->minutesEdit()->setText("1");
  // The shutdown box asks for the computer to be powered off. The power-off box is expected to be
  // checked already, so the box is switched off too.
  form->sleepPanel()->shutdownBox()->setChecked(true);
  ASSERT_TRUE(form->sleepPanel()->powerOffBox()->isChecked());
  form->btn_sleepClick();
  // Cleared so that only the texts sent at the sleep's end are checked.
  sent.clear();
  endMinute(*form);
  EXPECT_TRUE(form->Stopped);
  EXPECT_EQ(form->sleepPanel()->startStopButton()->text(), "Start");
  // After the last minute, the field shows "20" again, not the one minute that was set.
  EXPECT_EQ(form->sleepPanel()->minutesEdit()->text(), "20");
  EXPECT_TRUE(texts().contains("#0"));
  EXPECT_EQ(textColour(form->Label32), kGrey);
  EXPECT_EQ(form->Stored.powerState, "off");
  EXPECT_EQ(powerOffs, 1);
}

TEST_F(SleepTimer, PanelOpensAboveTheStatusAndClosesWithItsButton) {
  form->Label29ContextPopup();
  EXPECT_TRUE(form->sleepPanel()->isVisibleTo(&*form));
  // The panel opens at this fixed position above the status label.
  EXPECT_EQ(form->sleepPanel()->pos(), QPoint(60, 248));
  form->Button1Click();
  EXPECT_FALSE(form->sleepPanel()->isVisibleTo(&*form));
}

}  // namespace
