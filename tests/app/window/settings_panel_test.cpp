// The settings panel on the window, page by page: opened by Image1's right click and filled from
// the window's state, applied by "Ok", its order edits undone by the close button; the edits that
// refuse what "Settings.ini" cannot hold; the keyboard and the accessible names.
#include "app/record_settings_panel.h"
#include "app/settings_panel.h"
#include "engine/engine.h"
#include "files_fixture.h"
#include "pty_pair.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <sys/stat.h>

using namespace tavelo;

namespace {

const QString kGmFont = QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2");

// The window is shown and activated because the keyboard tests need key clicks and focus to land
// in the active window.
class SettingsWindow : public FilesWindow {
 protected:
  void SetUp() override {
    FilesWindow::SetUp();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*form));
  }

  SettingsPanel* panel() { return form->settingsPanel(); }
  template <class Control>
  Control* control(const char* name) {
    // EXPECT_NE records the failure and still returns null, so a control that has been renamed
    // fails with its object name.
    auto* found = panel()->findChild<Control*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QComboBox* orderBox(int box) {
    // The three boxes hold the first, second and third entries of the mode order, indexed 0 to 2.
    static const char* const names[] = {"CBfirst", "CBsecond", "CBthird"};
    return control<QComboBox>(names[box]);
  }
  void chooseOrder(const ModeOrder& order) {
    // Each box gets the order's entry as its index; an entry of -1 leaves a box with no selection,
    // which the clash test uses.
    for (int box = 0; box < 3; ++box) orderBox(box)->setCurrentIndex(order[std::size_t(box)]);
  }
  void openPanel() {
    form->Image1ContextPopup();
    // openPanel asserts, so callers wrap it in ASSERT_NO_FATAL_FAILURE and stop at a panel that
    // did not open.
    ASSERT_TRUE(panel()->isVisibleTo(&*form));
  }
  void showPage(const char* name) { pages()->setCurrentWidget(pages()->findChild<QWidget*>(QLatin1String(name))); }
  QTabWidget* pages() { return control<QTabWidget>("pc_settings"); }
  void ok() { control<QPushButton>("BordOk")->click(); }
  void close() { control<QPushButton>("BordClose")->click(); }
  bool shown() { return panel()->isVisibleTo(&*form); }
  // This relies on repeated clicks of Image1's button cycling through every mode until the wanted
  // one is current.
  void enterMode(int mode) {
    while (form->CurrentMode != mode) form->ButtonCdHdClick(form->Image1);
  }
  // Types as the user does: through the focused edit, the window's key preview first.
  void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClicks(edit, text);
  }
};

// ---- General ----

TEST_F(SettingsWindow, TheCloseButtonPutsBackTheOrderInForceAndOkMakesANewOneTheOrderInForce) {
  const ModeOrder reversed{2, 1, 0};
  ASSERT_NO_FATAL_FAILURE(openPanel());
  chooseOrder(reversed);
  // Closing discards the chosen order: modeOrder shows the default again, which is still the order
  // in force.
  close();
  EXPECT_FALSE(shown());
  EXPECT_EQ(panel()->modeOrder(), kDefaultModeOrder);

  ASSERT_NO_FATAL_FAILURE(openPanel());
  chooseOrder(reversed);
  ok();
  EXPECT_FALSE(shown());
  // Ok puts the reversed order in force, and a later open-then-close keeps it rather than going
  // back to the default.
  EXPECT_EQ(panel()->orderInForce(), reversed);
  ASSERT_NO_FATAL_FAILURE(openPanel());
  close();
  EXPECT_EQ(panel()->modeOrder(), reversed) << "the closed panel shows the order Ok put in force";
}

// nextMode follows from the kept step: in mode 0 under {0,1,2} the step is 0 and the next click
// gives order[1] = 1; under {1,2,0} the step stays 0 and the click gives order[1] = 2.
TEST_F(SettingsWindow, OkKeepsTheModeAndStepAndTheNextSwitchGoesOnFromTheStepInTheNewOrder) {
  const struct {
    const char* name;
    ModeOrder order;
    int nextMode;  // after one more click on Image1
  } cases[] = {
      {"the same order", kDefaultModeOrder, 1},
      {"a new order", {1, 2, 0}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass begins at mode 0 under the default order, so the step is measured from the same
    // start both times.
    enterMode(0);
    showPage("ts_general");
    chooseOrder(kDefaultModeOrder);
    ok();
    const int step = form->ModeStep;
    ASSERT_NO_FATAL_FAILURE(openPanel());
    chooseOrder(c.order);
    ok();
    // Ok keeps the current mode and step even when the order changes around them.
    EXPECT_EQ(form->CurrentMode, 0);
    EXPECT_EQ(form->ModeStep, step);
    form->ButtonCdHdClick(form->Image1);
    EXPECT_EQ(form->CurrentMode, c.nextMode);
  }
}

// Every case either repeats one index in two boxes or leaves a box at -1 with no selection.
TEST_F(SettingsWindow, AClashOrAnEmptyOrderBoxIsAnInvalidChoiceAndNothingIsApplied) {
  const struct {
    const char* name;
    ModeOrder order;
  } cases[] = {
      {"first and second", {0, 0, 2}},
      {"second and third", {0, 2, 2}},
      {"first and third", {1, 0, 1}},
      {"a box without a selection", {-1, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form.dialogs.messages.clear();
    ASSERT_NO_FATAL_FAILURE(openPanel());
    chooseOrder(c.order);
    // CDDB fields are changed as well, so the test can show that Ok applies nothing from any page
    // when the order is refused.
    control<QLineEdit>("edt_proxy")->setText(QStringLiteral("proxy.example"));
    control<QCheckBox>("chb_useCDDB")->setChecked(true);
    ok();
    // Exactly one message is shown, with this text.
    EXPECT_EQ(form.dialogs.messages, QStringList{QStringLiteral("Ivalid choice.")});
    EXPECT_TRUE(shown()) << "the panel stays for a correction";
    EXPECT_EQ(form->Stored.proxyHost, QString());
    EXPECT_FALSE(form->Stored.useCddb);
    EXPECT_EQ(panel()->orderInForce(), kDefaultModeOrder);
    // Closing after the refusal returns the boxes to the order in force.
    close();
    EXPECT_EQ(panel()->modeOrder(), kDefaultModeOrder);
  }
}

// "Always on top" acts on click, before any Ok, and closing the panel does not undo either check
// box.
TEST_F(SettingsWindow, TheGeneralCheckBoxesActAtOnceAndTheCloseButtonLeavesThem) {
  ASSERT_NO_FATAL_FAILURE(openPanel());
  control<QCheckBox>("cbox_ontop")->click();
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint) << "before any Ok";
  control<QCheckBox>("cbox_en32")->click();
  close();
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(panel()->options().alwaysOnTop);
  EXPECT_TRUE(panel()->options().sampleFloat);
  control<QCheckBox>("cbox_ontop")->click();
  EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);

  form->CheckBoxFullDir->setChecked(false);
  open(tone(QStringLiteral("song.wav"), 5));
  BASS_CHANNELINFO info{};
  // The stream's info flags show that the file opened after the "Sample Float" click uses float
  // samples.
  ASSERT_TRUE(BASS_ChannelGetInfo(form->filesMode().stream(), &info));
  EXPECT_TRUE(info.flags & BASS_SAMPLE_FLOAT) << "the next file opened after \"Sample Float\"";
}

// ---- Audio ----

TEST_F(SettingsWindow, ThreeFontsFillTheFirstRowsAndOkStoresTenFields) {
  const QString missing = music(QStringLiteral("gone.sf2"));
  // The list has two fonts followed by empty fields; each field ends with "^".
  form->Stored.soundFonts = kGmFont + "^" + missing + "^^";
  ASSERT_NO_FATAL_FAILURE(openPanel());
  QTableWidget* grid = panel()->soundFontGrid();
  // The grid always has ten rows, whatever the length of the list.
  EXPECT_EQ(grid->rowCount(), 10);
  EXPECT_EQ(grid->item(0, 1)->text(), kGmFont);
  EXPECT_EQ(grid->item(1, 1)->text(), missing) << "a font that is gone stays listed";
  for (int row = 2; row < 10; ++row) EXPECT_EQ(grid->item(row, 1)->text(), QString()) << row;

  grid->setItem(2, 1, new QTableWidgetItem(kGmFont));
  ok();
  // Three fonts plus seven empty fields, each followed by "^", give ten carets: one after each
  // font and eight after the third.
  EXPECT_EQ(form->Stored.soundFonts, kGmFont + "^" + missing + "^" + kGmFont + "^^^^^^^^");
}

// The grid edit is dropped by close, and the next opening refills the grid from the stored list.
TEST_F(SettingsWindow, TheCloseButtonLeavesTheFontListAndTheNextOpeningShowsItAgain) {
  form->Stored.soundFonts = kGmFont + "^";
  ASSERT_NO_FATAL_FAILURE(openPanel());
  panel()->soundFontGrid()->setItem(0, 1, new QTableWidgetItem(QStringLiteral("/else.sf2")));
  close();
  EXPECT_EQ(form->Stored.soundFonts, kGmFont + "^");
  ASSERT_NO_FATAL_FAILURE(openPanel());
  EXPECT_EQ(panel()->soundFontGrid()->item(0, 1)->text(), kGmFont);
}

// ---- CDDB ----

TEST_F(SettingsWindow, TheCddbPageShowsTheClientsSettingsOkWritesThemAndCloseDiscardsThem) {
  form->Stored.useCddb = true;
  form->Stored.cddbServer = 1;
  form->Stored.proxyHost = QStringLiteral("proxy.lan");
  form->Stored.proxyPort = QStringLiteral("3128");
  form->Stored.proxyUser = QStringLiteral("sam");
  form->Stored.proxyPassword = QStringLiteral("secret");
  // Field order: use CDDB, server index, proxy host, port, user, password.
  const CddbPageValues stored{true, 1, "proxy.lan", "3128", "sam", "secret"};
  ASSERT_NO_FATAL_FAILURE(openPanel());
  EXPECT_EQ(panel()->cddbPage(), stored);
  EXPECT_EQ(control<QLineEdit>("edt_proxypass")->echoMode(), QLineEdit::Password);

  // Both edits are lost on close; Stored keeps "proxy.lan".
  control<QLineEdit>("edt_proxy")->setText(QStringLiteral("other.lan"));
  control<QCheckBox>("chb_useCDDB")->setChecked(false);
  close();
  EXPECT_EQ(form->Stored.proxyHost, QStringLiteral("proxy.lan"));
  ASSERT_NO_FATAL_FAILURE(openPanel());
  EXPECT_EQ(panel()->cddbPage(), stored) << "refilled at the next opening";

  const CddbPageValues typed{false, 0, "cache.lan", "8080", "kim", "pa ss"};
  // showCddbPage fills the page directly, so the space in the password is written as typed.
  panel()->showCddbPage(typed);
  ok();
  EXPECT_EQ((CddbPageValues{form->Stored.useCddb, form->Stored.cddbServer, form->Stored.proxyHost,
                            form->Stored.proxyPort, form->Stored.proxyUser, form->Stored.proxyPassword}),
            typed);
  // Ok also hands the new proxy to the HTTP client's settings, not only to Stored.
  EXPECT_EQ(form->cddbSettings().proxyHost, QStringLiteral("cache.lan")) << "the HTTP client's proxy";
}

// Both -1 and 99 fall outside the server list; the panel then selects server 0, and an emptied box
// still stores 0 on Ok.
TEST_F(SettingsWindow, AServerIndexOutOfRangeSelectsTheFirstServerAndOkNeverStoresMinusOne) {
  for (const int stored : {-1, 99}) {
    SCOPED_TRACE(stored);
    form->Stored.cddbServer = stored;
    ASSERT_NO_FATAL_FAILURE(openPanel());
    EXPECT_EQ(control<QComboBox>("cb_CDDBserver")->currentIndex(), 0);
    control<QComboBox>("cb_CDDBserver")->setCurrentIndex(-1);
    ok();
    EXPECT_EQ(form->Stored.cddbServer, 0);
  }
}

// The port keeps digits only and refuses a digit that would take it above 65535: "655359" keeps
// "65535", "70000" stops at "7000", and "8a0-8 0" becomes "8080".
TEST_F(SettingsWindow, EditsRefuseCaretsAndControlCharactersAndThePortTakesDigitsUpTo65535) {
  const struct {
    const char* edit;
    QString typed;
    QString kept;
  } cases[] = {
      {"edt_proxypass", "pa^ss", "pass"},
      {"edt_proxyuser", QStringLiteral("sa\tm"), "sam"},
      {"edt_proxy", "proxy^lan", "proxylan"},
      {"edt_cddbmail", "me^@home", "me@home"},
      {"edt_port", "8a0-8 0", "8080"},
      {"edt_port", "655359", "65535"},
      {"edt_port", "70000", "7000"},
  };
  ASSERT_NO_FATAL_FAILURE(openPanel());
  showPage("ts_cddb");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " " + c.typed.toStdString());
    QLineEdit* edit = control<QLineEdit>(c.edit);
    // Clearing first is needed because the three port cases reuse the same edit.
    edit->clear();
    type(edit, c.typed);
    EXPECT_EQ(edit->text(), c.kept);
  }
  auto* pasted = control<QLineEdit>("edt_proxypass");
  pasted->clear();
  // insert acts like a paste; a text holding a line break is refused whole rather than filtered.
  pasted->insert(QStringLiteral("line\nbreak"));
  EXPECT_EQ(pasted->text(), QString()) << "a paste with a line break is refused whole";
}

// "sam mop" holds the letters "s" and "m", which the trailing messages tie to stopping playback
// and stepping the mode when typed on the window.
TEST_F(SettingsWindow, KeysTypedInThePanelRunNoPlayerCommands) {
  form->CheckBoxFullDir->setChecked(false);
  // A 20-second tone keeps playback running through the typing.
  open(tone(QStringLiteral("song.wav"), 20));
  ASSERT_FALSE(form->Stopped);
  ASSERT_NO_FATAL_FAILURE(openPanel());
  showPage("ts_cddb");
  for (const char* name : {"edt_proxy", "edt_port", "edt_proxyuser", "edt_proxypass", "edt_cddbmail"}) {
    SCOPED_TRACE(name);
    QLineEdit* edit = control<QLineEdit>(name);
    // The port gets digits because its filter would drop the letters.
    type(edit, name == std::string("edt_port") ? QStringLiteral("80") : QStringLiteral("sam mop"));
    EXPECT_FALSE(edit->text().isEmpty());
  }
  EXPECT_FALSE(form->Stopped) << "\"s\" stopped playback";
  EXPECT_EQ(form->CurrentMode, 0) << "\"m\" stepped the mode";
  EXPECT_EQ(control<QLineEdit>("edt_proxyuser")->text(), QStringLiteral("sam mop"));

  showPage("ts_general");
  auto* sampleFloat = control<QCheckBox>("cbox_en32");
  sampleFloat->setFocus();
  // Space on the focused check box toggles it; a "Pause" title would mean the key also reached the
  // player.
  QTest::keyClick(sampleFloat, Qt::Key_Space);
  EXPECT_TRUE(sampleFloat->isChecked());
  EXPECT_FALSE(form->windowTitle().startsWith(QStringLiteral("Pause"))) << form->windowTitle().toStdString();
}

// ---- IR RC ----

class SettingsRemote : public SettingsWindow {
 protected:
  void SetUp() override {
    SettingsWindow::SetUp();
    // The pty pair stands as the IR box; the window opens its port path on Ok.
    ASSERT_TRUE(pty.start());
  }
  // FormClose runs here, before the fixture's members, the pty among them, are destroyed.
  void TearDown() override { form->FormClose(); }
  // fromBox reads what the window wrote to the port, from the pty's other end.
  QByteArray fromBox(int count) { return pty.readPeer(count, 3000); }

  QTemporaryDir ptyDir;
  // ptyDir is declared first, so it exists before pty is built with its path.
  test::PtyPair pty{ptyDir.path(), QStringLiteral("ir")};
};

TEST_F(SettingsRemote, OkWithUseIrOpensTheStoredPortEvenUnlistedAndSendsThePowerThenTheBacklight) {
  const struct {
    const char* name;
    QString power;
  } cases[] = {
      {"power on", "on"},
      {"power off", "off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->Stored.irPort = pty.portPath();
    form->Stored.powerState = c.power;
    ASSERT_NO_FATAL_FAILURE(openPanel());
    auto* ports = control<QComboBox>("cbox_comPort");
    // The stored path is shown even though a port scan would not list a pty.
    EXPECT_EQ(ports->currentText(), pty.portPath()) << "listed although no scan finds a pty";
    control<QCheckBox>("cb_useIRRC")->setChecked(true);
    ok();
    EXPECT_EQ(form->Stored.irPort, pty.portPath());
    EXPECT_TRUE(form->Stored.useIr);
    EXPECT_TRUE(form->RemotePortOpen());
    const QByteArray received = fromBox(64);  // the display's lines may follow
    // Power comes first, "#1" for on and "#0" for off, and "#3" follows somewhere later.
    EXPECT_TRUE(received.startsWith(c.power == "on" ? "#1" : "#0")) << received.toStdString();
    EXPECT_TRUE(received.contains("#3")) << received.toStdString();
  }
}

TEST_F(SettingsRemote, TheCloseButtonLeavesThePortAndMplayerRefillsTheGrid) {
  form->Stored.irPort = pty.portPath();
  ASSERT_NO_FATAL_FAILURE(openPanel());
  showPage("ts_irrc");
  QTableWidget* grid = panel()->remoteGrid();
  const QString firstCommand = grid->item(0, 0)->text();
  // Switching the radio buttons swaps the command set in the grid, and switching back restores the
  // first command.
  control<QRadioButton>("rb_mplayer")->click();
  EXPECT_NE(grid->item(0, 0)->text(), firstCommand);
  control<QRadioButton>("rb_tavelo")->click();
  EXPECT_EQ(grid->item(0, 0)->text(), firstCommand);

  // Both the cleared port and the checked box are discarded by close, so the remote port stays
  // closed.
  control<QComboBox>("cbox_comPort")->setCurrentIndex(-1);
  control<QCheckBox>("cb_useIRRC")->setChecked(true);
  close();
  EXPECT_EQ(form->Stored.irPort, pty.portPath());
  EXPECT_FALSE(form->Stored.useIr);
  EXPECT_FALSE(form->RemotePortOpen());
}

// With no stored port the box has no selection, and Ok stores an empty path rather than some
// listed port.
TEST_F(SettingsWindow, WithNothingStoredTheIrPortStaysEmpty) {
  form->Stored.irPort.clear();
  ASSERT_NO_FATAL_FAILURE(openPanel());
  EXPECT_EQ(control<QComboBox>("cbox_comPort")->currentIndex(), -1);
  ok();
  EXPECT_EQ(form->Stored.irPort, QString());
}

// ---- Geometry ----

TEST_F(SettingsWindow, ThePanelOpensBelowTheRadioInNetRadioAndBelowTheDisplayElsewhere) {
  const struct {
    const char* name;
    int mode;
    QPoint place;
    // heightAboveFrame is what the opening adds on top of FrameHeight: 309 in Net Radio and 382 in
    // Audio Files, with the panel at y 140 or y 200.
    int heightAboveFrame;
  } cases[] = {
      {"Net Radio", 2, {20, 140}, 309},
      {"Audio Files", 0, {20, 200}, 382},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enterMode(c.mode);
    // A height of 1 rolls the window up, so opening the panel has to grow it to the expected
    // height.
    form->resize(form->width(), 1);  // rolled up to its caption
    ASSERT_NO_FATAL_FAILURE(openPanel());
    EXPECT_EQ(panel()->pos(), c.place);
    EXPECT_EQ(form->height(), form->FrameHeight + c.heightAboveFrame);
    // The panel opens on the General page each time.
    EXPECT_EQ(pages()->currentWidget()->objectName(), QStringLiteral("ts_general"));
    close();
  }
}

// ---- Keyboard and accessibility ----

bool focusable(const QWidget* widget, const QWidget* page) {
  // A control is counted when it is visible within the page, enabled, and takes Tab focus.
  return widget->isVisibleTo(page) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

QList<QWidget*> focusableControls(QWidget* page) {
  QList<QWidget*> found;
  // findChildren searches the whole tree, so controls nested inside group boxes are included.
  for (QWidget* child : page->findChildren<QWidget*>())
    if (focusable(child, page)) found << child;
  return found;
}

// Tab stops at the checked button of a group of radio buttons; arrows move within the group.
QList<QWidget*> tabStops(QWidget* page) {
  QList<QWidget*> stops;
  for (QWidget* control : focusableControls(page)) {
    const auto* radio = qobject_cast<QRadioButton*>(control);
    // Unchecked radio buttons are dropped because Tab skips them.
    if (!radio || radio->isChecked()) stops << control;
  }
  return stops;
}

TEST_F(SettingsWindow, EveryFocusableControlHasAnAccessibleName) {
  ASSERT_NO_FATAL_FAILURE(openPanel());
  for (int page = 0; page < pages()->count(); ++page) {
    pages()->setCurrentIndex(page);
    // Controls on hidden pages fail isVisibleTo, so each pass covers the current page plus the
    // panel's own buttons.
    for (QWidget* widget : focusableControls(panel())) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
      ASSERT_NE(accessible, nullptr) << widget->objectName().toStdString();
      EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
          << widget->objectName().toStdString() << " on page " << page;
    }
  }
  EXPECT_EQ(QAccessible::queryAccessibleInterface(panel()->soundFontGrid())->text(QAccessible::Name), "Sound Fonts");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(panel()->remoteGrid())->text(QAccessible::Name), "IR commands");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(control<QPushButton>("BordClose"))->text(QAccessible::Name), "Close");
}

TEST_F(SettingsWindow, TabReachesEveryControlOfEachPageInReadingOrder) {
  ASSERT_NO_FATAL_FAILURE(openPanel());
  for (int page = 0; page < pages()->count(); ++page) {
    pages()->setCurrentIndex(page);
    QWidget* current = pages()->widget(page);
    const QList<QWidget*> expected = tabStops(current);
    ASSERT_FALSE(expected.isEmpty());
    // Starting from the tab bar means the first Tab enters the page.
    pages()->tabBar()->setFocus();
    QList<QWidget*> reached;
    // The 20-step bound ends the loop if focus cycles without reaching every expected stop.
    for (int step = 0; step < 20 && reached.size() < expected.size(); ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focused = QApplication::focusWidget();
      // Only the first visit to each control counts, so the reached order is the order of first
      // arrival.
      if (current->isAncestorOf(focused) && !reached.contains(focused)) reached << focused;
    }
    QStringList names;
    for (QWidget* widget : reached) names << widget->objectName();
    QStringList wanted;
    for (QWidget* widget : expected) wanted << widget->objectName();
    EXPECT_EQ(names, wanted) << "page " << page;
  }
  auto* playerSet = control<QRadioButton>("rb_tavelo");
  playerSet->setFocus();
  // Right arrow moves both focus and check to the next radio button in the group.
  QTest::keyClick(playerSet, Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), control<QRadioButton>("rb_mplayer"));
  EXPECT_TRUE(control<QRadioButton>("rb_mplayer")->isChecked());
}

TEST_F(SettingsWindow, CtrlTabChangesPagesEnterAppliesAndEscapeCloses) {
  ASSERT_NO_FATAL_FAILURE(openPanel());
  auto* first = control<QComboBox>("CBfirst");
  first->setFocus();
  // Ctrl+Tab and Ctrl+PageDown each move one page forward, from page 0 to 1 to 2.
  QTest::keyClick(first, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pages()->currentIndex(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(pages()->currentIndex(), 2);

  auto* proxy = control<QLineEdit>("edt_proxy");
  type(proxy, QStringLiteral("cache.lan"));
  // Return in an edit applies like Ok: the panel closes and the typed proxy is stored.
  QTest::keyClick(proxy, Qt::Key_Return);
  EXPECT_FALSE(shown());
  EXPECT_EQ(form->Stored.proxyHost, QStringLiteral("cache.lan"));

  ASSERT_NO_FATAL_FAILURE(openPanel());
  chooseOrder({2, 1, 0});
  first->setFocus();
  // Escape acts like the close button and discards the order chosen just before.
  QTest::keyClick(first, Qt::Key_Escape);
  EXPECT_FALSE(shown());
  EXPECT_EQ(panel()->modeOrder(), kDefaultModeOrder);
}

// ---- What is stored ----

TEST_F(SettingsWindow, SettingsIniIsReadableByItsOwnerAlone) {
  // The password goes into the file, and FormClose writes Settings.ini; the check allows only
  // owner read and write, 0600.
  form->Stored.proxyPassword = QStringLiteral("secret");
  form->FormClose();
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(program_.path() + "Settings.ini").constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsWindow, AFontPathOrRecordFolderWithACaretIsRefused) {
  const QString kRefusal = QStringLiteral("A \"^\" can't be stored in a setting.");
  ASSERT_NO_FATAL_FAILURE(openPanel());
  showPage("ts_audio");
  QTableWidget* grid = panel()->soundFontGrid();
  // The queued choice is what the file dialog returns on the double click.
  form.dialogs.chosenFiles.enqueue({QStringLiteral("/odd^name/x.sf2")});
  grid->setCurrentCell(0, 1);
  emit grid->cellDoubleClicked(0, 1);
  EXPECT_EQ(form.dialogs.messages, QStringList{kRefusal});
  EXPECT_EQ(grid->item(0, 1)->text(), QString());
  close();

  form.dialogs.messages.clear();
  const QString before = form->Stored.recordRoot;
  // The record settings panel opens for the Radio set with the stored record root, so a refusal
  // must leave that root unchanged.
  form->recordSettingsPanel()->open(RecordSettingsSet::Radio, {before, 0, 0});
  auto* folder = form->findChild<QLineEdit*>(QStringLiteral("ERecDir"));
  ASSERT_TRUE(folder->isVisibleTo(&*form));
  form.dialogs.chosenFolders.enqueue(QStringLiteral("/rec^ordings"));
  form->findChild<QPushButton*>(QStringLiteral("BRecDir"))->click();
  EXPECT_EQ(form.dialogs.messages, QStringList{kRefusal});
  EXPECT_EQ(folder->text(), before);
  // A typed "^" is dropped from the folder edit, as is a chosen folder containing one.
  type(folder, QStringLiteral("^"));
  EXPECT_EQ(folder->text(), before);
}

}  // namespace
