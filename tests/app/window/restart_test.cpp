// Ok on the settings panel against a real sound server with two sinks: only another device,
// told apart by the sink's name, restarts the player; closing has saved it before the new copy
// starts; a copy that cannot start is reported. The new copy's start is recorded here; the end to
// end test starts the real one.
#include "app/record_settings_panel.h"
#include "app/settings_panel.h"
#include "cd_images.h"
#include "program_folder.h"
#include "pty_pair.h"
#include "pulse_control.h"
#include "refused_priority.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct RecordedStart {
  QString program;
  QString folder;
  QString mixerLineThen;  // line 9 of Settings.ini when the new copy started
  // Measured by okClock_, which pressOk starts just before the click.
  qint64 msAfterOk = 0;
};

// Runs against a real sound server whose default sink is "nullsink", with one more sink, "second",
// loaded for each case.
class RestartOnPulse : public ::testing::Test {
 public:  // the cases act on it from outside
  // Loaded on every SetUp, so each case starts with two sinks: nullsink and second.
  void SetUp() override { loadSink("second", "Second"); }
  void TearDown() override {
    // The window is destroyed first, so its closing runs before the sinks are unloaded. The
    // default sink is then set back, because some cases change it.
    form_.reset();
    for (const QString& module : modules_) pactl({"unload-module", module});
    pactl({"set-default-sink", "nullsink"});
  }

  void loadSink(const QString& name, const QString& description) {
    // pactl prints the new module's number. Empty output means the load failed, and the number is
    // kept so the sink can be unloaded by name.
    const QString module = pactl({"load-module", "module-null-sink", "sink_name=" + name,
                                  "sink_properties=device.description=" + description})
                               .trimmed();
    ASSERT_FALSE(module.isEmpty()) << name.toStdString();
    modules_[name] = module;
  }
  // take removes the entry, so TearDown does not unload the same module again.
  void unloadSink(const QString& name) { pactl({"unload-module", modules_.take(name)}); }
  bool mixerLists(int sinks) const { return waitFor([&] { return (*form_)->AudioMixer1->DeviceCount() == sinks; }); }
  // The window learns of a new default sink by its own event, which may come after the sink's.
  bool makeDefault(const QString& sink) const {
    pactl({"set-default-sink", sink});
    // Index 0 of the window's list is the default sink, so this waits until the window has seen
    // the change.
    return waitFor([&] { return (*form_)->AudioMixer1->DeviceNameOf(0) == sink; });
  }

  // The window on mixer number mixerId, its new copy's start recorded instead of made.
  void start(int mixerId) {
    folder_.write("Settings.ini", crlfLines({"/rec", "48", folder_.path() + "RLists/Tavelo.rls", "", "1", "0", "", "",
                                             QString::number(mixerId)}));
    form_ = std::make_unique<StartedForm>(folder_);
    ASSERT_TRUE(form_->create());
    (*form_)->StartNewCopy = [this](const QString& program, const QString& folder) {
      starts_ << RecordedStart{program, folder, mixerLine(), okClock_.elapsed()};
      return std::optional<QString>();
    };
  }
  QComboBox* mixerList() { return (*form_)->settingsPanel()->mixerList(); }
  // The user opens the panel and picks a sink, or nothing ("").
  void choose(const QString& sink) {
    (*form_)->Image1ContextPopup();
    // Sinks are found by name in the item data; -1 leaves nothing selected.
    mixerList()->setCurrentIndex(sink.isEmpty() ? -1 : mixerList()->findData(sink));
  }
  void pressOk() {
    okClock_.start();
    (*form_)->settingsPanel()->findChild<QPushButton*>(QStringLiteral("BordOk"))->click();
  }
  QString mixerLine() const { return QString::fromUtf8(folder_.read("Settings.ini")).split(QStringLiteral("\r\n")).value(8); }

  // Declared before form_, so the guard is built before the window and outlives it.
  RefusedPriorityRaise priorityGuard_;  // start-up and "Hight Priority" ask; this is a shared machine
  ProgramFolder folder_;
  std::unique_ptr<StartedForm> form_;
  // Unloading by name needs the module number pactl returned.
  QMap<QString, QString> modules_;  // sink name -> module
  QList<RecordedStart> starts_;
  QElapsedTimer okClock_;
};

// Sinks: "nullsink" (the default, id 0), then the others in the order they were loaded.
TEST_F(RestartOnPulse, OkWithoutAnotherDeviceNeverRestarts) {
  struct Case {
    const char* what;
    QStringList sinksBefore;  // loaded after "second", before the start
    int mixerInUse;
    QString chosen;
    std::function<void(RestartOnPulse&)> whileOpen;
  };
  const Case cases[] = {
      {"nothing chosen", {}, 1, "", nullptr},
      {"the device in use chosen again", {}, 1, "second", nullptr},
      {"a sink made the default while the panel is open (every id shifts)", {}, 1, "second",
       [](RestartOnPulse& t) {
         t.loadSink("third", "Third");
         ASSERT_TRUE(t.makeDefault("third"));
         ASSERT_TRUE(t.mixerLists(3));
       }},
      {"a sink before the one in use unloaded while the panel is open", {"third"}, 2, "third",
       [](RestartOnPulse& t) {
         t.unloadSink("second");
         ASSERT_TRUE(t.mixerLists(2));
       }},
      {"the device in use unloaded while the panel is open", {}, 1, "second",
       [](RestartOnPulse& t) {
         t.unloadSink("second");
         ASSERT_TRUE(t.mixerLists(1));
       }},
  };
  // Each case needs fresh sinks and a fresh window, so TearDown and SetUp are run by hand between
  // cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& sink : c.sinksBefore) loadSink(sink, sink.toUpper());
    start(c.mixerInUse);
    // The count is nullsink, second, and any sinks loaded before the start.
    ASSERT_TRUE(mixerLists(2 + int(c.sinksBefore.size())));
    ASSERT_EQ((*form_)->AudioMixer1->MixerId(), c.mixerInUse);
    choose(c.chosen);
    if (c.whileOpen) c.whileOpen(*this);
    pressOk();
    EXPECT_TRUE(starts_.isEmpty());
    EXPECT_FALSE((*form_)->Closing) << "the player goes on";
    EXPECT_TRUE(form_->dialogs.messages.isEmpty());
    TearDown();
    SetUp();
    starts_.clear();
  }
}

// The number stored is the chosen sink's id when Ok is pressed, so the new copy finds that sink
// even when the ids have shifted since the panel was filled.
TEST_F(RestartOnPulse, AnotherDeviceIsSavedBeforeTheNewCopyStarts) {
  struct Case {
    const char* what;
    bool defaultChangedWhileOpen;
    QString storedNumber;
  };
  // Second has id 1 at first. Once third is loaded and made the default, second's id is 2, and 2
  // is what must be stored.
  const Case cases[] = {
      {"the second sink chosen", false, "1"},
      {"the second sink chosen, a new default sink loaded meanwhile", true, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(0);
    ASSERT_TRUE(mixerLists(2));
    choose("second");
    if (c.defaultChangedWhileOpen) {
      loadSink("third", "Third");
      ASSERT_TRUE(makeDefault("third"));
      ASSERT_TRUE(mixerLists(3));
    }
    pressOk();
    ASSERT_EQ(starts_.size(), 1);
    EXPECT_EQ(starts_[0].program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(starts_[0].folder, folder_.path()) << "the program folder";
    EXPECT_EQ(starts_[0].mixerLineThen, c.storedNumber) << "written by closing before the start";
    // At least 1000 ms passes between Ok and the start.
    EXPECT_GE(starts_[0].msAfterOk, 1000) << "the pause for the sound server";
    EXPECT_TRUE((*form_)->Closing);
    EXPECT_TRUE(form_->dialogs.messages.isEmpty());
    const QByteArray saved = folder_.read("Settings.ini");
    // If closing had run a second time when the window is destroyed, the file would have changed
    // after the start.
    form_.reset();
    EXPECT_EQ(folder_.read("Settings.ini"), saved) << "closed once: nothing written after the start";
    TearDown();
    SetUp();
    starts_.clear();
  }
}

TEST_F(RestartOnPulse, ACopyThatCannotStartIsReportedBeforeTheOldOneEnds) {
  start(0);
  ASSERT_TRUE(mixerLists(2));
  (*form_)->StartNewCopy = [](const QString&, const QString& folder) {
    // The real start on a path that does not exist returns a message. The window must report it,
    // and the settings are still saved with second's id, 1.
    return TFormMyTavelo::StartDetachedCopy(QStringLiteral("/nonexistent/tavelo"), folder);
  };
  choose("second");
  pressOk();
  ASSERT_EQ(form_->dialogs.messages.size(), 1);
  const QString message = form_->dialogs.messages[0];
  EXPECT_TRUE(message.startsWith("Tavelo could not be started again: ")) << message.toStdString();
  EXPECT_GT(message.size(), QStringLiteral("Tavelo could not be started again: ").size()) << "with the reason";
  EXPECT_EQ(mixerLine(), "1") << "the settings are saved all the same";
}

// Every setting of lines 1-15 set through the window, saved by the restart onto the second sink,
// read back from the controls of a new player on the same folder and written again unchanged; the
// radio list and the IR commands (the remote on) come back byte for byte as well. The IR receiver
// is a pty, which the port scan does not list: the stored port has to survive each Ok.
TEST_F(RestartOnPulse, EverySettingSurvivesTheRestartAndTheNextClosing) {
  using Form = TFormMyTavelo;
  // Controls are looked up by object name, the same way in the first window and the restarted one.
  const auto find = [](Form& form, const char* name) { return form.findChild<QWidget*>(QString::fromLatin1(name)); };
  const auto click = [find](Form& form, const char* name) { static_cast<QAbstractButton*>(find(form, name))->click(); };
  // A right click on a record button opens its record settings panel.
  const auto openRecordSet = [find](Form& form, const char* button) {
    QTest::mouseClick(find(form, button), Qt::RightButton);
  };
  // Reads the panel as "folder|format|bitrate", where format is the index of the checked radio
  // button or -1 if none is checked; the panel is then hidden.
  const auto recordSet = [find, openRecordSet](Form& form, const char* button) {
    openRecordSet(form, button);
    int format = -1;
    for (int f = 0; f < kRecordFormatCount; ++f)
      if (form.findChild<QRadioButton*>(QStringLiteral("RGRecFileFormat%1").arg(f))->isChecked()) format = f;
    const QString values = QStringLiteral("%1|%2|%3")
                               .arg(form.findChild<QLineEdit*>("ERecDir")->text())
                               .arg(format)
                               .arg(form.findChild<QComboBox*>("cb_bitrate")->currentIndex());
    find(form, "p_recSet")->hide();
    return values;
  };
  // The folder is created and queued as the folder dialog's answer before BRecDir is clicked.
  // RecSetOk then applies the panel.
  const auto setRecordSet = [this, click, openRecordSet](const char* button, const QString& folder, int format,
                                                         int bitrate) {
    Form& form = **form_;
    openRecordSet(form, button);
    QDir().mkpath(folder);
    form_->dialogs.chosenFolders.enqueue(folder);
    click(form, "BRecDir");
    form.findChild<QRadioButton*>(QStringLiteral("RGRecFileFormat%1").arg(format))->click();
    form.findChild<QComboBox*>("cb_bitrate")->setCurrentIndex(bitrate);
    click(form, "RecSetOk");
  };
  // QString::number of the bool gives "1" or "0", the form the expected values use.
  const auto checked = [find](const char* name) {
    return [find, name](Form& form) { return QString::number(static_cast<QAbstractButton*>(find(form, name))->isChecked()); };
  };
  const auto setChecked = [find](const char* name, bool on) {
    return [find, name, on](Form& form) { static_cast<QAbstractButton*>(find(form, name))->setChecked(on); };
  };
  // The settings panel opened by the right click on Image1, edited, then applied by Ok.
  const auto throughPanel = [](std::function<void(SettingsPanel&)> edit) {
    return [edit](Form& form) {
      form.Image1ContextPopup();
      edit(*form.settingsPanel());
      form.settingsPanel()->findChild<QPushButton*>(QStringLiteral("BordOk"))->click();
    };
  };
  // What the settings panel shows when it opens; the close button puts it away.
  const auto fromPanel = [](std::function<QString(SettingsPanel&)> read) {
    return [read](Form& form) {
      form.Image1ContextPopup();
      const QString shown = read(*form.settingsPanel());
      form.settingsPanel()->findChild<QPushButton*>(QStringLiteral("BordClose"))->click();
      return shown;
    };
  };
  // Types key by key into the focused field, as a user would, instead of setting the text
  // directly.
  const auto typeInto = [](SettingsPanel& panel, const char* name, const QString& text) {
    auto* edit = panel.findChild<QLineEdit*>(QLatin1String(name));
    edit->setFocus();
    QTest::keyClicks(edit, text);
  };
  const QString radioFolder = folder_.path() + "radio rec";
  const QString ripFolder = folder_.path() + "rips";
  const QString radioList = folder_.path() + "lists/Jazz.rls";
  const QString fonts[] = {folder_.path() + "SF2/Grand Piano.sf2", folder_.path() + "SF2/organ.sf2pack"};
  // Two disc images make CBCDdrives list two image drives, so picking the second one is a change.
  const std::string images = (folder_.path() + "CD Images").toStdString();
  QDir().mkpath(QString::fromStdString(images));
  tavelo::test::writeTocImage(images, "first", tavelo::test::threeSongDisc());
  tavelo::test::writeTocImage(images, "second", tavelo::test::threeSongDisc());
  QTemporaryDir ptyFolder;
  // A pseudo-terminal stands in for the IR receiver's port.
  test::PtyPair receiver(ptyFolder.path(), QStringLiteral("ir"));
  ASSERT_TRUE(receiver.start());
  // set may be null when the setting is made later by choose and Ok. read runs on the restarted
  // window and must return expected.
  struct Row {
    const char* setting;  // and its line
    std::function<void(Form&)> set;
    std::function<QString(Form&)> read;
    QString expected;
  };
  const Row rows[] = {
      {"1, 7: radio record folder, format, bitrate (BNetRadioRec's panel)",
       [&](Form&) { setRecordSet("BNetRadioRec", radioFolder, 2, 1); },
       [&](Form& form) { return recordSet(form, "BNetRadioRec"); }, radioFolder + "|2|1"},
      {"2: volume (TrackBar1)", [](Form& form) { form.TrackBar1->setValue(41); },
       [](Form& form) { return QString::number(form.TrackBar1->value()); }, "41"},
      {"3: radio list (Label22, btn_LoadRlst and the open dialog)",
       [&](Form& form) {
         // The list file holds one station. Its file name gives Label22's text, and the station
         // becomes the tooltip of StationButtons[1].
         folder_.write("lists/Jazz.rls", "Jazz FM\r\nhttp://127.0.0.1:9/jazz\r\nnone\r\n");
         QTest::mouseClick(form.Label22, Qt::LeftButton);
         form_->dialogs.chosenFiles.enqueue({radioList});
         form.btn_LoadRlst->click();
       },
       [](Form& form) { return form.RadioListPath + " " + form.Label22->text() + " " + form.StationButtons[1]->toolTip(); },
       radioList + " Jazz Jazz FM"},
      {"4: CD drive (CBCDdrives, the second of two image drives)",
       [](Form& form) {
         const int drive = form.CBCDdrives->findText(QStringLiteral("second.toc"), Qt::MatchStartsWith);
         form.CBCDdrives->setCurrentIndex(drive);
         // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so it
         // is emitted by hand.
         emit form.CBCDdrives->activated(drive);
       },
       [](Form& form) { return form.CBCDdrives->currentText(); }, "second.toc: Image - TOC"},
      {"5: CheckBoxFullDir", setChecked("CheckBoxFullDir", false), checked("CheckBoxFullDir"), "0"},
      {"6: ChBoxRep", setChecked("ChBoxRep", true), checked("ChBoxRep"), "1"},
      {"8: sound fonts (sg_SF2, each cell from the font chooser)",
       throughPanel([&](SettingsPanel& panel) {
         QTableWidget* grid = panel.soundFontGrid();
         for (const int row : {0, 2}) {
           // row / 2 puts fonts[0] in row 0 and fonts[1] in row 2. Each answer is queued before
           // the double click that opens the chooser.
           form_->dialogs.chosenFiles.enqueue({fonts[row / 2]});
           grid->setCurrentCell(row, 1);
           emit grid->cellDoubleClicked(row, 1);
         }
       }),
       fromPanel([](SettingsPanel& panel) {
         QStringList cells;
         for (int row = 0; row < panel.soundFontGrid()->rowCount(); ++row) cells << panel.soundFontGrid()->item(row, 1)->text();
         return cells.join('|');
       }),
       QStringList{fonts[0], "", fonts[1], "", "", "", "", "", "", ""}.join('|')},
      // Audio Files stays first: a player starting in Audio CD would look the disc up through the
      // made-up proxy below.
      {"10: mode order (CBfirst, CBsecond, CBthird and Ok)",
       throughPanel([](SettingsPanel& panel) { panel.showModeOrder({0, 2, 1}); }),
       [](Form& form) {
         // Both the order shown and the order in force must read 0, 2, 1.
         const ModeOrder shown = form.settingsPanel()->modeOrder();
         const ModeOrder inForce = form.settingsPanel()->orderInForce();
         return QStringLiteral("%1%2%3 %4%5%6").arg(shown[0]).arg(shown[1]).arg(shown[2]).arg(inForce[0]).arg(inForce[1]).arg(inForce[2]);
       },
       "021 021"},
      {"11: cbox_enEQ", setChecked("cbox_enEQ", true), checked("cbox_enEQ"), "1"},
      {"11: cbox_en32", setChecked("cbox_en32", true), checked("cbox_en32"), "1"},
      {"11: cbox_priority (refused by the system here)", setChecked("cbox_priority", true), checked("cbox_priority"), "1"},
      {"11: cbox_ontop", setChecked("cbox_ontop", true), checked("cbox_ontop"), "1"},
      {"11: cbox_stray", setChecked("cbox_stray", true), checked("cbox_stray"), "1"},
      {"12: equaliser bars (tbar_80 ... tbar_14000)",
       [](Form& form) {
         // Each bar gets 2 more than the last, starting from 3, so the seven bars get 5, 7, 9, 11,
         // 13, 15 and 17.
         int position = 3;
         for (QSlider* bar : form.findChildren<QSlider*>(QRegularExpression("^tbar_\\d+$"))) bar->setValue(position += 2);
       },
       [](Form& form) {
         QStringList positions;
         for (QSlider* bar : form.findChildren<QSlider*>(QRegularExpression("^tbar_\\d+$"))) positions << QString::number(bar->value());
         return positions.join(' ');
       },
       "5 7 9 11 13 15 17"},
      {"13: ripping folder, format, bitrate (sb_decode's panel)",
       [&](Form&) { setRecordSet("sb_decode", ripFolder, 1, 5); },
       [&](Form& form) { return recordSet(form, "sb_decode"); }, ripFolder + "|1|5"},
      {"14 fields 1-6: proxy host, port, user, password, Use CDDB, server (the CDDB page)",
       throughPanel([typeInto](SettingsPanel& panel) {
         typeInto(panel, "edt_proxy", QStringLiteral("proxy.lan"));
         typeInto(panel, "edt_port", QStringLiteral("3128"));
         typeInto(panel, "edt_proxyuser", QStringLiteral("sam"));
         // The password has a space, a colon and an @, and must come back exactly as typed.
         typeInto(panel, "edt_proxypass", QStringLiteral("pa ss:w@rd"));
         panel.findChild<QCheckBox*>(QStringLiteral("chb_useCDDB"))->click();
         panel.findChild<QComboBox*>(QStringLiteral("cb_CDDBserver"))->setCurrentIndex(7);
       }),
       fromPanel([](SettingsPanel& panel) {
         const CddbPageValues shown = panel.cddbPage();
         return QStringList{shown.proxyHost, shown.proxyPort, shown.proxyUser, shown.proxyPassword,
                            QString::number(shown.useCddb), QString::number(shown.server)}
             .join('|');
       }),
       "proxy.lan|3128|sam|pa ss:w@rd|1|7"},
      {"14 field 7: CDDB e-mail (edt_cddbmail)",
       [](Form& form) { form.settingsPanel()->findChild<QLineEdit*>("edt_cddbmail")->setText("me@example.org"); },
       [](Form& form) { return form.settingsPanel()->findChild<QLineEdit*>("edt_cddbmail")->text(); }, "me@example.org"},
      {"15: Use IR RC and its port (the IR RC page), then the power state (Label32)",
       [&](Form& form) {
         // The remote is switched on with the pty as its port. The click on Label32 then flips the
         // stored "off" to on, which reads back as red with the port open.
         throughPanel([&](SettingsPanel& panel) {
           panel.findChild<QCheckBox*>(QStringLiteral("cb_useIRRC"))->click();
           auto* ports = panel.findChild<QComboBox*>(QStringLiteral("cbox_comPort"));
           ports->setCurrentIndex(ports->findText(receiver.portPath()));
         })(form);
         QTest::mouseClick(form.Label32, Qt::LeftButton);
       },
       [&](Form& form) {
         const QString page = fromPanel([](SettingsPanel& panel) {
           const RemotePageValues shown = panel.remotePage();
           return QString::number(shown.useIr) + " " + shown.port;
         })(form);
         return page + " " + form.Label32->palette().color(QPalette::WindowText).name() +
                (form.RemotePortOpen() ? " open" : " closed");
       },
       "1 " + receiver.portPath() + " #ff0000 open"},
      {"IRRCcomm.ini: a command's repeat flag (sg_rcComm)",
       [](Form& form) {
         // Row 4's repeat flag is toggled from nothing to "Yes" and saved in IRRCcomm.ini.
         form.FillRemoteGrid();
         form.settingsPanel()->remoteGrid()->selectRow(4);
         form.sg_rcCommDblClick();
       },
       [](Form& form) {
         form.FillRemoteGrid();
         return form.settingsPanel()->remoteGrid()->item(4, 2)->text();
       },
       "Yes"},
      {"9: mixer device (cb_audioMixer and Ok: the restart)", nullptr,
       [](Form& form) { return form.AudioMixer1->DeviceName() + " " + QString::number(form.AudioMixer1->MixerId()); },
       "second 1"},
  };
  // An empty command file is loaded padded to 120 entries.
  folder_.write("IRRCcomm.ini", {});
  folder_.write("Settings.ini", crlfLines({"", "", "", "", "1", "0", "0^4^", "", "0", "012", "0^0^0^0^0^", "", "",
                                           "", "0^" + receiver.portPath() + "^off^"}));
  form_ = std::make_unique<StartedForm>(folder_);
  ASSERT_TRUE(form_->create());
  ASSERT_TRUE(mixerLists(2));
  (*form_)->StartNewCopy = [](const QString&, const QString&) { return std::optional<QString>(); };
  for (const Row& row : rows)
    if (row.set) row.set(**form_);
  EXPECT_TRUE(form_->dialogs.messages.isEmpty()) << form_->dialogs.messages.join('\n').toStdString();
  choose("second");
  pressOk();
  ASSERT_TRUE((*form_)->Closing) << "restarted";
  // Destroying the window runs its closing; the files it leaves are the reference for the second
  // closing.
  form_.reset();
  const QByteArray settings = folder_.read("Settings.ini");
  const QByteArray commands = folder_.read("IRRCcomm.ini");
  const QByteArray stations = folder_.read("lists/Jazz.rls");

  // A new window on the same folder must show every setting, and its own closing must write the
  // same bytes again.
  form_ = std::make_unique<StartedForm>(folder_);
  ASSERT_TRUE(form_->create());
  for (const Row& row : rows) EXPECT_EQ(row.read(**form_).toStdString(), row.expected.toStdString()) << row.setting;
  EXPECT_TRUE(form_->dialogs.messages.isEmpty()) << form_->dialogs.messages.join('\n').toStdString();
  form_.reset();
  EXPECT_EQ(folder_.read("Settings.ini"), settings);
  EXPECT_EQ(folder_.read("IRRCcomm.ini"), commands);
  EXPECT_EQ(QString::fromUtf8(commands).count("\r\n"), 120) << "the remote was on";
  EXPECT_EQ(folder_.read("lists/Jazz.rls"), stations);
  // The nice value is unchanged even though the priority box was on during both runs.
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), priorityGuard_.niceThen()) << "no raise of this test's own priority";
}

// The real start: the program runs in the folder given, with no arguments, and is not waited for.
TEST(DetachedCopy, StartsTheProgramInItsFolderWithoutArguments) {
  ProgramFolder folder;
  // The script sleeps a second, then writes its argument count and working directory. Writing a
  // temporary file and renaming it means "started" appears only when complete.
  folder.writeProgram("player", "#!/bin/sh\nsleep 1\necho \"$# $(pwd)\" > started.tmp\nmv started.tmp started\n");
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(TFormMyTavelo::StartDetachedCopy(folder.path() + "player", folder.path()), std::nullopt);
  // Returning in under 900 ms, while the script sleeps a full second, shows the start did not wait
  // for it.
  EXPECT_LT(clock.elapsed(), 900) << "not waited for";
  ASSERT_TRUE(waitFor([&] { return folder.exists("started"); }, 10000));
  // Zero arguments, and a working directory equal to the folder once symlinks are resolved.
  EXPECT_EQ(folder.read("started").trimmed(), "0 " + QDir(folder.path()).canonicalPath().toUtf8());
}

}  // namespace
