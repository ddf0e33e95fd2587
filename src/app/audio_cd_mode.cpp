/*
 * Runs the Audio CD mode on the engine's CD calls. It lists drives and disc images in the drive
 * combo, builds the track list from CD-TEXT and CDDB, and plays through one stream per drive that
 * is switched between tracks rather than made again. Each tick of the main timer updates the
 * meters, and on some ticks it polls the door, readiness and stream state; planCdPoll's answer may
 * rebuild or clear the list. Track ends come through EngineEvents and are settled by
 * planCdTrackEnd. A rip runs as a ConversionRun held in rip_, and playback and ripping each refuse
 * to start while the other runs.
 */
#include "app/audio_cd_mode.h"
#include "app/glyphs.h"
#include "app/tags.h"

#include "engine/engine.h"
#include "files/mode_switch.h"
#include "files/playlist.h"
#include "net/net_error.h"
#include "recording/file_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace tavelo {

namespace {

// The error value of the engine's CD calls that return a count, length or track; it is compared
// before any such value is used.
constexpr DWORD kNoTrack = DWORD(-1);
constexpr int kReadSpeed = 600;  // KB/s: quiet, and fast enough to play

// -1 for an unreadable length, so a track can be listed without one; any other value is passed on
// as a byte count.
qint64 trackLengthBytes(DWORD length) { return length == kNoTrack ? -1 : qint64(length); }

// The disc's own length of a track: a stream switched to another track may still report the
// length of the one it was made for.
int trackSeconds(int drive, int track) {
  // The error length of -1 is clamped to 0 before the division, so a track the drive cannot
  // measure shows 0 seconds.
  return int(qMax<qint64>(0, trackLengthBytes(BASS_CD_GetTrackLength(DWORD(drive), DWORD(track)))) / kCdBytesPerSecond);
}

}  // namespace

AudioCdMode::AudioCdMode(ModeControls controls, ModeWindow& window, CdWindow& cdWindow, QComboBox* drives,
                         EngineEvents& events)
    : PlaybackMode(controls, window), cdWindow_(cdWindow), drives_(drives), events_(events) {
  // The end reports of every watched stream arrive here; streamEnded drops those not held in
  // streams_.
  connect(&events_, &EngineEvents::streamEnded, this, &AudioCdMode::streamEnded);
  // lookupDone checks whether the outcome still fits the disc in the drive by then.
  cddb_.OnDone = [this](const CddbOutcome& outcome) { lookupDone(outcome); };
}

AudioCdMode::~AudioCdMode() = default;

void AudioCdMode::enter() {
  active_ = true;
  // qBound turns an empty combo's index of -1 into drive 0 and keeps the index within streams_.
  currentDrive_ = qBound(0, drives_->currentIndex(), kMaxCdDrives - 1);
}

void AudioCdMode::leave() {
  active_ = false;
  // Only the current drive is released; the streams of other drives are left as they are.
  BASS_CD_Release(DWORD(currentDrive_));
}

// ---- Drives ----

void AudioCdMode::EnumerateDrives(const QString& imagesFolder, const QString& savedDriveText) {
  drives_->clear();
  BASS_CD_INFO info{};
  const auto addDrive = [this, &info](int drive) {
    // Only the next combo row is accepted, so each row index equals the engine's drive index. The
    // first drive that fails ends the kernel drive loop, and an image whose returned index is not
    // the next row is skipped.
    if (drive != drives_->count() || !BASS_CD_GetInfo(DWORD(drive), &info)) return false;
    drives_->addItem(cdDriveItemText(QString::fromUtf8(info.name), QString::fromUtf8(info.vendor),
                                     QString::fromUtf8(info.product)));
    return true;
  };
  // The loop body is empty: addDrive returning false stops the scan.
  for (int drive = 0; drive < kMaxCdDrives && addDrive(drive); ++drive) continue;
  for (const QString& sheet : cdImageFiles(imagesFolder)) {
    // Images fill the rows left after the kernel drives, up to kMaxCdDrives in all.
    if (drives_->count() >= kMaxCdDrives) break;
    addDrive(BASS_CD_AddImage(QFile::encodeName(sheet).constData()));
  }
  // Reading the info opened each drive; every listed drive is let go, so later only the drive in
  // use is held.
  for (int drive = 0; drive < drives_->count(); ++drive) BASS_CD_Release(DWORD(drive));
  // With no drive the placeholder row is the only item, and currentDrive_ becomes 0.
  if (drives_->count() == 0) drives_->addItem(QStringLiteral("No CD drives found"));
  // findText gives -1 when the saved text is no longer listed; qMax turns that into the first row.
  drives_->setCurrentIndex(qMax(0, drives_->findText(savedDriveText, Qt::MatchExactly)));
  currentDrive_ = drives_->currentIndex();
}

void AudioCdMode::CBCDdrivesChange() {
  // A track still playing on the old drive would go on with nothing left to stop it.
  if (BASS_ChannelIsActive(currentStream().get()) != BASS_ACTIVE_STOPPED) stop();
  // The old drive is released before currentDrive_ changes, since the release goes by that index.
  BASS_CD_Release(DWORD(currentDrive_));
  currentDrive_ = qBound(0, drives_->currentIndex(), kMaxCdDrives - 1);
  BuildCdTrackList();
}

// ---- Track list ----

QString AudioCdMode::itemText(int index) const {
  const QListWidgetItem* item = controls_.ListBox1->item(index);
  // An index out of range gives an empty text.
  return item ? item->text() : QString();
}

void AudioCdMode::selectItem(int index) {
  // Out-of-range indexes, -1 included, are ignored.
  if (index >= 0 && index < controls_.ListBox1->count()) controls_.ListBox1->setCurrentRow(index);
}

void AudioCdMode::BuildCdTrackList() {
  // A call while the mode is inactive leaves the list alone.
  if (!active_) return;
  const DWORD drive = DWORD(currentDrive_);
  const DWORD count = BASS_CD_GetTracks(drive);
  controls_.ListBox1->clear();
  // An unreadable disc leaves the list empty and the timer as it was.
  if (count == kNoTrack) return;
  // The timer is held off during the rebuild and restarted only if it was running before, so a
  // stopped timer stays stopped.
  const bool timerWasRunning = controls_.Timer1->isActive();
  controls_.Timer1->stop();
  const char* cdTextBlock = BASS_CD_GetID(drive, BASS_CDID_TEXT);
  const QStringList cdText = cdTextEntries(cdTextBlock);
  // The previous disc's CDDB entry is dropped, so its titles are not given to tracks ripped from
  // this disc.
  cddbDisc_ = {};
  fillTrackList(int(count), cdText);
  // retryQuestionOpen_ is passed so shouldLookUp can hold off a new lookup while the retry
  // question of an earlier one is still open.
  if (shouldLookUp({cdWindow_.cddbSettings().use, cdTextBlock != nullptr, int(count), cddb_.idle(), retryQuestionOpen_}))
    startLookup(true);
  window_.FitWindowToList();
  followPlayingTrack();
  if (timerWasRunning) controls_.Timer1->start();
}

void AudioCdMode::fillTrackList(int count, const QStringList& cdText) {
  const DWORD drive = DWORD(currentDrive_);
  QStringList items;
  for (int track = 0; track < count; ++track)
    items << cdTrackItemText(track, trackLengthBytes(BASS_CD_GetTrackLength(drive, DWORD(track))), cdText);
  controls_.ListBox1->addItems(items);
  const bool filled = !items.isEmpty();
  // Row 0 is selected when the disc has tracks, no row otherwise.
  controls_.ListBox1->setCurrentRow(filled ? 0 : -1);
  for (QPushButton* button : {controls_.ButtonPrev, controls_.ButtonNext, controls_.ButtonPlay})
    button->setEnabled(filled);
  // Pause and Stop stay off until a track is started.
  controls_.ButtonPause->setEnabled(false);
  controls_.ButtonStop->setEnabled(false);
}

// A disc that goes on playing while its list is rebuilt keeps its track shown.
void AudioCdMode::followPlayingTrack() {
  const DWORD playing = BASS_CD_StreamGetTrack(currentStream().get());
  if (playing == kNoTrack) return;
  // Only the low 16 bits of the result are taken as the track index.
  currentTrack_ = int(playing & 0xffff);
  selectItem(currentTrack_);
  // The length comes from the disc, not from the stream.
  trackLength_ = trackSeconds(currentDrive_, currentTrack_);
  showTimeScale();
}

void AudioCdMode::showTimeScale() { controls_.Label9->setText(timeScaleText(trackLength_)); }

// ---- Transport ----

bool AudioCdMode::refusedWhileRipping() {
  // While a rip runs, this shows the error and returns true; the caller then does nothing.
  if (!ripRunning()) return false;
  cdWindow_.ShowEngineError(QStringLiteral("First Stop Recording!"));
  return true;
}

void AudioCdMode::PlayCdTrack(int drive, int track) {
  StreamHandle& stream = streams_.at(std::size_t(drive));
  // A drive's stream is made once and afterwards only switched to another track, so its end watch
  // and equaliser stay in place.
  if (stream) {
    BASS_CD_StreamSetTrack(stream.get(), DWORD(track));
  } else {
    stream.reset(BASS_CD_StreamCreate(DWORD(drive), DWORD(track), 0));
    if (stream) {
      // Registering and equalising happen only for a new stream; a failed creation leaves the
      // handle empty.
      events_.watchEnd(stream.get());
      window_.EqualizeNewStream(stream.get());
    }
  }
  // A track started on another drive by a track-end plan leaves the shown length alone.
  if (drive == currentDrive_) trackLength_ = trackSeconds(drive, track);
  showTimeScale();
  bitRate_.restart();
  BASS_ChannelPlay(stream.get(), 0);
}

void AudioCdMode::play() {
  // Nothing plays with an empty list, or while a rip reads the drive.
  if (controls_.ListBox1->count() == 0 || refusedWhileRipping()) return;
  RemoveRipMarkers();
  // With no row selected, play starts at the first track.
  if (controls_.ListBox1->currentRow() < 0) selectItem(0);
  const int selected = controls_.ListBox1->currentRow();
  // Resuming plays on where the pause was; another track chosen meanwhile starts afresh.
  if (paused_ && selected == currentTrack_ && currentStream()) {
    controls_.ButtonOpen->setEnabled(false);
    window_.SetCaption(playCaption(itemText(selected)));
    BASS_ChannelPlay(currentStream().get(), 0);
    controls_.ButtonPause->setEnabled(true);
  } else {
    // 600 KB/s is asked for on every fresh start; a refusal only beeps, and the track is started
    // anyway.
    if (!BASS_CD_SetSpeed(DWORD(currentDrive_), kReadSpeed)) window_.dialogs().beep();
    startSelected(selected);
  }
  paused_ = false;
}

void AudioCdMode::startSelected(int index) {
  // play, next and prev all start a track through here, so currentTrack_ always follows the row
  // started.
  currentTrack_ = index;
  selectItem(index);
  controls_.ButtonOpen->setEnabled(false);
  window_.SetCaption(playCaption(itemText(index)));
  for (QWidget* control : {static_cast<QWidget*>(controls_.ButtonStop), static_cast<QWidget*>(controls_.ButtonPause),
                           static_cast<QWidget*>(controls_.PB1), static_cast<QWidget*>(controls_.ButtonNext),
                           static_cast<QWidget*>(controls_.ButtonPrev)}) {
    control->setEnabled(true);
  }
  window_.SetStopped(false);
  controls_.PB1->setValue(0);
  // PlayCdTrack also sets trackLength_ and the time scale, since this is the current drive.
  PlayCdTrack(currentDrive_, index);
  paused_ = false;
}

void AudioCdMode::pause() {
  paused_ = true;
  controls_.ButtonPause->setEnabled(false);
  window_.SetCaption(QStringLiteral("Pause Audio CD"));
  BASS_ChannelPause(currentStream().get());
}

void AudioCdMode::stop() {
  BASS_ChannelStop(currentStream().get());
  // The stream is freed, so the next play creates a new one.
  currentStream().reset();
  controls_.ButtonOpen->setEnabled(true);
  QStringList items;
  for (int index = 0; index < controls_.ListBox1->count(); ++index) items << itemText(index);
  // With currentTrack_ 2 and row 2 reading "  3  Song  ", the caption is "ACD - Stop 3  Song"; an
  // empty list or an index past its end gives the plain stopped caption.
  window_.SetCaption(items.isEmpty() || currentTrack_ >= items.size() ? QStringLiteral("Audio CD - Stopped")
                                                                      : QStringLiteral("ACD - Stop ") +
                                                                            items[currentTrack_].trimmed());
  meters_.reset();
  paused_ = false;
  showStopped();
}

void AudioCdMode::next() { stepTrack(+1); }
void AudioCdMode::prev() { stepTrack(-1); }

// No wrap-around: at either end the current track starts again.
void AudioCdMode::stepTrack(int step) {
  const int count = controls_.ListBox1->count();
  if (count == 0 || refusedWhileRipping()) return;
  // With 10 tracks and track 9 playing, next gives qBound(0, 10, 9) = 9, so track 9 starts again.
  startSelected(qBound(0, currentTrack_ + step, count - 1));
}

void AudioCdMode::seek(int x) {
  // Without a stream there is nothing to seek.
  if (!currentStream()) return;
  ValueBar* bar = controls_.PB1;
  // A CD track's stream begins at the track, so the bar's start offset is 0.
  const BarSeek target = barClickSeek(x, bar->width(), trackLength_, 0, bar->maximum());
  bar->setValue(target.position);
  const DWORD stream = currentStream().get();
  // The target seconds are turned into the stream's bytes before the position is set.
  BASS_ChannelSetPosition(stream, BASS_ChannelSeconds2Bytes(stream, target.seconds), BASS_POS_BYTE);
  controls_.ButtonPause->setEnabled(true);
  controls_.ButtonStop->setEnabled(true);
}

// ---- Door and lock ----

void AudioCdMode::open() {
  controls_.ListBox1->clear();
  paused_ = false;
  const DWORD drive = DWORD(currentDrive_);
  // One call toggles the door: an open door is closed, a closed one opened.
  BASS_CD_Door(drive, BASS_CD_DoorIsOpen(drive) ? BASS_CD_DOOR_CLOSE : BASS_CD_DOOR_OPEN);
}

void AudioCdMode::LockClick() {
  const DWORD drive = DWORD(currentDrive_);
  // The door's present state decides the action, not the button's glyph.
  const bool unlock = BASS_CD_DoorIsLocked(drive);
  const bool done = BASS_CD_Door(drive, unlock ? BASS_CD_DOOR_UNLOCK : BASS_CD_DOOR_LOCK);
  // Only a lock that took effect is recorded, so close unlocks just the doors locked here.
  if (done) lockedHere_.at(std::size_t(drive)) = !unlock;
  // The glyph and tag show the wanted state even when the call failed; the next poll sets the
  // glyph from the door's real state.
  setLockGlyph(!unlock);
  setTag(controls_.BLockUnlock, unlock ? 0 : 1);
}

void AudioCdMode::setLockGlyph(bool locked) {
  setGlyph(controls_.BLockUnlock, *modeLayout(PlayMode::AudioCd, locked).lockFace);
}

// ---- Main timer ----

void AudioCdMode::tick() {
  const DWORD stream = currentStream().get();
  // The engine reports a paused stream as active, so paused_ is checked too.
  const bool playing = BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED && !paused_;
  // Levels are read only while playing; otherwise 0 is passed.
  meters_.update(playing, playing ? BASS_ChannelGetLevel(stream) : 0);
  controls_.PBL->setValue(meters_.leftBar());
  controls_.PBR->setValue(meters_.rightBar());
  // The drive is polled only on ticks whose timer tag is even, while the meters update on every
  // tick.
  if (controls_.Timer1->tag() % 2 == 0) poll();
}

void AudioCdMode::poll() {
  const DWORD drive = DWORD(currentDrive_);
  CdPoll poll;
  poll.doorOpen = BASS_CD_DoorIsOpen(drive);
  setLockGlyph(BASS_CD_DoorIsLocked(drive));
  poll.streamActive = BASS_ChannelIsActive(currentStream().get()) != BASS_ACTIVE_STOPPED;
  poll.ready = BASS_CD_IsReady(drive);
  poll.listEmpty = controls_.ListBox1->count() == 0;
  // The time display is refreshed only while a stream runs.
  if (poll.streamActive) showPlaying();
  switch (planCdPoll(poll)) {
    case CdPollAction::FreeStreamAndClear: freeStreamAndClear(); break;
    case CdPollAction::BuildList: BuildCdTrackList(); break;
    case CdPollAction::Nothing: break;
  }
}

void AudioCdMode::showPlaying() {
  const DWORD stream = currentStream().get();
  // Elapsed time is cut to whole seconds.
  const int elapsed = int(BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetPosition(stream, BASS_POS_BYTE)));
  showStreamInfo(stream);
  // trackLength_ > 0 guards the division. With a bar maximum of 1000, a length of 200 s and 50 s
  // elapsed, the bar shows 250; qMin keeps it at the maximum once the elapsed time passes the
  // length.
  if (trackLength_ > 0) controls_.PB1->setValue(qMin(controls_.PB1->maximum(), elapsed * controls_.PB1->maximum() / trackLength_));
  controls_.ButtonPause->setEnabled(!paused_);
  controls_.ButtonStop->setEnabled(true);
  // Tracks are shown numbered from 1.
  controls_.Label1->setText(timeTexts_.text(currentTrack_ + 1, elapsed, trackLength_, TimeDisplay::Elapsed));
}

// The disc went away under a stopped or finished stream.
void AudioCdMode::freeStreamAndClear() {
  // The stream goes first, so stop's BASS_ChannelStop gets no handle; the list is emptied before
  // stop, so its caption falls back to "Audio CD - Stopped".
  currentStream().reset();
  controls_.ListBox1->clear();
  stop();
}

// ---- End of a track ----

// The engine's end report, on the window thread. The stream stays open between tracks and is
// only switched, so its end report stays attached.
void AudioCdMode::streamEnded(DWORD channel) {
  // The matching stream's position in streams_ is the drive it reads; a report from a stream not
  // held here ends the call.
  const auto ended = std::find_if(streams_.begin(), streams_.end(),
                                  [channel](const StreamHandle& stream) { return stream && stream.get() == channel; });
  if (ended == streams_.end()) return;
  CdTrackEnd end;
  end.streamTrack = int(BASS_CD_StreamGetTrack(channel));
  // The track count comes from the drive whose stream ended, which need not be the current drive.
  end.trackCount = int(BASS_CD_GetTracks(DWORD(std::distance(streams_.begin(), ended))));
  end.currentDrive = currentDrive_;
  end.repeat = controls_.ChBoxRep->isChecked();
  applyTrackEnd(planCdTrackEnd(end));
}

void AudioCdMode::applyTrackEnd(const CdTrackEndPlan& plan) {
  // A plan of Nothing leaves the stream, the list and the caption untouched.
  if (plan.action == CdTrackEndPlan::Nothing) return;
  if (plan.selectInList) {
    currentTrack_ = plan.next;
    selectItem(plan.next);
  }
  if (plan.action == CdTrackEndPlan::PlayNext) {
    PlayCdTrack(plan.drive, plan.next);
    // The caption names currentTrack_'s row only while the list has a selected row.
    if (controls_.ListBox1->currentRow() >= 0) window_.SetCaption(playCaption(itemText(currentTrack_)));
  } else if (plan.drive != currentDrive_) {
    // A track on another drive ended with nothing to follow: that drive's stream is freed, and the
    // current drive's display is left alone.
    streams_.at(std::size_t(plan.drive)).reset();
  } else {
    controls_.PB1->setValue(0);
    // The stream is switched back to the first track before stop.
    BASS_CD_StreamSetTrack(currentStream().get(), 0);
    window_.SetCaption(QStringLiteral("Stop Audio CD"));
    stop();
  }
}

// ---- Closing ----

void AudioCdMode::close() {
  rip_.reset();  // the track under way is abandoned, its work file removed
  BASS_ChannelStop(currentStream().get());
  // Every drive's stream is freed, not only the current one.
  for (StreamHandle& stream : streams_) stream.reset();
  // The kernel keeps a lock after the player is gone: every door locked here is opened again.
  for (int drive = 0; drive < kMaxCdDrives; ++drive) {
    const bool current = drive == currentDrive_;
    // The current drive's door is unlocked too whenever it is locked, even when the lock was not
    // recorded here.
    if ((lockedHere_.at(std::size_t(drive)) || current) && BASS_CD_DoorIsLocked(DWORD(drive)))
      BASS_CD_Door(DWORD(drive), BASS_CD_DOOR_UNLOCK);
  }
  BASS_CD_Release(DWORD(currentDrive_));
}

// ---- Ripping ----

namespace {

// A CD-TEXT value by its key ("PERFORMER3"), empty when the disc has none.
QString cdTextValue(const QStringList& entries, const QString& key) {
  // The '=' keeps key "TITLE" from matching "TITLE3=Song"; key "TITLE3" gives "Song". The first
  // matching entry wins.
  const QString prefix = key + QLatin1Char('=');
  for (const QString& entry : entries)
    if (entry.startsWith(prefix)) return entry.mid(prefix.size());
  return {};
}

// A ripped track's tags: the disc's CD-TEXT, else what CDDB said of the disc ("Artist / Album").
FileTags cdTrackTags(const QStringList& cdText, const CddbEntry& cddb, int track) {
  // track counts from 0 and CD-TEXT keys from 1, so track 0 reads "TITLE1" and "PERFORMER1".
  const QString number = QString::number(track + 1);
  QString artist = cdTextValue(cdText, QStringLiteral("PERFORMER") + number);
  // The disc-wide PERFORMER is used when the track has none.
  if (artist.isEmpty()) artist = cdTextValue(cdText, QStringLiteral("PERFORMER"));
  const FileTags fromCdText{cdTextValue(cdText, QStringLiteral("TITLE") + number), artist,
                            cdTextValue(cdText, QStringLiteral("TITLE")), track + 1};
  const QString separator = QStringLiteral(" / ");
  // "Artist / Album" gives artist "Artist" and album "Album"; a title without " / " is used whole
  // as both.
  const bool split = cddb.discTitle.contains(separator);
  // A track that CDDB did not name gets an empty title; the CDDB track number is left at 0.
  const FileTags fromCddb{cddb.tracks.value(track), cddb.discTitle.section(separator, 0, 0),
                          split ? cddb.discTitle.section(separator, 1) : cddb.discTitle, 0};
  return mergedTags(fromCdText, fromCddb);
}

}  // namespace

void AudioCdMode::RemoveRipMarkers() {
  for (int index = 0; index < controls_.ListBox1->count(); ++index) {
    QListWidgetItem* item = controls_.ListBox1->item(index);
    item->setText(withoutRipMarker(item->text()));
  }
}

bool AudioCdMode::anyStreamPlaying() const {
  // Streams of every drive count, so a stream playing on any drive refuses a rip.
  return std::any_of(streams_.begin(), streams_.end(), [](const StreamHandle& stream) {
    return stream && BASS_ChannelIsActive(stream.get()) != BASS_ACTIVE_STOPPED;
  });
}

std::vector<ConversionItem> AudioCdMode::ripItems(bool all, const QString& folder, const QString& extension) const {
  const QDir target(folder);
  const int selected = controls_.ListBox1->currentRow();
  const QStringList cdText = cdTextEntries(BASS_CD_GetID(DWORD(currentDrive_), BASS_CDID_TEXT));
  std::vector<ConversionItem> items;
  for (int index = 0; index < controls_.ListBox1->count(); ++index) {
    // Without `all`, only the selected row becomes an item; with no selection there are no items.
    if (!all && index != selected) continue;
    ConversionItem item;
    // The file name comes from the row text, so CDDB titles applied to the list also name the
    // files.
    item.target = target.filePath(ripFileName(itemText(index), extension));
    item.cdDrive = currentDrive_;
    item.cdTrack = index;
    item.tags = cdTrackTags(cdText, cddbDisc_, index);
    items.push_back(item);
  }
  numberRepeatedTargets(items);
  return items;
}

bool AudioCdMode::startRip(bool all, const ConversionSettings& settings, const QString& folder,
                           const QString& extension, QLabel* label, std::function<void()> finished) {
  if (anyStreamPlaying()) {
    cdWindow_.ShowEngineError(QStringLiteral("First Stop Playing!"));
    return false;
  }
  // A refused speed only beeps; the rip goes on.
  if (!BASS_CD_SetSpeed(DWORD(currentDrive_), -1)) window_.dialogs().beep();
  RemoveRipMarkers();
  std::vector<ConversionItem> items = ripItems(all, folder, extension);
  // With nothing to rip the result is false, and `finished` never runs.
  if (items.empty()) return false;
  std::vector<int> tracks;
  // The callbacks get only an item index; tracks maps it to the list row, in item order.
  for (const ConversionItem& item : items) tracks.push_back(item.cdTrack);
  // The pointer is shared, so the percent callback shows the prefix that the item callback set
  // last.
  auto prefix = std::make_shared<QString>();
  ConversionRun::Events events{
      [=, this](int item) {
        const int track = tracks[std::size_t(item)];
        *prefix = QStringLiteral("Track %1 ").arg(track + 1);
        label->setText(*prefix);
        selectItem(track);
      },
      [=](int, int percent) { label->setText(*prefix + QStringLiteral("Done %1%").arg(percent)); },
      [this](int, const QString& message) { window_.dialogs().message(window_.dialogParent(), message); },
      [this, finished, several = tracks.size() > 1] {
        // This call comes from the run: it is deleted once the call has returned.
        QTimer::singleShot(0, [run = rip_.release()] { delete run; });
        // After a rip of several tracks, the first row is selected again.
        if (several) selectItem(0);
        finished();
      },
      [=, this](int item, int readErrors) {
        QListWidgetItem* listItem = controls_.ListBox1->item(tracks[std::size_t(item)]);
        // Each finished track's row gets a marker built from its read-error count;
        // RemoveRipMarkers cuts it off again.
        if (listItem) listItem->setText(listItem->text() + ripMarker(readErrors));
      },
  };
  // From here on ripRunning is true, until the finished callback releases rip_.
  rip_ = std::make_unique<ConversionRun>(std::move(items), settings, std::move(events));
  return true;
}

void AudioCdMode::cancelRip() {
  if (rip_) rip_->cancel();
}

// ---- CDDB ----

void AudioCdMode::startLookup(bool firstQueryOfDisc) {
  const char* disc = BASS_CD_GetID(DWORD(currentDrive_), BASS_CDID_CDDB);
  // A drive that gives no CDDB id gets no lookup.
  if (!disc) return;
  const CddbSettings settings = cdWindow_.cddbSettings();
  // firstQueryOfDisc is false only for a retry from askRetry.
  cddb_.start(cddbServerHost(settings.server), QString::fromLatin1(disc), settings, firstQueryOfDisc);
}

void AudioCdMode::lookupDone(const CddbOutcome& outcome) {
  if (outcome.kind == CddbOutcome::SocketError) {
    window_.dialogs().message(window_.dialogParent(), QStringLiteral("Socket Error = (%1) %2")
                                                          .arg(outcome.error)
                                                          .arg(NetErrorText(outcome.error)));
    // A socket error only shows a message; no retry is offered.
    return;
  }
  // While the mode is inactive no id is read, and an empty id is passed on.
  const char* discNow = active_ ? BASS_CD_GetID(DWORD(currentDrive_), BASS_CDID_CDDB) : nullptr;
  // titlesStillApply decides whether the outcome still belongs to the disc now listed; an outcome
  // that no longer fits is dropped.
  if (!titlesStillApply(active_, QString::fromLatin1(discNow), outcome.disc)) return;
  // The retry question comes when the outcome is no entry, or when none of its titles matched a
  // row.
  if (outcome.kind != CddbOutcome::Entry || !applyTitles(outcome.entry)) askRetry();
}

bool AudioCdMode::applyTitles(const CddbEntry& entry) {
  // The entry is kept for ripped-track tags even when no title matches a row.
  cddbDisc_ = entry;
  int applied = 0;
  for (auto title = entry.tracks.cbegin(); title != entry.tracks.cend(); ++title) {
    // Keys are list rows; a key past the end of the list is skipped.
    QListWidgetItem* item = controls_.ListBox1->item(title.key());
    if (!item) continue;
    item->setText(cddbTitledItem(item->text(), title.key(), title.value()));
    ++applied;
  }
  return applied > 0;
}

void AudioCdMode::askRetry() {
  // The flag stays set while the modal question is open, so a list rebuild meanwhile does not
  // start another lookup.
  retryQuestionOpen_ = true;
  const bool again = window_.dialogs().confirm(
      window_.dialogParent(), QStringLiteral("CDDB server is busy or CD id is not in CDDB. Tray again?"));
  retryQuestionOpen_ = false;
  // A retry runs only if the mode is still active when the question is answered.
  if (again && active_) startLookup(false);
}

}  // namespace tavelo
