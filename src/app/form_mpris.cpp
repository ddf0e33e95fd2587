// The desktop's media player interface on the session bus, and the help file.
#include "app/form.h"
#include "engine/engine.h"
#include "files/tag_reader.h"
#include "platform/mpris.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QListWidget>
#include <QUrl>

namespace tavelo {

namespace {

// Answers the bus as the tray menu and the transport buttons would, and announces what the
// window shows. Every transport action sets the caption, so a caption change (or the radio's
// pause mark) is the moment to look again: no timer wakes the player for it.
class MprisBridge : public QObject, public MprisPlayer {
 public:
  explicit MprisBridge(TFormMyTavelo& form) : QObject(&form), form_(form), service_(*this, QStringLiteral("Tavelo"), this) {
    connect(&form, &QWidget::windowTitleChanged, this, &MprisBridge::scheduleRefresh);
    form.BnetRadioPause->installEventFilter(this);
    refresh();
  }
  bool registerOnBus() { return service_.registerOnSessionBus(QStringLiteral("tavelo")); }

  void raise() override {
    if (accepting()) form_.TrayIcon1Click();
  }
  // After the reply: closing takes a while and may ask questions.
  void quit() override {
    if (accepting()) QMetaObject::invokeMethod(&form_, &QWidget::close, Qt::QueuedConnection);
  }
  void play() override;
  void pause() override;
  void playPause() override { status() == MprisStatus::Playing ? pause() : play(); }
  void stop() override;
  void next() override {
    if (accepting() && !radio()) form_.ButtonNextClick();
  }
  void previous() override {
    if (accepting() && !radio()) form_.ButtonPrevClick();
  }
  qint64 positionMicroseconds() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DynamicPropertyChange) scheduleRefresh();
    return QObject::eventFilter(watched, event);
  }

 private:
  // A command waits for no dialog: behind a modal question, or while closing, it is dropped.
  bool accepting() const { return !form_.Closing && !QApplication::activeModalWidget(); }
  bool radio() const { return PlayMode(form_.CurrentMode) == PlayMode::NetRadio; }
  MprisStatus status() const;
  MprisTrack track() const;
  MprisTrack filesTrack() const;
  MprisTrack listTrack(const QString& kind, int index) const;
  MprisTrack radioTrack() const;
  qint64 lengthMicroseconds() const { return qint64(form_.mode().trackLength()) * 1000000; }
  const TagFields& tagsOf(const QString& path) const;

  // Handlers set the caption before their flags: the state is read once they have returned.
  void scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, &MprisBridge::refresh, Qt::QueuedConnection);
  }
  // Closing frees the engine and the lists: what was announced last stands until the name goes.
  void refresh() {
    refreshPending_ = false;
    if (form_.Closing) return;
    const MprisStatus now = status();
    service_.update({now, now == MprisStatus::Stopped ? MprisTrack{} : track(), !radio(), !radio()});
  }

  TFormMyTavelo& form_;
  MprisService service_;
  bool refreshPending_ = false;
  mutable QString taggedPath_;  // the file whose tags were read last
  mutable TagFields tags_;
};

void MprisBridge::play() {
  if (!accepting()) return;
  switch (status()) {
    case MprisStatus::Playing: return;
    case MprisStatus::Paused:
      if (radio()) form_.radioMode().BnetRadioPauseClick();
      else form_.ButtonPlayClick();
      return;
    case MprisStatus::Stopped:
      if (!radio()) form_.ButtonPlayClick();
      else if (form_.radioMode().station() != 0) form_.radioMode().NetRadioButtonClick(form_.radioMode().station());
      else form_.SelectStationByNumber();
      return;
  }
}

// Pausing what does not play would leave a paused mark without a stream.
void MprisBridge::pause() {
  if (!accepting() || status() != MprisStatus::Playing) return;
  if (radio()) form_.radioMode().BnetRadioPauseClick();
  else form_.ButtonPauseClick();
}

void MprisBridge::stop() {
  if (!accepting()) return;
  if (radio()) form_.radioMode().BNetRadioStopClick();
  else form_.ButtonStopClick();
}

MprisStatus MprisBridge::status() const {
  switch (PlayMode(form_.CurrentMode)) {
    case PlayMode::NetRadio: {
      NetRadioMode& radioMode = form_.radioMode();
      if (radioMode.stream() == 0) return MprisStatus::Stopped;
      return radioMode.paused() ? MprisStatus::Paused : MprisStatus::Playing;
    }
    case PlayMode::AudioCd:
      if (form_.Stopped) return MprisStatus::Stopped;
      return form_.cdMode().paused() ? MprisStatus::Paused : MprisStatus::Playing;
    case PlayMode::AudioFiles: break;
  }
  if (form_.Stopped) return MprisStatus::Stopped;
  return form_.filesMode().paused() ? MprisStatus::Paused : MprisStatus::Playing;
}

MprisTrack MprisBridge::track() const {
  switch (PlayMode(form_.CurrentMode)) {
    case PlayMode::NetRadio: return radioTrack();
    case PlayMode::AudioCd: return listTrack(QStringLiteral("cd"), form_.cdMode().currentTrack());
    case PlayMode::AudioFiles: break;
  }
  return filesTrack();
}

// The list item names what plays; a CUE track has no tags of its own.
MprisTrack MprisBridge::listTrack(const QString& kind, int index) const {
  const QListWidgetItem* item = form_.ListBox1->item(index);
  return {kind + QLatin1Char('/') + QString::number(index), item ? item->text() : QString(), {}, {}, {},
          lengthMicroseconds()};
}

MprisTrack MprisBridge::filesTrack() const {
  const AudioFilesMode& files = form_.filesMode();
  MprisTrack track = listTrack(QStringLiteral("files"), files.currentTrack());
  const bool cue = !files.cueRecord().isEmpty();
  const QString path = cue ? files.cueRecord().audio : files.pathList().value(files.currentTrack());
  if (path.isEmpty()) return track;
  // The same entry of another list is another track.
  track.id += QLatin1Char('_') + QString::number(qHash(path), 16);
  track.url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  if (cue) return track;
  const TagFields& tags = tagsOf(path);
  if (!tags.title.isEmpty()) track.title = tags.title;
  track.artist = tags.artist;
  track.album = tags.album;
  return track;
}

// The caption holds the stream's title, else the station's name.
MprisTrack MprisBridge::radioTrack() const {
  return {QStringLiteral("radio/") + QString::number(form_.radioMode().station()), form_.windowTitle(), {}, {}, {}, 0};
}

const TagFields& MprisBridge::tagsOf(const QString& path) const {
  if (path != taggedPath_) {
    taggedPath_ = path;
    tags_ = readTagFields(path).value_or(TagFields{});
  }
  return tags_;
}

qint64 MprisBridge::positionMicroseconds() const {
  const DWORD stream = form_.Closing ? 0 : form_.mode().stream();
  if (stream == 0) return 0;
  const double seconds = BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetPosition(stream, BASS_POS_BYTE));
  return seconds > 0 ? qint64(seconds * 1e6) : 0;
}

}  // namespace

void TFormMyTavelo::OpenHelp() {
  const QString path = helpFile(ProgramDir);
  if (!QFileInfo(path).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    dialogs_.message(this, QStringLiteral("Can't open ") + path);
}

void TFormMyTavelo::StartMpris() {
  if (!sessionBusConfigured()) return;
  auto* bridge = new MprisBridge(*this);
  if (!bridge->registerOnBus()) delete bridge;
}

}  // namespace tavelo
