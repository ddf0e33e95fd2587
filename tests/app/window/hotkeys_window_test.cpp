// The hot keys' actions and the window commands on the offscreen window, where the X11 layers
// themselves do nothing (tests/e2e/keys presses the keys on a real desktop).
#include "app/settings_panel.h"
#include "modes_fixture.h"

#include <QCheckBox>
#include <QSlider>
#include <QWindow>

using namespace tavelo;

namespace {

// The fixture is empty and only gives these tests their own suite name over ModesWindow.
class HotKeysWindow : public ModesWindow {};

TEST_F(HotKeysWindow, EachHotKeyActsOnTheVolumeOrTheWindow) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Starting at 20 makes one step either way visible: 20 → 21 → 20.
  form().TrackBar1->setValue(20);
  const struct {
    const char* name;
    int id;
    int volume;
    bool minimised;
  } cases[] = {
      {"1: volume one step up", 1, 21, false},
      {"2: volume one step down", 2, 20, false},
      {"4: minimise", 4, 20, true},
      {"3: restore", 3, 20, false},
      {"an unknown id does nothing", 9, 20, false},
  };
  // The cases run in order on the same window, and each expects the state left by the one before.
  // Id 1 takes 20 to 21, id 2 brings it back to 20, id 4 minimises, id 3 restores, and id 9 leaves
  // everything as it is.
  for (const auto& c : cases) {
    form().HotKeyPressed(c.id);
    EXPECT_EQ(form().TrackBar1->value(), c.volume) << c.name;
    EXPECT_EQ(form().isMinimized(), c.minimised) << c.name;
    // Minimising must not hide the window, so visibility is checked after every id.
    EXPECT_TRUE(form().isVisible()) << c.name;
  }
}

TEST_F(HotKeysWindow, RestoreShowsAWindowHiddenAway) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The window is hidden rather than minimised, so restore (id 3) must also show it again.
  form().hide();
  form().HotKeyPressed(3);
  EXPECT_TRUE(form().isVisible());
  EXPECT_FALSE(form().isMinimized());
}

TEST_F(HotKeysWindow, AlwaysOnTopChangesTheFlagAndKeepsTheWindowShownInPlace) {
  ASSERT_NO_FATAL_FAILURE(start());
  auto* box = form().settingsPanel()->findChild<QCheckBox*>(QStringLiteral("cbox_ontop"));
  ASSERT_NE(box, nullptr);
  // The geometry is taken before any toggle. Changing window flags in Qt hides the widget, so both
  // visibility and place are checked after each change.
  const QRect place = form().geometry();
  for (const bool on : {true, false}) {
    box->setChecked(on);
    EXPECT_EQ(form().windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
    // The widget's flags and the native window's flags are checked separately.
    EXPECT_EQ(form().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), on);
    EXPECT_TRUE(form().isVisible()) << "checked " << on;
    EXPECT_EQ(form().geometry(), place) << "checked " << on;
  }
}

TEST_F(HotKeysWindow, OffX11TheRemoteKeysAndTheCompanionDoNothing) {
  ASSERT_NO_FATAL_FAILURE(start());
  form().SetRemoteKeys(true);
  form().SetRemoteKeys(false);
  form().SearchWithTunaticClick();
  EXPECT_FALSE(form().CompanionRunning());
  EXPECT_TRUE(form().isVisible());
}

TEST_F(HotKeysWindow, HotKeysDoNothingWhileClosing) {
  ASSERT_NO_FATAL_FAILURE(start());
  form().TrackBar1->setValue(20);
  form().Closing = true;
  form().HotKeyPressed(1);
  form().HotKeyPressed(4);
  EXPECT_EQ(form().TrackBar1->value(), 20);
  EXPECT_FALSE(form().isMinimized());
  form().Closing = false;
}

}  // namespace
