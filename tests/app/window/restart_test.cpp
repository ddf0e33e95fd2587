// Ok on the settings panel against a real sound server with two sinks: only another device,
// told apart by the sink's name, restarts the player; closing has saved it before the new copy
// starts; a copy that cannot start is reported. The new copy's start is recorded here; the end to
// end test starts the real one.
#include "app/settings_panel.h"
#include "program_folder.h"
#include "pulse_control.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct RecordedStart {
  QString program;
  QString folder;
  QString mixerLineThen;  // line 9 of Settings.ini when the new copy started
  qint64 msAfterOk = 0;
};

class RestartOnPulse : public ::testing::Test {
 public:  // the cases act on it from outside
  void SetUp() override { loadSink("second", "Second"); }
  void TearDown() override {
    form_.reset();
    for (const QString& module : modules_) pactl({"unload-module", module});
    pactl({"set-default-sink", "nullsink"});
  }

  void loadSink(const QString& name, const QString& description) {
    const QString module = pactl({"load-module", "module-null-sink", "sink_name=" + name,
                                  "sink_properties=device.description=" + description})
                               .trimmed();
    ASSERT_FALSE(module.isEmpty()) << name.toStdString();
    modules_[name] = module;
  }
  void unloadSink(const QString& name) { pactl({"unload-module", modules_.take(name)}); }
  bool mixerLists(int sinks) const { return waitFor([&] { return (*form_)->AudioMixer1->DeviceCount() == sinks; }); }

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
    mixerList()->setCurrentIndex(sink.isEmpty() ? -1 : mixerList()->findData(sink));
  }
  void pressOk() {
    okClock_.start();
    (*form_)->settingsPanel()->findChild<QPushButton*>(QStringLiteral("BordOk"))->click();
  }
  QString mixerLine() const { return QString::fromUtf8(folder_.read("Settings.ini")).split(QStringLiteral("\r\n")).value(8); }

  ProgramFolder folder_;
  std::unique_ptr<StartedForm> form_;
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
         pactl({"set-default-sink", "third"});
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& sink : c.sinksBefore) loadSink(sink, sink.toUpper());
    start(c.mixerInUse);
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
      pactl({"set-default-sink", "third"});
      ASSERT_TRUE(mixerLists(3));
    }
    pressOk();
    ASSERT_EQ(starts_.size(), 1);
    EXPECT_EQ(starts_[0].program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(starts_[0].folder, folder_.path()) << "the program folder";
    EXPECT_EQ(starts_[0].mixerLineThen, c.storedNumber) << "written by closing before the start";
    EXPECT_GE(starts_[0].msAfterOk, 1000) << "the pause for the sound server";
    EXPECT_TRUE((*form_)->Closing);
    EXPECT_TRUE(form_->dialogs.messages.isEmpty());
    const QByteArray saved = folder_.read("Settings.ini");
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

// The real start: the program runs in the folder given, with no arguments, and is not waited for.
TEST(DetachedCopy, StartsTheProgramInItsFolderWithoutArguments) {
  ProgramFolder folder;
  folder.writeProgram("player", "#!/bin/sh\nsleep 1\necho \"$# $(pwd)\" > started.tmp\nmv started.tmp started\n");
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(TFormMyTavelo::StartDetachedCopy(folder.path() + "player", folder.path()), std::nullopt);
  EXPECT_LT(clock.elapsed(), 900) << "not waited for";
  ASSERT_TRUE(waitFor([&] { return folder.exists("started"); }, 10000));
  EXPECT_EQ(folder.read("started").trimmed(), "0 " + QDir(folder.path()).canonicalPath().toUtf8());
}

}  // namespace
