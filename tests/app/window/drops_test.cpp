// Files and folders dropped on the list, the info panel's "i" and dragging a side panel.
#include "app/settings_panel.h"
#include "audio_files.h"
#include "engine/engine.h"
#include "modes_fixture.h"
#include "window_waits.h"

#include <QDir>
#include <QFileInfo>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <algorithm>

using namespace tavelo;

namespace {

// Extends ModesWindow with a temporary media folder, plus helpers that write files into it and
// drop them on the track list.
class Drops : public ModesWindow {
 protected:
  QString path(const QString& relative) const { return QString::fromStdString(media.file(relative.toStdString())); }
  QString song(const QString& relative) {
    // The parent folders are created first, so nested names such as "top/sub/a.wav" can be
    // written.
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    tavelo::test::writeWav(media.file(relative.toStdString()), 44100, 2, 44100 * 3, tavelo::test::sine(440, 44100));
    return path(relative);
  }
  // Writes the content as given and returns the path even if the open failed, after recording that
  // failure. QFile's destructor closes the file, so the bytes are on disk before the caller uses
  // the path.
  QString textFile(const QString& relative, const QByteArray& content) {
    QFile file(path(relative));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path(relative);
  }
  // Drags the urls onto the list and drops them as a file manager would: the drop goes to the
  // widget that took the drag. True when the list took them.
  bool drop(const QList<QUrl>& urls) {
    // The events go to the viewport, where a QListWidget receives drags. DragEnter comes first; as
    // in Qt's own drag handling, a widget that does not accept it never gets the Drop, and false
    // is returned. After a drop the helper waits until dropScanRunning is false, so callers read
    // the finished list.
    QMimeData data;
    data.setUrls(urls);
    QWidget* list = form().ListBox1->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &event);
    EXPECT_TRUE(waitUntil([this] { return !form().dropScanRunning(); }));
    return event.isAccepted();
  }
  bool drop(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    return drop(urls);
  }
  QStringList items() {
    QStringList texts;
    for (int row = 0; row < form().ListBox1->count(); ++row) texts << form().ListBox1->item(row)->text();
    return texts;
  }

  tavelo::test::TempDir media;
};

// The list shows the drop sorted by path; the first file of the drop plays: a folder's own files
// come before those of its sub-folders, hidden folders are skipped and a link loop ends.
TEST_F(Drops, NestedFoldersPlayTheirOwnFilesFirst) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  song("top/z.wav");
  song("top/sub/a.wav");
  song("top/.hidden/h.wav");
  textFile("top/notes.txt", "not music");
  // The link top/sub/loop points back at top, so a scan that followed it would revisit the tree
  // without end.
  ASSERT_TRUE(QFile::link(path("top"), path("top/sub/loop")));

  EXPECT_TRUE(drop(QStringList{path("top")}));
  // The list sorts by path: top/sub/a.wav comes before top/z.wav because 's' precedes 'z'.
  // top/z.wav is the folder's own file, so it is the first of the drop and plays. notes.txt and
  // .hidden/h.wav are not listed.
  EXPECT_EQ(items(), (QStringList{"a.wav", "z.wav"}));
  EXPECT_EQ(form().windowTitle(), "Play z.wav");
  EXPECT_EQ(BASS_ChannelIsActive(form().filesMode().stream()), DWORD(BASS_ACTIVE_PLAYING));
}

TEST_F(Drops, CueSheetLoadsOnlyWhenDroppedAlone) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  const QString mp3Stand = song("disc/other.wav");
  song("disc/disc.wav");
  const QString cue = textFile("disc/disc.cue", "TITLE \"Disc\"\r\nFILE \"disc.wav\" WAVE\r\n"
                                                "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n");
  // When other files come in the same drop, the sheet is ignored. disc.wav sits beside the sheet
  // but is not listed, because only dropped files are.
  EXPECT_TRUE(drop(QStringList{cue, mp3Stand}));
  EXPECT_EQ(items(), QStringList{"other.wav"});
  EXPECT_EQ(form().windowTitle(), "Play other.wav");

  EXPECT_TRUE(drop(QStringList{cue}));
  EXPECT_FALSE(form().filesMode().cueRecord().tracks.empty());
}

// The case names pair "012" with Audio Files, "102" with Audio CD and "201" with Net Radio. A
// refused drop must leave the title unchanged and open no stream (handle 0).
TEST_F(Drops, ListTakesOnlyLocalFilesAndOnlyInAudioFiles) {
  struct Case {
    const char* name;
    const char* order;
    bool local;
  };
  const Case cases[] = {
      {"a web address in Audio Files", "012", false},
      {"a file in Audio CD", "102", true},
      {"a file in Net Radio", "201", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(start(c.order));
    const QString caption = form().windowTitle();
    const QUrl url = c.local ? QUrl::fromLocalFile(song("x.wav")) : QUrl(QStringLiteral("http://example.com/x.mp3"));
    EXPECT_FALSE(drop(QList<QUrl>{url}));
    EXPECT_EQ(form().windowTitle(), caption);
    EXPECT_EQ(form().filesMode().stream(), 0u);
    started.reset();
  }
}

// A file gone before it is read is reported as any unplayable entry; other files are skipped.
TEST_F(Drops, VanishedFileIsReportedAndUnlistedFilesAreSkipped) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  // gone.wav is only a path and is never written. The drop is still accepted: readme.txt is
  // skipped silently, while the missing file brings the unsupported-format title.
  EXPECT_TRUE(drop(QStringList{textFile("readme.txt", "x"), path("gone.wav")}));
  EXPECT_EQ(form().windowTitle(), "Unsupported File Format.");
  EXPECT_TRUE(items().isEmpty());
  EXPECT_EQ(form().filesMode().stream(), 0u);
}

using WindowCommands = Drops;

TEST_F(WindowCommands, InfoSymbolTogglesTheStreamLineOrSaysNothingPlays) {
  struct Case {
    const char* name;
    const char* order;
    bool playing;
    const char* text;
  };
  const Case cases[] = {
      {"Audio Files, nothing started", "012", false, "Track Not Started."},
      {"Audio CD, nothing started", "102", false, "Track Not Started."},
      {"Net Radio, nothing started", "201", false, "Radio Not Started."},
      {"Audio Files playing", "012", true, "Please Wait!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(start(c.order));
    if (c.playing) EXPECT_TRUE(drop(QStringList{song("i.wav")}));
    // The first click shows Label34, with a text chosen by mode and play state, and grows p_info
    // from 55 to 82 pixels. The second click hides Label34 and returns p_info to 55.
    form().Label33Click();
    EXPECT_EQ(form().Label34->text(), QLatin1String(c.text));
    EXPECT_FALSE(form().Label34->isHidden());
    EXPECT_EQ(form().p_info->height(), 82);
    form().Label33Click();
    EXPECT_TRUE(form().Label34->isHidden());
    EXPECT_EQ(form().p_info->height(), 55);
    started.reset();
  }
}

// Dragging moves the panel with the mouse and keeps it inside the window; the right button does not.
TEST_F(WindowCommands, SidePanelsDragByTheirBackground) {
  ASSERT_NO_FATAL_FAILURE(start("012"));
  SettingsPanel* panel = form().settingsPanel();
  panel->move(20, 30);
  panel->show();
  // Each event carries local and global positions. Press and move carry the button as held;
  // release carries no held button, as real input does.
  const auto mouse = [panel](QEvent::Type type, QPoint at, Qt::MouseButton button) {
    QMouseEvent event(type, QPointF(at), QPointF(panel->mapToGlobal(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &event);
  };
  mouse(QEvent::MouseButtonPress, {4, 4}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {14, 9}, Qt::LeftButton);
  // Pressed at (4,4) and moved to (14,9): the offset (10,5) takes the panel from (20,30) to
  // (30,35).
  EXPECT_EQ(panel->pos(), QPoint(30, 35));
  mouse(QEvent::MouseMove, {-5000, 5000}, Qt::LeftButton);
  // A move far outside clamps x to 0 and y to the window height minus the panel height, and never
  // below 0 when the panel is taller than the window.
  EXPECT_EQ(panel->pos(), QPoint(0, std::max(0, form().height() - panel->height())));
  mouse(QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton);

  panel->move(20, 30);
  mouse(QEvent::MouseButtonPress, {4, 4}, Qt::RightButton);
  mouse(QEvent::MouseMove, {40, 40}, Qt::RightButton);
  EXPECT_EQ(panel->pos(), QPoint(20, 30));
}

}  // namespace
