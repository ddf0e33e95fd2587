/*
 * Mirrors the PulseAudio server's sinks and this process's own playback stream for the window's
 * mixer, on a threaded main loop. Client holds that state; the loop thread fills it from
 * subscription events and info queries, and the window thread reads and writes it under the loop
 * lock through TAudioMixer's methods. A change to the line the window shows, the destination sink
 * or our stream, reaches the window as one queued OnControlChange at a time, re-armed by
 * DeliverChange. The constructor connects and briefly waits for the first answers; the destructor
 * lets pending writes finish before tearing the loop down.
 */
#include "platform/audio_mixer.h"

#include "platform/pulse_volume.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <unistd.h>

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavelo {

namespace {

// start waits at most this long for the first answers, stop waits kLastWritesTimeout for pending
// writes, and both poll every kPoll.
constexpr auto kFirstAnswerTimeout = std::chrono::seconds(2);
constexpr auto kLastWritesTimeout = std::chrono::seconds(1);
constexpr auto kPoll = std::chrono::milliseconds(10);

// What a sink or a stream sounds like: the part of either that a line shows.
struct Sound {
  pa_cvolume volume{};
  pa_channel_map map{};
  bool mute = false;

  // The channel map is not compared: only volume and mute count as a change.
  bool sameAs(const Sound& other) const {
    return pa_cvolume_equal(&volume, &other.volume) != 0 && mute == other.mute;
  }
};

struct Sink {
  std::uint32_t index = PA_INVALID_INDEX;
  std::string name;
  std::string description;
  Sound sound;
};

struct Stream {
  std::uint32_t index = PA_INVALID_INDEX;
  Sound sound;
};

// What the player last wrote to its stream; a stream of ours that appears later gets it too.
struct StreamWish {
  // kKeep marks a part never written; applyWantedStream writes nothing while both left and mute
  // are still kKeep.
  int left = TAudioMixer::kKeep;
  int right = TAudioMixer::kKeep;
  int mute = TAudioMixer::kKeep;
};

// A stream is ours when its process-id property equals our pid as decimal text; a stream without
// that property is never ours.
bool fromThisProcess(const pa_proplist* properties) {
  const char* pid = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID);
  return pid != nullptr && std::to_string(getpid()) == pid;
}

// stereo comes from the channel count alone, so a one-channel map reports false.
void fillState(const Sound& sound, TAudioMixer::LineState& state) {
  const StereoLevels levels = readStereo(sound.volume, sound.map);
  state.left = levels.left;
  state.right = levels.right;
  state.mute = sound.mute ? 1 : 0;
  state.stereo = sound.map.channels >= 2;
  state.volumeDisabled = false;
  state.muteDisabled = false;
}

// Holds the threaded main loop's lock for a scope, so the loop thread's callbacks cannot touch
// Client at the same time as the window thread.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

}  // namespace

// Runs on the client's loop thread (its callbacks) and on the window thread (under the loop's
// lock). A write is kept at once. While one of our writes to a line is on its way, answers
// about that line describe the line before it and are not taken; the last write's completion is
// a change of its own (the window sees what it wrote settle) and asks again.
struct TAudioMixer::Client {
  explicit Client(TAudioMixer* mixer) : owner(mixer) {}

  TAudioMixer* owner;
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;

  bool ready = false;  // the first answers are in
  bool gone = false;   // never connected, or the connection ended
  // One each for the server info, the end of the sink list and the end of the sink-input list,
  // counted down by firstAnswerIn.
  int firstAnswersPending = 3;
  std::string defaultSink;
  std::vector<Sink> sinks;  // in the server's order
  std::string chosen;       // the name of the sink chosen by number or name
  // While not empty it overrides chosen as the destination.
  std::string followed;     // the name of the sink our stream plays on, while it plays
  std::optional<Stream> stream;
  StreamWish wantedStream;
  // Sink writes not yet completed; while above zero, answers about the destination sink are
  // ignored.
  int sinkWrites = 0;
  int streamWrites = 0;
  // Set by announceChange on the loop thread and cleared by DeliverChange on the window thread, so
  // a burst of changes yields one queued delivery.
  std::atomic<bool> changePending{false};

  void start();
  void stop();

  // ---- the loop thread ----
  void announceChange() {
    // exchange returns the old value: when a delivery is already queued, this change rides on it.
    if (changePending.exchange(true)) return;
    QMetaObject::invokeMethod(owner, [mixer = owner] { mixer->DeliverChange(); }, Qt::QueuedConnection);
  }

  std::vector<const Sink*> devices() const {
    std::vector<const Sink*> ordered;
    for (const Sink& sink : sinks) ordered.push_back(&sink);
    // The default sink moves to the front and the rest keep their order, so index 0 is the
    // default: sinks A, B, C with default C give C, A, B.
    std::stable_partition(ordered.begin(), ordered.end(), [this](const Sink* s) { return s->name == defaultSink; });
    return ordered;
  }

  // While our stream plays, the sink it plays on is the destination; otherwise the chosen one.
  const std::string& destination() const { return followed.empty() ? chosen : followed; }

  Sink* destinationSink() {
    const auto found =
        std::find_if(sinks.begin(), sinks.end(), [this](const Sink& s) { return s.name == destination(); });
    return found == sinks.end() ? nullptr : &*found;
  }

  // True when our stream now plays on another sink than destination 0 was.
  bool follow(std::uint32_t sinkIndex) {
    // A sink index not yet listed, or the sink already followed, changes nothing and reports no
    // move.
    const auto on = std::find_if(sinks.begin(), sinks.end(), [&](const Sink& s) { return s.index == sinkIndex; });
    if (on == sinks.end() || on->name == followed) return false;
    // Compared before followed is set: with chosen A, a stream appearing on A gives no move, a
    // later switch to B gives one.
    const bool moved = on->name != destination();
    followed = on->name;
    return moved;
  }

  void firstAnswerIn() {
    // Only the third call goes on; when nothing was chosen it takes the front of devices(), the
    // default sink when one is listed.
    if (--firstAnswersPending > 0) return;
    const std::vector<const Sink*> ordered = devices();
    if (chosen.empty() && !ordered.empty()) chosen = ordered.front()->name;
    ready = true;
  }

  void takeServerInfo(const pa_server_info* info) {
    if (info != nullptr && info->default_sink_name != nullptr) defaultSink = info->default_sink_name;
  }

  void takeSink(const pa_sink_info* info) {
    // A sink without a description shows its name.
    Sink fresh{info->index, info->name, info->description != nullptr ? info->description : info->name,
               Sound{info->volume, info->channel_map, info->mute != 0}};
    auto kept = std::find_if(sinks.begin(), sinks.end(), [&](const Sink& s) { return s.index == info->index; });
    if (kept == sinks.end()) {
      // A new sink is inserted so the list stays in ascending index order.
      kept = sinks.insert(std::upper_bound(sinks.begin(), sinks.end(), fresh.index,
                                           [](std::uint32_t index, const Sink& s) { return index < s.index; }),
                          fresh);
      // A new sink is announced only when it is the destination, as when the chosen sink
      // reappears.
      if (kept->name == destination()) announceChange();
      return;
    }
    const bool isDestination = kept->name == destination();
    // While our writes are on their way, an answer describes the sink before them, so it is
    // dropped; the last write's completion asks again.
    if (isDestination && sinkWrites > 0) return;
    const bool changed = !kept->sound.sameAs(fresh.sound);
    *kept = fresh;
    if (isDestination && changed) announceChange();
  }

  void dropSink(std::uint32_t index) {
    const auto gone = std::find_if(sinks.begin(), sinks.end(), [&](const Sink& s) { return s.index == index; });
    if (gone == sinks.end()) return;
    const bool wasDestination = gone->name == destination();
    sinks.erase(gone);
    if (wasDestination) announceChange();
  }

  void takeStream(const pa_sink_input_info* info) {
    if (!fromThisProcess(info->proplist)) return;
    // With one stream tracked, other streams of this process are ignored.
    if (stream && stream->index != info->index) return;  // one stream is ours: the first one seen
    const Sound fresh{info->volume, info->channel_map, info->mute != 0};
    const bool moved = follow(info->sink);
    // On first sight the stream gets what the player last wrote, then the window is told.
    if (!stream) {
      stream = Stream{info->index, fresh};
      applyWantedStream();
      announceChange();
      return;
    }
    // Pending writes make the reported sound stale, but a move to another sink is still reported.
    if (streamWrites > 0) {
      if (moved) announceChange();
      return;
    }
    const bool changed = !stream->sound.sameAs(fresh);
    stream->sound = fresh;
    if (changed || moved) announceChange();
  }

  void dropStream(std::uint32_t index) {
    if (!stream || stream->index != index) return;
    stream.reset();
    streamWrites = 0;
    // With no stream, the destination falls back to chosen.
    followed.clear();
    announceChange();
  }

  void connectionEnded() {
    // Once gone, writes are refused, MixerId answers -1 and stop no longer waits; nothing
    // reconnects.
    gone = true;
    sinks.clear();
    stream.reset();
    sinkWrites = streamWrites = 0;
  }

  // pa_operation_unref drops only our reference; the query still runs and its answer reaches
  // takeSink.
  void askSink(std::uint32_t index) {
    pa_operation_unref(pa_context_get_sink_info_by_index(
        context, index,
        [](pa_context*, const pa_sink_info* info, int eol, void* user) {
          // A nonzero eol marks the end of the list, which carries no sink.
          if (eol == 0 && info != nullptr) static_cast<Client*>(user)->takeSink(info);
        },
        this));
  }

  void askStream(std::uint32_t index) {
    pa_operation_unref(pa_context_get_sink_input_info(
        context, index,
        [](pa_context*, const pa_sink_input_info* info, int eol, void* user) {
          if (eol == 0 && info != nullptr) static_cast<Client*>(user)->takeStream(info);
        },
        this));
  }

  void askServer() {
    pa_operation_unref(pa_context_get_server_info(
        context, [](pa_context*, const pa_server_info* info, void* user) { static_cast<Client*>(user)->takeServerInfo(info); },
        this));
  }

  // All three queries end in firstAnswerIn: server info on its single answer, both lists at their
  // end markers.
  void askEverything() {
    pa_operation_unref(pa_context_get_server_info(
        context,
        [](pa_context*, const pa_server_info* info, void* user) {
          auto* client = static_cast<Client*>(user);
          client->takeServerInfo(info);
          client->firstAnswerIn();
        },
        this));
    pa_operation_unref(pa_context_get_sink_info_list(
        context,
        [](pa_context*, const pa_sink_info* info, int eol, void* user) {
          auto* client = static_cast<Client*>(user);
          if (eol != 0) client->firstAnswerIn();
          else if (info != nullptr) client->takeSink(info);
        },
        this));
    pa_operation_unref(pa_context_get_sink_input_info_list(
        context,
        [](pa_context*, const pa_sink_input_info* info, int eol, void* user) {
          auto* client = static_cast<Client*>(user);
          if (eol != 0) client->firstAnswerIn();
          else if (info != nullptr) client->takeStream(info);
        },
        this));
  }

  // A removal drops the entry at once; a new or changed object is asked for again, and its answer
  // is taken as above.
  void onEvent(pa_subscription_event_type_t event, std::uint32_t index) {
    const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const bool removed = (event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK) removed ? dropSink(index) : askSink(index);
    else if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) removed ? dropStream(index) : askStream(index);
    else if (facility == PA_SUBSCRIPTION_EVENT_SERVER) askServer();
  }

  void onStateChange() {
    switch (pa_context_get_state(context)) {
      // Subscribing before asking everything lets a change made while the lists are gathered still
      // arrive as an event.
      case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(
            context,
            [](pa_context*, pa_subscription_event_type_t event, std::uint32_t index, void* user) {
              static_cast<Client*>(user)->onEvent(event, index);
            },
            this);
        pa_operation_unref(pa_context_subscribe(
            context,
            static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                                PA_SUBSCRIPTION_MASK_SERVER),
            nullptr, nullptr));
        askEverything();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        connectionEnded();
        break;
      default:
        break;
    }
  }

  // ---- writes: the window thread under the lock, or the loop thread ----
  void writeSink(Sink& sink, int left, int right, int mute) {
    // Each completion counts one write off and only the last announces and asks again: volume and
    // mute written together make sinkWrites 2, and the first completion leaves 1 and returns.
    const auto written = [](pa_context*, int, void* user) {
      auto* client = static_cast<Client*>(user);
      if (--client->sinkWrites > 0) return;
      client->announceChange();
      if (const Sink* sink = client->destinationSink()) client->askSink(sink->index);
    };
    if (left != kKeep) {
      // The local copy changes at once, so GetVolume shows the written level before the server
      // answers; right kKeep sets both channels to left.
      sink.sound.volume = writeStereo(sink.sound.map, {left, right == kKeep ? left : right});
      // When the request cannot be sent, track counts nothing and no completion is awaited.
      sinkWrites += track(pa_context_set_sink_volume_by_index(context, sink.index, &sink.sound.volume, written, this));
    }
    if (mute != kKeep) {
      sink.sound.mute = mute != 0;
      sinkWrites += track(pa_context_set_sink_mute_by_index(context, sink.index, mute != 0, written, this));
    }
  }

  void writeStream(int left, int right, int mute) {
    const auto written = [](pa_context*, int, void* user) {
      auto* client = static_cast<Client*>(user);
      if (--client->streamWrites > 0) return;
      client->announceChange();
      if (client->stream) client->askStream(client->stream->index);
    };
    Sound& sound = stream->sound;
    if (left != kKeep) {
      sound.volume = writeStereo(sound.map, {left, right == kKeep ? left : right});
      streamWrites += track(pa_context_set_sink_input_volume(context, stream->index, &sound.volume, written, this));
    }
    if (mute != kKeep) {
      sound.mute = mute != 0;
      streamWrites += track(pa_context_set_sink_input_mute(context, stream->index, mute != 0, written, this));
    }
  }

  // Remembered even without a stream, so a stream of ours that appears later is set the same way;
  // volume and mute are kept apart.
  void rememberStreamWrite(int left, int right, int mute) {
    if (left != kKeep) {
      wantedStream.left = left;
      wantedStream.right = right == kKeep ? left : right;
    }
    if (mute != kKeep) wantedStream.mute = mute;
  }

  void applyWantedStream() {
    // Parts still kKeep pass through and writeStream skips them.
    if (wantedStream.left != kKeep || wantedStream.mute != kKeep)
      writeStream(wantedStream.left, wantedStream.right, wantedStream.mute);
  }

  // 1 when the operation is on its way (its completion will be counted off), else 0.
  static int track(pa_operation* operation) {
    if (operation == nullptr) return 0;
    pa_operation_unref(operation);
    return 1;
  }
};

// Each failure sets gone and returns, so the mixer then answers as having no devices.
void TAudioMixer::Client::start() {
  loop = pa_threaded_mainloop_new();
  if (loop == nullptr) {
    gone = true;
    return;
  }
  // With PA_CONTEXT_NOAUTOSPAWN no server is started when none runs.
  context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Tavelo");
  if (context == nullptr) {
    gone = true;
    return;
  }
  pa_context_set_state_callback(
      context, [](pa_context*, void* user) { static_cast<Client*>(user)->onStateChange(); }, this);
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      pa_threaded_mainloop_start(loop) < 0) {
    gone = true;
    return;
  }
  // Polls under the lock for at most two seconds; on timeout ready stays false, and device queries
  // answer empty until the last first answer arrives.
  const auto deadline = std::chrono::steady_clock::now() + kFirstAnswerTimeout;
  for (;;) {
    {
      LoopLock lock(loop);
      if (ready || gone) return;
    }
    if (std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(kPoll);
  }
}

// Writes still on their way (the restore at closing) reach the server first, unless it is gone.
void TAudioMixer::Client::stop() {
  // The loop still runs here, so write completions keep counting sinkWrites and streamWrites down.
  const auto deadline = std::chrono::steady_clock::now() + kLastWritesTimeout;
  while (loop != nullptr && std::chrono::steady_clock::now() < deadline) {
    {
      LoopLock lock(loop);
      if (gone || sinkWrites + streamWrites == 0) break;
    }
    std::this_thread::sleep_for(kPoll);
  }
  // The loop thread stops before the context is disconnected and freed, so its callbacks no longer
  // use Client.
  if (loop != nullptr) pa_threaded_mainloop_stop(loop);
  if (context != nullptr) {
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
  if (loop != nullptr) pa_threaded_mainloop_free(loop);
}

TAudioMixer::TAudioMixer(QObject* parent) : QObject(parent), client_(std::make_unique<Client>(this)) {
  client_->start();
}

TAudioMixer::~TAudioMixer() { client_->stop(); }

void TAudioMixer::DeliverChange() {
  // Cleared before emitting, so a change arriving during the signal queues a new delivery.
  client_->changePending = false;
  emit OnControlChange();
}

int TAudioMixer::MixerId() const {
  // -1 without a loop, before the first answers, after the connection ended, or when the
  // destination is not listed.
  if (client_->loop == nullptr) return -1;
  LoopLock lock(client_->loop);
  if (!client_->ready || client_->gone) return -1;
  const std::vector<const Sink*> devices = client_->devices();
  const auto chosen = std::find_if(devices.begin(), devices.end(),
                                   [this](const Sink* s) { return s->name == client_->destination(); });
  // The position counts in devices() order, default sink first.
  return chosen == devices.end() ? -1 : int(chosen - devices.begin());
}

void TAudioMixer::SetMixerId(int id) {
  if (client_->loop == nullptr) return;
  LoopLock lock(client_->loop);
  const std::vector<const Sink*> devices = client_->devices();
  // Out-of-range ids are ignored; clearing followed makes the choice the destination until our
  // stream's next report sets followed again.
  if (id < 0 || id >= int(devices.size())) return;
  client_->chosen = devices[std::size_t(id)]->name;
  client_->followed.clear();
}

QString TAudioMixer::DeviceName() const {
  if (client_->loop == nullptr) return {};
  LoopLock lock(client_->loop);
  return QString::fromStdString(client_->destination());
}

void TAudioMixer::ChooseDevice(const QString& name) {
  if (client_->loop == nullptr) return;
  LoopLock lock(client_->loop);
  const std::string wanted = name.toStdString();
  const auto& sinks = client_->sinks;
  // A name that matches no listed sink is ignored.
  if (std::none_of(sinks.begin(), sinks.end(), [&](const Sink& s) { return s.name == wanted; })) return;
  client_->chosen = wanted;
  client_->followed.clear();
}

int TAudioMixer::DeviceCount() const {
  if (client_->loop == nullptr) return 0;
  LoopLock lock(client_->loop);
  // 0 until the first answers are in.
  return client_->ready ? int(client_->sinks.size()) : 0;
}

QString TAudioMixer::ProductNameOf(int id) const { return DeviceText(id, false); }

QString TAudioMixer::DeviceNameOf(int id) const { return DeviceText(id, true); }

QString TAudioMixer::DeviceText(int id, bool serverName) const {
  if (client_->loop == nullptr) return {};
  LoopLock lock(client_->loop);
  const std::vector<const Sink*> devices = client_->devices();
  if (!client_->ready || id < 0 || id >= int(devices.size())) return {};
  const Sink* sink = devices[std::size_t(id)];
  // serverName picks the server's sink name, otherwise the description.
  return QString::fromStdString(serverName ? sink->name : sink->description);
}

// One line when MixerId finds the destination, else none.
int TAudioMixer::NumberOfLine() const { return MixerId() < 0 ? 0 : 1; }

bool TAudioMixer::GetVolume(int destination, int connection, LineState& state) const {
  // Reset first, so every false return leaves a default state.
  state = LineState{};
  if (client_->loop == nullptr || destination != 0) return false;
  LoopLock lock(client_->loop);
  // kWholeLine means the destination sink, connection 0 our stream; any other connection fails.
  if (connection == kWholeLine) {
    const Sink* sink = client_->destinationSink();
    if (sink == nullptr) return false;
    fillState(sink->sound, state);
    return true;
  }
  if (connection != 0 || !client_->stream) return false;
  fillState(client_->stream->sound, state);
  return true;
}

bool TAudioMixer::SetVolume(int destination, int connection, int left, int right, int mute) {
  if (client_->loop == nullptr || destination != 0) return false;
  LoopLock lock(client_->loop);
  // After the connection ended, writes are refused.
  if (client_->gone) return false;
  if (connection == kWholeLine) {
    Sink* sink = client_->destinationSink();
    if (sink == nullptr) return false;
    client_->writeSink(*sink, left, right, mute);
    return true;
  }
  if (connection != 0) return false;
  // Remembered before the stream check, so this returns true with no stream yet, and the stream
  // gets the values when it appears.
  client_->rememberStreamWrite(left, right, mute);
  if (client_->stream) client_->writeStream(left, right, mute);
  return true;
}

}  // namespace tavelo
