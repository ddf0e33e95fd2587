// The side panels as the user meets them: each control found by its name, each action reported
// through the panel's own signal, the mode order kept apart from the boxes being edited.
#include "app/equalizer_panel.h"
#include "app/settings_panel.h"
#include "app/sleep_panel.h"
#include "app/tag_panel.h"
#include "program_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavelo;

namespace {

// Each test gets its own temporary program folder and a window on it with recorded dialogs;
// members are built in declaration order, so folder and dialogs exist before form takes them.
class Panels : public ::testing::Test {
 protected:
  ProgramFolder folder;
  RecordingDialogs dialogs;
  TFormMyTavelo form{dialogs, folder.path()};

  template <class Widget>
  Widget* find(const QString& name) {
    // A child that is missing or of another type adds a non-fatal failure naming it, and null is
    // returned.
    auto* found = form.findChild<Widget*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
};

// A slider's object name, the band index bandChanged must carry, the action applied to the slider,
// the gain in dB expected, and the label that must show that gain.
struct BandCase {
  const char* bar;
  int band;
  QAbstractSlider::SliderAction move;
  int gainDb;
  const char* gainLabel;
};

TEST_F(Panels, MovingABandSliderReportsItsBandAndGainAndShowsTheGain) {
  // Minimum gives +15 and maximum gives -15, so the gain runs opposite to the slider's value; from
  // 0 dB, a single step add gives -1 and a single step sub gives +1.
  const BandCase cases[] = {
      {"tbar_80", 0, QAbstractSlider::SliderToMinimum, 15, "lab_f1"},     // the top is +15 dB
      {"tbar_440", 2, QAbstractSlider::SliderToMaximum, -15, "lab_f3"},   // the bottom -15 dB
      {"tbar_2400", 4, QAbstractSlider::SliderSingleStepAdd, -1, "lab_f5"},
      {"tbar_14000", 6, QAbstractSlider::SliderSingleStepSub, 1, "lab_f7"},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.bar);
    // A fresh spy for each case, so only that case's one emission is counted.
    QSignalSpy changes(form.eqPanel(), &EqualizerPanel::bandChanged);
    find<QSlider>(c.bar)->triggerAction(c.move);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toInt(), c.band);
    EXPECT_EQ(changes[0][1].toInt(), c.gainDb);
    EXPECT_EQ(find<QLabel>(c.gainLabel)->text(), QString::number(c.gainDb));
  }
}

// Start-up sets the box from the settings file: that must reach the listeners as a click does.
TEST_F(Panels, EnableEqReportsEveryChangeWhetherClickedOrSetFromTheSettings) {
  // The spy exists before the click, so the click and both enable calls are counted: true from the
  // click, false from the first call, nothing from the repeat.
  QSignalSpy toggles(form.eqPanel(), &EqualizerPanel::enabledToggled);
  // Form and panel are shown so that the mouse click at the box's centre reaches a visible box.
  form.show();
  form.eqPanel()->show();
  auto* box = find<QCheckBox>("cbox_enEQ");
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  form.eqPanel()->enable(false);
  form.eqPanel()->enable(false);  // no change, nothing to report
  ASSERT_EQ(toggles.size(), 2);
  EXPECT_TRUE(toggles[0][0].toBool());
  EXPECT_FALSE(toggles[1][0].toBool());
  EXPECT_FALSE(form.eqPanel()->enabled());
}

struct ButtonCase {
  const char* panel;
  const char* button;
  const char* signal;  // SIGNAL() text the click must emit once
  bool hidesPanel;
};

// The settings panel's "Ok" applies through a started window: settings_panel_test.cpp.
TEST_F(Panels, EachPanelButtonEmitsItsSignalAndCloseButtonsHideTheirPanel) {
  const ButtonCase cases[] = {
      {"p_EQ", "btn_closeEQ", SIGNAL(closed()), true},
      {"p_sleep", "Button1", SIGNAL(closed()), true},
      {"p_ID3info", "btn_ID3infoClose", SIGNAL(closed()), true},
      {"p_settings", "BordClose", SIGNAL(closed()), true},
      {"p_sleep", "btn_sleep", SIGNAL(startStopClicked()), false},
      {"p_radioSet", "BNetSettingsClose", SIGNAL(closed()), true},
      {"p_radioSet", "BnetOk", SIGNAL(okClicked()), false},
      {"p_radioSet", "btn_back", SIGNAL(previousClicked()), false},
      {"p_radioSet", "btn_for", SIGNAL(nextClicked()), false},
      {"p_recSet", "BRecSetClose", SIGNAL(closed()), true},
      {"p_recSet", "RecSetOk", SIGNAL(okClicked()), true},  // the window stores the settings and hides it
      {"p_recSet", "BRecDir", SIGNAL(chooseFolderClicked()), false},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.button);
    auto* panel = find<QWidget>(c.panel);
    // The panel is shown before the click so that isHidden tells whether that click hid it; it is
    // hidden again afterwards so each case starts alike.
    panel->show();
    QSignalSpy emitted(panel, c.signal);
    find<QPushButton>(c.button)->click();
    EXPECT_EQ(emitted.size(), 1);
    EXPECT_EQ(panel->isHidden(), c.hidesPanel);
    panel->hide();
  }
}

TEST_F(Panels, TagFieldsAreReadOnly) {
  form.tagPanel()->show();
  auto* title = find<QLineEdit>("ed_Title");
  title->setFocus();
  QTest::keyClicks(title, "typed");
  EXPECT_TRUE(title->text().isEmpty());
}

// orderInForce is the order last applied, while modeOrder reads the boxes: shown {1,2,0}, then
// CBfirst set to 2 and CBthird set to 1, gives {2,2,1} while {1,2,0} stays in force, and BordClose
// puts the boxes back to it.
TEST_F(Panels, TheModeOrderIsWhatTheBoxesSelectAndTheCloseButtonPutsTheOrderInForceBack) {
  SettingsPanel* settings = form.settingsPanel();
  settings->setOrderInForce({1, 2, 0});
  settings->showModeOrder({1, 2, 0});
  find<QComboBox>("CBfirst")->setCurrentIndex(2);
  find<QComboBox>("CBthird")->setCurrentIndex(1);
  EXPECT_EQ(settings->modeOrder(), (ModeOrder{2, 2, 1}));
  EXPECT_EQ(settings->orderInForce(), (ModeOrder{1, 2, 0}));
  settings->show();
  find<QPushButton>("BordClose")->click();
  EXPECT_EQ(settings->modeOrder(), (ModeOrder{1, 2, 0}));
}

TEST(PanelsAtClosing, TheOrderInForceIsStoredNotTheBoxesStillBeingEdited) {
  ProgramFolder folder;
  // The settings file is ten CR LF lines; only the line at index 9, "120", is checked after
  // closing.
  folder.write("Settings.ini", crlfLines({"/rec", "10", "", " ", "1", "0", "0^4^", "", "0", "120"}));
  {
    StartedForm form(folder);
    ASSERT_TRUE(form.create());
    form->settingsPanel()->findChild<QComboBox*>(QStringLiteral("CBfirst"))->setCurrentIndex(0);
    form->FormClose();
  }
  // The inner scope has ended, so the window is destroyed before the file is read back.
  const QStringList lines = QString::fromUtf8(folder.read("Settings.ini")).split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 9);
  EXPECT_EQ(lines[9], "120");
}

}  // namespace
