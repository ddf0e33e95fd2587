// MIDI files in Audio Files mode: through the user's sound fonts, through the system's General
// MIDI font when none of them can be used (Pause does nothing then), and the fonts freed by a
// file of another kind; the settings panel's Ok loading them again.
#include "app/settings_panel.h"
#include "app/tags.h"
#include "engine/engine.h"
#include "files_fixture.h"
#include "midi_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

using namespace tavelo;

namespace {

// Tests that need a font that opens expect a General MIDI sound font at this path.
const QString kGmFont = QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2");
// This is the number of caret-terminated fields in the stored list.
constexpr int kFontSlots = 10;

#ifdef TAVELO_TEST_MIDI_PLUGIN

class MidiPlayback : public FilesWindow {
 protected:
  void SetUp() override {
    // QFile::copy does not create folders, so Plug-ins/midi and its parents are made first.
    QDir().mkpath(program_.path() + "Plug-ins/midi");
    ASSERT_TRUE(QFile::copy(TAVELO_TEST_MIDI_PLUGIN, program_.path() + "Plug-ins/midi.so"));
    // The synthesiser module the plug-in loads from beside itself.
    const QString builtPlugins = QFileInfo(QStringLiteral(TAVELO_TEST_MIDI_PLUGIN)).path();
    ASSERT_TRUE(QFile::copy(builtPlugins + "/midi/synth.so", program_.path() + "Plug-ins/midi/synth.so"));
    // The plug-in files are in place before the base fixture's set-up runs.
    FilesWindow::SetUp();
  }

  // Four seconds of notes, one every half second.
  QString tune(const QString& name) const {
    tavelo::test::SmfSpec spec;
    for (int i = 0; i < 8; ++i) spec.notes.push_back({double(i), 1, 60 + 2 * i});
    const QString path = music(name);
    tavelo::test::writeBytes(path.toStdString(), tavelo::test::makeSmf(spec));
    return path;
  }

  // The sound-font list as the settings keep it: ten caret-terminated fields.
  void setFontList(const QStringList& paths) {
    QString list;
    // value(row) yields an empty string past the end, so there are always ten fields. For example,
    // {a, "", b} becomes "a^^b^" followed by seven more carets.
    for (int row = 0; row < kFontSlots; ++row) list += paths.value(row) + '^';
    form->Stored.soundFonts = list;
  }

  int loadedFonts() {
    int loaded = 0;
    // A slot counts as loaded when it holds a non-zero font handle. The loop runs over the
    // engine's own slot count, not kFontSlots.
    for (int slot = 0; slot < AudioFilesMode::kSoundFontSlots; ++slot) loaded += form->filesMode().soundFont(slot) != 0;
    return loaded;
  }

  // Waits into the file and reads the level of what is heard.
  DWORD heardLevel() {
    // The wait into the file means notes are sounding when the level is read.
    waitUntilPosition(0.3);
    const DWORD level = BASS_ChannelGetLevel(form->filesMode().stream());
    // BASS_ChannelGetLevel packs the left level in the low word and the right level in the high
    // word. The louder of the two is taken.
    return std::max(level & 0xFFFF, level >> 16);
  }
};

TEST_F(MidiPlayback, PlaysThroughTheUsersSoundFontsPackedInListOrder) {
  // Of a missing file, an empty row and the GM font at row 2, only the GM font opens, and it is
  // packed into slot 0.
  setFontList({music("missing.sf2"), "", kGmFont});
  open(tune("tune.mid"));
  ASSERT_NE(form->filesMode().stream(), 0u);
  EXPECT_EQ(form->windowTitle(), "Play tune.mid");
  // mciMidi() is false when the file plays through loaded fonts. The next test shows the true
  // case.
  EXPECT_FALSE(form->filesMode().mciMidi());
  EXPECT_NE(form->filesMode().soundFont(0), 0u) << "the one font that opens takes the first slot";
  EXPECT_EQ(loadedFonts(), 1);
  EXPECT_EQ(form->filesMode().trackLength(), 4);
  EXPECT_GT(heardLevel(), 300u);

  form->ButtonPause->click();
  EXPECT_TRUE(form->filesMode().paused());
  EXPECT_EQ(form->windowTitle(), "Pause tune.mid");
  EXPECT_EQ(BASS_ChannelIsActive(form->filesMode().stream()), DWORD{BASS_ACTIVE_PAUSED});
}

TEST_F(MidiPlayback, WithoutUsableFontsPlaysThroughTheSystemFontAndPauseDoesNothing) {
  // Neither entry opens, since one file is absent and one is unreadable. This sends playback down
  // the system-font path.
  setFontList({music("missing.sf2"), garbage("broken.sf2")});
  open(tune("tune.mid"));
  ASSERT_NE(form->filesMode().stream(), 0u);
  EXPECT_TRUE(form->filesMode().mciMidi());
  EXPECT_EQ(loadedFonts(), 0);
  EXPECT_EQ(form->filesMode().trackLength(), 4) << "the length shows as for any file";
  EXPECT_GT(heardLevel(), 300u);

  form->ButtonPause->click();
  // On that path Pause is ignored: the stream keeps playing and the caption stays "Play".
  EXPECT_FALSE(form->filesMode().paused());
  EXPECT_EQ(form->windowTitle(), "Play tune.mid");
  EXPECT_EQ(BASS_ChannelIsActive(form->filesMode().stream()), DWORD{BASS_ACTIVE_PLAYING});

  // Stop clears the system-font flag along with the stream.
  form->ButtonStop->click();
  EXPECT_FALSE(form->filesMode().mciMidi());
  EXPECT_EQ(form->filesMode().stream(), 0u);
}

TEST_F(MidiPlayback, AFileOfAnotherKindFreesTheFontsAndTheNextMidiFileLoadsThemAgain) {
  // The same font listed twice fills two slots.
  setFontList({kGmFont, kGmFont});
  const QString midi = tune("tune.mid");
  const QString wave = tone("tone.wav", 2);
  open(midi);
  ASSERT_EQ(loadedFonts(), 2);
  // The handle is kept so the test can later prove the engine released it.
  const std::uint32_t first = form->filesMode().soundFont(0);

  open(wave);
  ASSERT_NE(form->filesMode().stream(), 0u);
  EXPECT_EQ(loadedFonts(), 0);
  // Freeing a handle that is already gone returns false, so a false result shows the font was
  // freed when the wave file opened.
  EXPECT_FALSE(BASS_MIDI_FontFree(first)) << "the engine has let the font go";

  open(midi);
  EXPECT_EQ(loadedFonts(), 2);
  EXPECT_FALSE(form->filesMode().mciMidi());
  EXPECT_GT(heardLevel(), 300u);
}

TEST_F(MidiPlayback, ForcedReloadReplacesTheFontsOfThePlayingFile) {
  setFontList({kGmFont});
  open(tune("tune.mid"));
  const std::uint32_t before = form->filesMode().soundFont(0);
  ASSERT_NE(before, 0u);
  EXPECT_TRUE(form->filesMode().LoadSoundFonts(false)) << "fonts already loaded are kept";
  EXPECT_EQ(form->filesMode().soundFont(0), before);

  EXPECT_TRUE(form->filesMode().LoadSoundFonts(true));
  EXPECT_NE(form->filesMode().soundFont(0), 0u);
  EXPECT_NE(form->filesMode().soundFont(0), before);
  EXPECT_GT(heardLevel(), 300u);

  // With all ten fields empty, a forced load unloads everything and reports failure.
  setFontList({});
  EXPECT_FALSE(form->filesMode().LoadSoundFonts(true)) << "an empty list is no success";
  EXPECT_EQ(loadedFonts(), 0);
}

// The settings panel's Ok stores the grid and loads its fonts again, packed in row order, into
// the file that plays.
TEST_F(MidiPlayback, TheSettingsPanelsOkReloadsTheFontsOfThePlayingFile) {
  setFontList({kGmFont});
  open(tune("tune.mid"));
  const std::uint32_t before = form->filesMode().soundFont(0);
  ASSERT_NE(before, 0u);
  form->Image1ContextPopup();
  QTableWidget* grid = form->settingsPanel()->soundFontGrid();
  // Column 1 holds the path. Rows 0 and 2 are set and row 1 is left empty. The stored list keeps
  // the empty row, but loading packs the fonts: gone.sf2 fails to open, so the GM font lands in
  // slot 0 and only one font is loaded.
  grid->setItem(0, 1, new QTableWidgetItem(music("gone.sf2")));
  grid->setItem(2, 1, new QTableWidgetItem(kGmFont));
  form->BordOkClick();
  EXPECT_EQ(form->Stored.soundFonts, music("gone.sf2") + "^^" + kGmFont + "^^^^^^^^");
  EXPECT_EQ(loadedFonts(), 1);
  // The reload produces a fresh handle, not the one loaded at open.
  EXPECT_NE(form->filesMode().soundFont(0), before);
  EXPECT_NE(form->filesMode().soundFont(0), 0u);
  EXPECT_GT(heardLevel(), 300u);
}

#endif

}  // namespace

TEST_F(MidiPlayback, ClosingFreesTheFontsAndTheStreamWhileTheEngineIsUp) {
  setFontList({kGmFont});
  open(tune("tune.mid"));
  ASSERT_NE(form->filesMode().soundFont(0), 0u);
  form->FormClose();
  EXPECT_EQ(loadedFonts(), 0);
  EXPECT_EQ(form->filesMode().stream(), 0u);
}
