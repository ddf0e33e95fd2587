// The desktop's media player interface (MPRIS 2) on the session bus: media keys, desktop applets
// and playerctl see what plays and drive the transport through it.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tavelo {

enum class MprisStatus { Playing, Paused, Stopped };

// "Playing", "Paused" or "Stopped".
QString mprisStatusText(MprisStatus status);

// What plays, as the desktop shows it; an empty id means nothing plays.
struct MprisTrack {
  QString id;  // tells tracks apart: letters, digits and '_' in '/'-separated parts ("files/3")
  QString title, artist, album, url;
  qint64 lengthMicroseconds = 0;
  bool operator==(const MprisTrack&) const = default;
};

// The Metadata map: mpris:trackid always (the "no track" path when nothing plays), every other
// field only when known.
QVariantMap mprisMetadata(const MprisTrack& track);

// What a player does for the bus.
class MprisPlayer {
 public:
  virtual ~MprisPlayer() = default;
  virtual void raise() = 0;
  virtual void quit() = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void playPause() = 0;
  virtual void stop() = 0;
  virtual void next() = 0;
  virtual void previous() = 0;
  virtual qint64 positionMicroseconds() const = 0;
};

// The state the player announces; a change of any field is sent as PropertiesChanged.
struct MprisState {
  MprisStatus status = MprisStatus::Stopped;
  MprisTrack track;
  bool canGoNext = false;
  bool canGoPrevious = false;
  bool operator==(const MprisState&) const = default;
};

// Whether the session has a bus: an address in the environment or the user's bus socket. Without
// one, connecting would have the bus library start a stray bus daemon of its own.
bool sessionBusConfigured();

// The player's object on the session bus under org.mpris.MediaPlayer2.<name>.
class MprisService : public QObject {
  Q_OBJECT
 public:
  MprisService(MprisPlayer& player, const QString& identity, QObject* parent = nullptr);
  ~MprisService() override;

  // Registers the object and the bus name; false when there is no bus or the object path is
  // taken. A name another process holds is registered with ".instance<pid>" added.
  bool registerOnSessionBus(const QString& name);
  // Sends PropertiesChanged for the fields that differ from the last state.
  void update(const MprisState& state);

  const MprisState& state() const { return state_; }
  const QString& identity() const { return identity_; }
  MprisPlayer& player() const { return player_; }
  // The registered bus name; empty when not registered.
  const QString& busName() const { return busName_; }

 private:
  void announce(const QString& interface, const QVariantMap& changed);

  MprisPlayer& player_;
  QString identity_;
  QString busName_;
  MprisState state_;
};

}  // namespace tavelo
