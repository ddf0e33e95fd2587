// Every control of the window exists under its name with its designed caption, hint and state.
#include "app/equalizer_panel.h"
#include "app/glyphs.h"
#include "app/settings_panel.h"
#include "app/sleep_panel.h"
#include "program_folder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavelo;

namespace {

// One row of kControls: the object name to look up, the text captionOf must return and the exact
// toolTip. An empty string requires the widget to report no text of that kind, so a caption or
// hint added later fails the row.
struct ControlCase {
  const char* name;
  QString caption;  // text, group title, glyph code, or the caption beside an edit, list or grid
  QString hint;
};

// Returns one text per widget, tried in a fixed order: a non-empty glyphOf code wins, then a
// button's text, a label's text, a group box's title, and for every other widget the
// accessibleName. Because the glyph is tried first, a button that glyphOf reports on is compared
// by its glyph code and never by text().
QString captionOf(const QWidget* widget) {
  if (const QString glyph = glyphOf(widget); !glyph.isEmpty()) return glyph;
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  return widget->accessibleName();
}

// Each test gets its own ProgramFolder, RecordingDialogs and window. Keep the members in this
// order: C++ initialises them in declaration order, and form is built from dialogs and
// folder.path(), so both must exist before it.
class ControlsTest : public ::testing::Test {
 protected:
  ProgramFolder folder;
  RecordingDialogs dialogs;
  TFormMyTavelo form{dialogs, folder.path()};

  // findChild searches all descendants by default and returns nullptr when no widget has that
  // name.
  QWidget* find(const char* name) { return form.findChild<QWidget*>(QLatin1String(name)); }
  // findChild<Widget*> yields nullptr both when the name is absent and when the widget under it is
  // of another class. The failure is recorded against the name without ending the test, and the
  // pointer is returned as found.
  template <class Widget>
  Widget* findAs(const char* name) {
    auto* found = form.findChild<Widget*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
};

// Expected name, caption and hint of each control, grouped by panel. Controls inside hidden panels
// are listed too, since findChild finds hidden widgets as well.
const ControlCase kControls[] = {
    {"CheckBoxFullDir", "Play Full Dir", ""},
    {"ChBoxRep", "Repeat", ""},
    {"CBCDdrives", "", ""},
    {"ButtonOpen", "Open", ""},
    {"BLockUnlock", u"\u041F"_qs, ""},
    {"ButtonPrev", "9", "Back (B)"},
    {"ButtonPlay", "4", "Play (P)"},
    {"ButtonPause", ";", "Pause (Space)"},
    {"ButtonStop", "<", "Stop (S)"},
    {"ButtonNext", ":", "Next (N)"},
    {"sb_decode", " =", "Record"},
    {"chb_decodeAll", "", "All Tracks"},
    {"TrackBar1", "", ""},
    {"PBL", "", ""},
    {"PBR", "", ""},
    {"Label13", "L", ""},
    {"Label14", "R", ""},
    {"Label12",
     "- 40       - 20     - 12              - 6             - 3             - 1           0         +1               +3  dB",
     ""},
    {"Panel2", "", ""},
    {"Label9", "00:00", ""},
    {"Label30", "", ""},
    {"LabelOp", "", ""},
    {"PB1", "", ""},
    {"p_info", "", ""},
    {"Label1", "00   00:00", ""},
    {"Label2", "Audio Files", ""},
    {"Label3", "Track    Min   Sec", ""},
    {"Image1", "", "Mode"},
    {"Label16", "0 dB", ""},
    {"Label23", "EQ", "EQ on/off"},
    {"Label29", "sleep", "Sleep mode on/off"},
    {"Label32", "=", "Power On/Off"},
    {"Label33", "i", ""},
    {"Label15", "", ""},
    {"Label34", "", ""},
    {"ListBox1", "", ""},
    // Radio panel and station buttons
    {"p_radio", "", ""},
    {"Label4", "", ""},
    {"Label5", "not playing", ""},
    {"Label6", "", ""},
    {"Label17", "Record", ""},
    {"Label22", "", ""},
    {"BnetRadioPause", ";", "Pause Current Radio (Space)"},
    {"BNetRadioStop", "<", "Stop Current Radio (S)"},
    {"BNetRadioRec", "=", "Start Record"},
    {"btn_LoadRlst", "Load Radio List", ""},
    {"btn_SaveRlst", "Save Radio List", ""},
    {"p_SelButtons", "", ""},
    // Station settings
    {"p_radioSet", "", ""},
    {"Ename", "Name", ""},
    {"Eurl", "URL", ""},
    {"rg_ProxySet", "Proxy Settings", ""},
    {"rg_ProxySet0", "Use proxy [user:pass@]server:port", ""},
    {"rg_ProxySet1", "Use IE proxy settings", ""},
    {"rg_ProxySet2", "Don't use a proxy", ""},
    {"Eproxy", "", ""},
    {"ChBoxSetDefaultProxy", "Set  Proxy for All Connections", ""},
    {"ChBoxForceRec", "Force Encode ", ""},
    {"btn_back", "<", ""},
    {"btn_for", ">", ""},
    {"BnetOk", "Ok", ""},
    {"BNetSettingsClose", "r", ""},
    {"Label27", "", ""},
    // Record settings
    {"p_recSet", "", ""},
    {"ERecDir", "Record Root Directory", ""},
    {"BRecDir", ">>", ""},
    {"RGRecFileFormat", "Record File Format", ""},
    {"RGRecFileFormat0", "MP3 file", ""},
    {"RGRecFileFormat1", "AAC file", ""},
    {"RGRecFileFormat2", "OGG file", ""},
    {"RGRecFileFormat3", "FLAC file", ""},
    {"RGRecFileFormat4", "APE file", ""},
    {"RGRecFileFormat5", "WV file", ""},
    {"RGRecFileFormat6", "WAVE file", ""},
    {"cb_bitrate", "", ""},
    {"RecSetOk", "Ok", ""},
    {"BRecSetClose", "r", ""},
    // Settings
    {"p_settings", "", ""},
    {"pc_settings", "Settings pages", ""},
    {"BordOk", "Ok", ""},
    {"BordClose", "r", ""},
    {"CBfirst", "First", ""},
    {"CBsecond", "Second", ""},
    {"CBthird", "Third", ""},
    {"cbox_en32", "Sample Float", ""},
    {"cbox_priority", "Hight Priority", ""},
    {"cbox_ontop", "Always on Top", ""},
    {"cbox_stray", "Min to SysTray", ""},
    {"cb_audioMixer", "Audio Mixer", ""},
    {"sg_SF2", "Sound Fonts", ""},
    {"chb_useCDDB", "Use CDDB", ""},
    {"cb_CDDBserver", "Server", ""},
    {"edt_cddbmail", "E-mail", ""},
    {"edt_proxy", "Proxy", ""},
    {"edt_port", "Port", ""},
    {"edt_proxyuser", "Username", ""},
    {"edt_proxypass", "Password", ""},
    {"cb_useIRRC", "Use IR RC", ""},
    {"cbox_comPort", "port", ""},
    {"rb_tavelo", "Tavelo", ""},
    {"rb_mplayer", "Mplayer", ""},
    {"sg_rcComm", "IR commands", ""},
    // Equaliser
    {"p_EQ", "", ""},
    {"tbar_80", "", ""},
    {"tbar_190", "", ""},
    {"tbar_440", "", ""},
    {"tbar_1000", "", ""},
    {"tbar_2400", "", ""},
    {"tbar_5600", "", ""},
    {"tbar_14000", "", ""},
    {"lab_f1", "0", ""},
    {"lab_f2", "0", ""},
    {"lab_f3", "0", ""},
    {"lab_f4", "0", ""},
    {"lab_f5", "0", ""},
    {"lab_f6", "0", ""},
    {"lab_f7", "0", ""},
    {"lab_scale", "80       190       440     1000     2400     5600    14000", ""},
    {"cbox_enEQ", "Enable EQ", ""},
    {"btn_closeEQ", "x", ""},
    // Sleep
    {"p_sleep", "", ""},
    {"gb_sleep", "Sleep mode settings", ""},
    {"ed_sleep", "Minutes", ""},
    {"cb_powerOff", "Power Off", ""},
    {"cb_shutdown", "Shutdown PC", ""},
    {"btn_sleep", "Start", ""},
    {"Button1", "r", ""},
    // Tags
    {"p_ID3info", "", ""},
    {"ed_TrackNr", "Track Nr", ""},
    {"ed_Title", "Title", ""},
    {"ed_Artist", "Artist", ""},
    {"ed_Album", "Album", ""},
    {"ed_Genre", "Genre", ""},
    {"ed_Year", "Year", ""},
    {"ed_Comments", "Comments", ""},
    {"btn_ID3infoClose", "x", ""},
};

TEST_F(ControlsTest, EveryControlHasItsNameCaptionAndHint) {
  // SCOPED_TRACE adds the control name to every failure in this iteration. ASSERT_NE returns from
  // the whole test at the first missing name, so the remaining rows go unchecked in that run.
  for (const ControlCase& control : kControls) {
    SCOPED_TRACE(control.name);
    const QWidget* widget = find(control.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(captionOf(widget), control.caption);
    EXPECT_EQ(widget->toolTip(), control.hint);
  }
}

// Checks the top-level window without showing it: its object name, startup title, minimize button
// without maximize button, and class name.
TEST_F(ControlsTest, WindowStartsAsDesigned) {
  EXPECT_EQ(form.objectName(), "FormMyTavelo");
  EXPECT_EQ(form.windowTitle(), "Loading Tavelo ...");
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  // metaObject()->className() gives the namespace-qualified name only for a class that declares
  // its own meta-object; otherwise the nearest base class's name is reported.
  EXPECT_STREQ(form.metaObject()->className(), "tavelo::TFormMyTavelo");
}

// The form is never shown, so isVisible would be false for every child. isHidden instead reports a
// widget hidden in its own right, one that stays hidden when its parent is shown. The first list
// must start hidden, the second disabled.
TEST_F(ControlsTest, HiddenAndDisabledAsDesigned) {
  for (const char* name : {"CBCDdrives", "BLockUnlock", "Label30", "LabelOp", "Label32", "Label34", "p_radio",
                           "p_SelButtons", "p_radioSet", "p_recSet", "p_settings", "p_EQ", "p_sleep", "p_ID3info",
                           "Label17", "btn_LoadRlst", "btn_SaveRlst"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(find(name)->isHidden());
  }
  for (const char* name : {"ButtonPrev", "ButtonPlay", "ButtonPause", "ButtonStop", "ButtonNext", "PB1", "cb_powerOff"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(find(name)->isEnabled());
  }
}

TEST_F(ControlsTest, InitialValuesAndRanges) {
  EXPECT_TRUE(form.CheckBoxFullDir->isChecked());
  EXPECT_FALSE(form.ChBoxRep->isChecked());
  // TrackBar1 spans 0 to 60 with a tick every 2 steps, which gives 31 tick positions.
  EXPECT_EQ(form.TrackBar1->minimum(), 0);
  EXPECT_EQ(form.TrackBar1->maximum(), 60);
  EXPECT_EQ(form.TrackBar1->tickInterval(), 2);
  for (const ValueBar* bar : {form.PBL, form.PBR, form.PB1}) {
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
  }
  // The band sliders are reached through bar(band) for every band up to kBands rather than by
  // name. Each must be vertical, with maximum 30 and value 15 at start.
  for (int band = 0; band < EqualizerPanel::kBands; ++band) {
    const QSlider* bar = form.eqPanel()->bar(band);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(bar->maximum(), 30);
    EXPECT_EQ(bar->value(), 15);
  }
  EXPECT_TRUE(findAs<QRadioButton>("RGRecFileFormat0")->isChecked());
  const auto* bitrates = findAs<QComboBox>("cb_bitrate");
  // Only the count and the fifth entry (index 4) are pinned, so the other six bitrate texts may
  // change without failing.
  EXPECT_EQ(bitrates->count(), 7);
  EXPECT_EQ(bitrates->itemText(4), "192 kbps");
  EXPECT_EQ(form.sleepPanel()->minutesEdit()->text(), "20");
  // HiddenAndDisabledAsDesigned requires cb_powerOff to be disabled; a checkbox keeps its checked
  // state while disabled.
  EXPECT_TRUE(findAs<QCheckBox>("cb_powerOff")->isChecked());
  EXPECT_TRUE(findAs<QRadioButton>("rb_tavelo")->isChecked());
  EXPECT_EQ(findAs<QLineEdit>("edt_proxypass")->echoMode(), QLineEdit::Password);
  // All three order combos must list the same three modes in this order. Which entry each box
  // selects is not checked here.
  const QStringList modes{"Audio Files", "Audio CD", "Net Radio"};
  for (const char* name : {"CBfirst", "CBsecond", "CBthird"}) {
    const auto* box = findAs<QComboBox>(name);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    EXPECT_EQ(items, modes);
  }
  EXPECT_EQ(form.settingsPanel()->modeOrder(), kDefaultModeOrder);
  EXPECT_EQ(form.settingsPanel()->orderInForce(), kDefaultModeOrder);
}

// The settings tabs must be these four pages in this order. The sound font grid must have two
// columns, and the IR command table 3 columns by 30 rows with "Rep." heading the third column.
TEST_F(ControlsTest, SettingsPagesAndGrids) {
  const auto* tabs = findAs<QTabWidget>("pc_settings");
  QStringList pages;
  for (int i = 0; i < tabs->count(); ++i) pages << tabs->tabText(i);
  EXPECT_EQ(pages, QStringList({"General", "Audio", "CDDB", "IR RC"}));
  EXPECT_EQ(form.settingsPanel()->soundFontGrid()->columnCount(), 2);
  const auto* commands = findAs<QTableWidget>("sg_rcComm");
  EXPECT_EQ(commands->columnCount(), 3);
  EXPECT_EQ(commands->rowCount(), 30);  // plus the header row
  EXPECT_EQ(commands->horizontalHeaderItem(2)->text(), "Rep.");
}

// Timer1 ticks every 200 ms and Timer2 every 100 ms, and neither runs before playback. OpenDialog1
// and SaveDialog1 are reached with '.', so their settings are plain data checked without opening a
// dialog. The save filter uses the description|pattern form.
TEST_F(ControlsTest, NonVisualParts) {
  EXPECT_EQ(form.Timer1->interval(), 200);
  EXPECT_EQ(form.Timer2->interval(), 100);
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_FALSE(form.Timer2->isActive());
  EXPECT_EQ(form.OpenDialog1.title, "Open Audio File");
  EXPECT_TRUE(form.OpenDialog1.fileMustExist);
  EXPECT_EQ(form.SaveDialog1.filter, "Radio List Files (*.rls)|*.rls");
  EXPECT_EQ(form.SaveDialog1.defaultSuffix, "rls");
  EXPECT_TRUE(form.SaveDialog1.confirmOverwrite);
  EXPECT_EQ(form.TrayIcon1->toolTip(), "Kolt Tavelo");
  // ASSERT rather than EXPECT, because the next line reads entry 2, which needs at least three
  // entries.
  ASSERT_EQ(form.IList1.size(), 3);
  EXPECT_EQ(form.IList1[2].size(), QSize(32, 32));
}

// Expected items of one menu, looked up by object name. Separators are written "-", so a single
// list compares captions and separator positions together.
struct MenuCase {
  const char* menu;
  QStringList items;  // captions; "-" for a separator
};

TEST_F(ControlsTest, MenusListTheirItemsInOrder) {
  const MenuCase menus[] = {
      {"PUM1",
       {"Pause", "Play", "Stop", "-", "Search with Tunatic", "Search Caption in Google", "Copy Caption ot Clipboard", "-",
        "Restore Tavelo", "Help", "Close Tavelo", "Cancel Operation"}},
      {"PM1", {"Play track", "Read ID3 info", "Delete track from list"}},
  };
  for (const MenuCase& menu : menus) {
    SCOPED_TRACE(menu.menu);
    const auto* found = form.findChild<QMenu*>(QLatin1String(menu.menu));
    ASSERT_NE(found, nullptr);
    QStringList items;
    // Each action maps to its text or "-". The whole list is compared, so an added, missing or
    // reordered item fails.
    for (const QAction* action : found->actions()) items << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(items, menu.items);
  }
  // The default action is matched by objectName, which need not equal its caption.
  EXPECT_EQ(form.PUM1->defaultAction()->objectName(), "RestoreTavelo");
}

}  // namespace
