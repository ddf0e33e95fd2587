// What the player tells the desktop, and whether it looks for a session bus at all.
#include "platform/mpris.h"

#include <QDBusObjectPath>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavelo;

namespace {

// QVariantMap keeps its keys sorted, so each expected key list is in alphabetical order and is
// compared whole. An empty artist or album and a length of 0 leave their keys out, while the track
// id is present even when nothing plays and then points at the NoTrack path.
TEST(MprisMetadata, CarriesTheTrackIdAlwaysAndOtherFieldsOnlyWhenKnown) {
  const struct {
    const char* name;
    MprisTrack track;
    QString trackId;
    QStringList keys;
  } cases[] = {
      {"nothing plays", {}, "/org/mpris/MediaPlayer2/TrackList/NoTrack", {"mpris:trackid"}},
      {"a list item without tags",
       {"files/0", "01 - intro.wav", {}, {}, "file:///music/01%20-%20intro.wav", 0},
       "/org/tavelo/track/files/0",
       {"mpris:trackid", "xesam:title", "xesam:url"}},
      {"a tagged file",
       {"files/12", "Morning", "The Sines", "Signals", "file:///m/a.mp3", 4000000},
       "/org/tavelo/track/files/12",
       {"mpris:length", "mpris:trackid", "xesam:album", "xesam:artist", "xesam:title", "xesam:url"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QVariantMap map = mprisMetadata(c.track);
    EXPECT_EQ(map.keys(), c.keys);
    EXPECT_EQ(map.value("mpris:trackid").value<QDBusObjectPath>().path(), c.trackId);
    // The artist goes out as a list of strings holding the one artist.
    if (map.contains("xesam:artist")) EXPECT_EQ(map.value("xesam:artist").toStringList(), QStringList{c.track.artist});
    // The length must travel as a 64-bit integer, not as a plain int.
    if (map.contains("mpris:length")) EXPECT_EQ(map.value("mpris:length").typeId(), QMetaType::LongLong);
  }
}

// Sets or clears an environment variable for one scope.
class ScopedEnvironment {
 public:
  // had_ records whether the variable existed before, so the destructor can unset it instead of
  // setting it empty. A null value unsets the variable, and an empty non-null value sets it to
  // empty.
  ScopedEnvironment(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value);
  }
  ~ScopedEnvironment() {
    if (had_) qputenv(name_, old_);
    else qunsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as string literals do.
  const char* name_;
  QByteArray old_;
  bool had_;
};

// The bus entry is a plain file made by opening it for writing, so the runtime-folder check goes
// by the entry being there. An empty address counts as none and falls back to the runtime folder's
// bus.
TEST(SessionBus, IsConfiguredByAnAddressOrTheUsersBusSocket) {
  QTemporaryDir withBus, withoutBus;
  QFile socket(withBus.filePath("bus"));
  ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
  const struct {
    const char* name;
    QByteArray address;  // null: not set
    QByteArray runtime;
    bool configured;
  } cases[] = {
      {"an address", "unix:path=/run/user/1000/bus", withoutBus.path().toUtf8(), true},
      {"the runtime folder's bus", {}, withBus.path().toUtf8(), true},
      {"an empty address, the runtime folder's bus", "", withBus.path().toUtf8(), true},
      {"neither", {}, withoutBus.path().toUtf8(), false},
      {"no runtime folder", {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared in this order, the two are restored in reverse at the end of each pass, so every
    // case starts from the outer environment.
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", c.address);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(sessionBusConfigured(), c.configured);
  }
}

}  // namespace
