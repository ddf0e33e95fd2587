/*
 * Puts the player on the session bus as an MPRIS 2 object. Two adaptors, parented to MprisService,
 * export the root and Player interfaces; they read the service's last state and forward method
 * calls to the MprisPlayer. registerOnSessionBus exports the object, then claims a bus name.
 * update compares each new state with the stored one and announces only the properties that
 * differ, and only once a name is held.
 */
#include "platform/mpris.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QStringList>

namespace tavelo {

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

void insertKnown(QVariantMap& map, const QString& key, const QVariant& value, bool known) {
  if (known) map.insert(key, value);
}

}  // namespace

// The root interface: who the player is, Raise and Quit.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ yes)
  Q_PROPERTY(bool CanRaise READ yes)
  Q_PROPERTY(bool HasTrackList READ no)
  Q_PROPERTY(QString Identity READ identity)
  Q_PROPERTY(QStringList SupportedUriSchemes READ none)
  Q_PROPERTY(QStringList SupportedMimeTypes READ none)

 public:
  // service_ refers to the parent, which outlives the adaptor as its Qt child.
  explicit MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(*service) {}
  bool yes() const { return true; }
  bool no() const { return false; }
  QString identity() const { return service_.identity(); }
  QStringList none() const { return {}; }

 public slots:
  void Raise() { service_.player().raise(); }
  void Quit() { service_.player().quit(); }

 private:
  MprisService& service_;
};

// The transport and what plays. The rate is fixed and seeking is not offered.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(double Rate READ one)
  Q_PROPERTY(double MinimumRate READ one)
  Q_PROPERTY(double MaximumRate READ one)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(double Volume READ one)
  Q_PROPERTY(qlonglong Position READ position)
  Q_PROPERTY(bool CanGoNext READ canGoNext)
  Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
  Q_PROPERTY(bool CanPlay READ yes)
  Q_PROPERTY(bool CanPause READ yes)
  Q_PROPERTY(bool CanSeek READ no)
  Q_PROPERTY(bool CanControl READ yes)

 public:
  explicit MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(*service) {}
  QString playbackStatus() const { return mprisStatusText(service_.state().status); }
  QVariantMap metadata() const { return mprisMetadata(service_.state().track); }
  // Position is read from the player on each query. It is never part of a PropertiesChanged, as
  // update does not compare it.
  qlonglong position() const { return service_.player().positionMicroseconds(); }
  bool canGoNext() const { return service_.state().canGoNext; }
  bool canGoPrevious() const { return service_.state().canGoPrevious; }
  double one() const { return 1.0; }
  bool yes() const { return true; }
  bool no() const { return false; }

 public slots:
  void Next() { service_.player().next(); }
  void Previous() { service_.player().previous(); }
  void Pause() { service_.player().pause(); }
  void PlayPause() { service_.player().playPause(); }
  void Stop() { service_.player().stop(); }
  void Play() { service_.player().play(); }
  // The seeking calls and OpenUri accept the bus call and do nothing, which matches CanSeek false
  // and the empty URI scheme list.
  void Seek(qlonglong) {}
  void SetPosition(const QDBusObjectPath&, qlonglong) {}
  void OpenUri(const QString&) {}

 signals:
  void Seeked(qlonglong position);

 private:
  MprisService& service_;
};

QString mprisStatusText(MprisStatus status) {
  switch (status) {
    case MprisStatus::Playing: return QStringLiteral("Playing");
    case MprisStatus::Paused: return QStringLiteral("Paused");
    // Stopped, and any value outside the three, fall through to the text after the switch.
    case MprisStatus::Stopped: break;
  }
  return QStringLiteral("Stopped");
}

QVariantMap mprisMetadata(const MprisTrack& track) {
  QVariantMap map;
  // Id "files/3" becomes the object path /org/tavelo/track/files/3, so ids must keep to the
  // characters an object path allows.
  const QString path = track.id.isEmpty() ? kNoTrack : QStringLiteral("/org/tavelo/track/") + track.id;
  map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(path)));
  // A length of 0 or below counts as unknown. The artist goes as a one-element list, since
  // xesam:artist is a list of strings.
  insertKnown(map, QStringLiteral("mpris:length"), qlonglong(track.lengthMicroseconds), track.lengthMicroseconds > 0);
  insertKnown(map, QStringLiteral("xesam:title"), track.title, !track.title.isEmpty());
  insertKnown(map, QStringLiteral("xesam:artist"), QStringList{track.artist}, !track.artist.isEmpty());
  insertKnown(map, QStringLiteral("xesam:album"), track.album, !track.album.isEmpty());
  insertKnown(map, QStringLiteral("xesam:url"), track.url, !track.url.isEmpty());
  return map;
}

bool sessionBusConfigured() {
  // Any address in the environment counts without being checked; otherwise the bus socket must
  // exist in the runtime folder.
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

MprisService::MprisService(MprisPlayer& player, const QString& identity, QObject* parent)
    : QObject(parent), player_(player), identity_(identity) {
  // The adaptors are children of this object and are deleted with it; ExportAdaptors in
  // registerOnSessionBus publishes them.
  new MprisRootAdaptor(this);
  new MprisPlayerAdaptor(this);
}

MprisService::~MprisService() {
  // When no name is held, nothing is registered, because a failed registration has already removed
  // the object.
  if (busName_.isEmpty()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(busName_);
  bus.unregisterObject(kObjectPath);
}

bool MprisService::registerOnSessionBus(const QString& name) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The object is exported before the name is claimed, so a name is never held for a path without
  // interfaces.
  if (!bus.isConnected() || !bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) return false;
  const QString wanted = QStringLiteral("org.mpris.MediaPlayer2.") + name;
  // With name "tavelo" and pid 1234, the candidates are org.mpris.MediaPlayer2.tavelo, then
  // org.mpris.MediaPlayer2.tavelo.instance1234.
  for (const QString& candidate :
       {wanted, wanted + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid())}) {
    if (bus.registerService(candidate)) {
      busName_ = candidate;
      return true;
    }
  }
  // Neither name was free, so the export is undone and busName_ stays empty.
  bus.unregisterObject(kObjectPath);
  return false;
}

void MprisService::update(const MprisState& state) {
  QVariantMap changed;
  if (state.status != state_.status) changed.insert(QStringLiteral("PlaybackStatus"), mprisStatusText(state.status));
  if (state.track != state_.track) changed.insert(QStringLiteral("Metadata"), mprisMetadata(state.track));
  if (state.canGoNext != state_.canGoNext) changed.insert(QStringLiteral("CanGoNext"), state.canGoNext);
  if (state.canGoPrevious != state_.canGoPrevious) changed.insert(QStringLiteral("CanGoPrevious"), state.canGoPrevious);
  // The state is stored even while unregistered, so adaptor reads and later comparisons use it.
  // Nothing is queued for the bus.
  state_ = state;
  if (!changed.isEmpty()) announce(kPlayerInterface, changed);
}

void MprisService::announce(const QString& interface, const QVariantMap& changed) {
  if (busName_.isEmpty()) return;
  QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  // PropertiesChanged takes the interface, the new values and the names of invalidated properties.
  // That list is empty here, because every changed value is sent.
  signal << interface << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

}  // namespace tavelo

#include "mpris.moc"
