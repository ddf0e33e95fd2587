/*
 * Turns float frames into 16-bit or float bytes and queues them. If the output has fewer channels
 * than the input, the frames are first mixed down to stereo. A writer thread drains the queue into
 * the sink. mutex_ guards the queue, queuedBytes_, closing_, failure_, writerDone_ and result_,
 * and changed_ wakes both the feeding side and the writer. The constructor starts the writer, and
 * feed adds data. stop sets closing_ and lets the writer drain the queue, killing the sink if it
 * takes too long, then joins the thread and finishes the sink. EncoderTap feeds the same frames to
 * a list of encoders and passes the auto-freeing ones to retireEncoder when its channel goes.
 */
#include "engine/encode/encoder.h"

#include "engine/channel.h"
#include "engine/encode/encoder_table.h"
#include "engine/thread_name.h"

#include <signal.h>

#include <algorithm>
#include <cstring>

namespace tavelo::engine {
namespace {

// One deadline of this length covers both the writer draining the queue and the sink's finish in
// stop.
constexpr auto kStopWait = std::chrono::seconds(10);
// Gives behindLimit_ as seconds × rate × bytes per frame: at 44100 Hz with 4-byte frames that is
// 1,764,000 bytes.
constexpr std::size_t kBehindSeconds = 10;
// A decode-only reader waits while this much is queued: the pipe holds as much again.
constexpr std::size_t kWaitAbove = 1 << 20;

// The writer writes to a sink that may be a pipe; with SIGPIPE blocked here, a reader that has
// gone away does not raise the signal on this thread.
void blockSigpipeOnThisThread() {
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, nullptr);
}

// How much of each channel goes to the left and to the right of a stereo downmix, by the WAVE
// order of the channels (front left, front right, centre, LFE, back left, back right, side left,
// side right; 3, 4, 5 and 7 channels have the usual layouts of their counts). The LFE is left
// out; the rest is scaled so that the loudest sum cannot clip.
std::vector<std::pair<float, float>> downmixWeights(std::uint32_t channels) {
  enum Role { L, R, C, Lfe, BackL, BackR, BackC };
  static const std::vector<Role> kLayouts[] = {
      {}, {}, {}, {L, R, C}, {L, R, BackL, BackR}, {L, R, C, BackL, BackR}, {L, R, C, Lfe, BackL, BackR},
      {L, R, C, Lfe, BackC, BackL, BackR}, {L, R, C, Lfe, BackL, BackR, BackL, BackR}};
  constexpr float kSide = 0.70710678f;
  std::vector<std::pair<float, float>> weights(channels, {0.0f, 0.0f});
  // Counts above 8 use the 8-channel layout; channels past the end of a layout keep zero weights.
  const std::vector<Role>& layout = kLayouts[std::min<std::size_t>(channels, std::size(kLayouts) - 1)];
  float leftSum = 0;
  // For 6 channels the left weights are 1, 0.707 (centre) and 0.707 (back left), so leftSum is
  // 2.414; after scaling, front left is 0.414 and centre 0.293.
  for (std::size_t i = 0; i < layout.size() && i < channels; ++i) {
    switch (layout[i]) {
      case L: weights[i] = {1.0f, 0.0f}; break;
      case R: weights[i] = {0.0f, 1.0f}; break;
      case C: weights[i] = {kSide, kSide}; break;
      case BackL: weights[i] = {kSide, 0.0f}; break;
      case BackR: weights[i] = {0.0f, kSide}; break;
      case BackC: weights[i] = {0.5f, 0.5f}; break;
      case Lfe: break;
    }
    // Every layout is symmetric, so the right sum equals the left one and a single divisor serves
    // both sides.
    leftSum += weights[i].first;
  }
  for (auto& weight : weights) {
    weight.first /= leftSum;
    weight.second /= leftSum;
  }
  return weights;
}

// Input is interleaved with `channels` samples per frame; output is interleaved stereo, count × 2
// samples.
std::vector<float> downmixToStereo(const float* frames, std::size_t count, std::uint32_t channels) {
  const auto weights = downmixWeights(channels);
  std::vector<float> stereo(count * 2, 0.0f);
  for (std::size_t frame = 0; frame < count; ++frame) {
    for (std::uint32_t channel = 0; channel < channels; ++channel) {
      const float sample = frames[frame * channels + channel];
      stereo[frame * 2] += sample * weights[channel].first;
      stereo[frame * 2 + 1] += sample * weights[channel].second;
    }
  }
  return stereo;
}

}  // namespace

Encoder::Encoder(std::unique_ptr<EncoderSink> sink, const Settings& settings, std::weak_ptr<EncoderTap> tap)
    : sink_(std::move(sink)),
      settings_(settings),
      tap_(std::move(tap)),
      behindLimit_(kBehindSeconds * settings.format.rate * settings.format.bytesPerFrame()) {
  // The header carries an unknown size because the length is not known in advance; its bytes count
  // towards queuedBytes_.
  if ((settings_.flags & (BASS_ENCODE_NOHEAD | BASS_ENCODE_PCM)) == 0) {
    const auto header = waveHeader(settings_.format, kUnknownWaveSize);
    queue_.emplace_back(header.begin(), header.end());
    queuedBytes_ = header.size();
  }
  // Started last, so the thread sees fully initialised members.
  writer_ = std::thread([this] { writeLoop(); });
}

Encoder::~Encoder() {
  stop();
}

std::vector<std::uint8_t> Encoder::convert(const float* frames, std::size_t count) const {
  std::vector<float> stereo;
  if (settings_.format.channels != settings_.channels) {
    stereo = downmixToStereo(frames, count, settings_.channels);
    frames = stereo.data();
  }
  // Uses the output channel count, which after a downmix is 2, not settings_.channels.
  const std::size_t samples = count * settings_.format.channels;
  std::vector<std::uint8_t> bytes(samples * (settings_.format.floatSamples ? sizeof(float) : sizeof(std::int16_t)));
  if (settings_.format.floatSamples) {
    std::memcpy(bytes.data(), frames, bytes.size());
  } else {
    toInt16(frames, reinterpret_cast<std::int16_t*>(bytes.data()), samples);
  }
  return bytes;
}

void Encoder::feed(const float* frames, std::size_t count, bool waitForRoom) {
  if (count == 0) {
    return;
  }
  {
    // Checked under the lock, but conversion runs outside it; enqueue checks again because the
    // state may change in between.
    std::lock_guard lock(mutex_);
    if (closing_ || !failure_.empty()) {
      return;
    }
  }
  enqueue(convert(frames, count), waitForRoom);
}

void Encoder::enqueue(std::vector<std::uint8_t> bytes, bool waitForRoom) {
  std::unique_lock lock(mutex_);
  if (waitForRoom) {
    // Waits only until the queue is below kWaitAbove, so one chunk may push it past that bound.
    changed_.wait(lock, [this] { return closing_ || !failure_.empty() || queuedBytes_ < kWaitAbove; });
  } else if (queuedBytes_ + bytes.size() > behindLimit_) {
    failure_ = "the encoder fell more than 10 s behind";
    queue_.clear();
    queuedBytes_ = 0;
  }
  if (closing_ || !failure_.empty()) {
    return;
  }
  queuedBytes_ += bytes.size();
  queue_.push_back(std::move(bytes));
  changed_.notify_all();
}

void Encoder::writeLoop() {
  nameThisThread("encoder");
  blockSigpipeOnThisThread();
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return !queue_.empty() || closing_ || !failure_.empty(); });
    // When closing, the loop exits only once the queue is empty, so queued data is written first;
    // a failure ends it at once.
    if (queue_.empty() || !failure_.empty()) {
      break;
    }
    std::vector<std::uint8_t> chunk = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= chunk.size();
    changed_.notify_all();  // room for a waiting reader
    lock.unlock();
    // Written without the lock, so feeders can keep queueing during a slow write.
    const bool written = sink_->write(chunk.data(), chunk.size());
    lock.lock();
    if (!written && failure_.empty()) {
      failure_ = sink_->failure();
    }
  }
  queue_.clear();
  queuedBytes_ = 0;
  // Ends stop's wait on writerDone_.
  writerDone_ = true;
  changed_.notify_all();
}

bool Encoder::active() {
  {
    std::lock_guard lock(mutex_);
    if (result_ || !failure_.empty()) {
      return false;
    }
  }
  // Not stopped and not failed: the sink decides.
  return sink_->running();
}

bool Encoder::stop() {
  // Serialises concurrent stops; later calls return the stored result.
  std::lock_guard stopLock(stopMutex_);
  if (result_) {
    return *result_;
  }
  const auto deadline = std::chrono::steady_clock::now() + kStopWait;
  {
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    if (!changed_.wait_until(lock, deadline, [this] { return writerDone_; })) {
      sink_->kill();  // a program that does not read: its pipe lets the writer go
    }
  }
  writer_.join();
  // Gets the same deadline, so it only has what is left of kStopWait.
  const std::string exitReason = sink_->finish(deadline);
  std::lock_guard lock(mutex_);
  if (!exitReason.empty()) {
    failure_ = exitReason;  // the program's own words say more than a broken pipe
  }
  result_ = failure_.empty();
  return *result_;
}

std::string Encoder::error() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void EncoderTap::add(std::shared_ptr<Encoder> encoder) {
  std::lock_guard lock(mutex_);
  encoders_.push_back(std::move(encoder));
}

void EncoderTap::remove(const Encoder* encoder) {
  std::lock_guard lock(mutex_);
  std::erase_if(encoders_, [encoder](const auto& e) { return e.get() == encoder; });
}

std::vector<std::shared_ptr<Encoder>> EncoderTap::list() const {
  std::lock_guard lock(mutex_);
  return encoders_;
}

void EncoderTap::feed(const float* frames, std::size_t count, bool waitForRoom) {
  // The lock is held while every encoder is fed, so add and remove wait for a feed, including one
  // that waits for room.
  std::lock_guard lock(mutex_);
  for (const auto& encoder : encoders_) {
    encoder->feed(frames, count, waitForRoom);
  }
}

void EncoderTap::channelFreed() {
  std::vector<std::shared_ptr<Encoder>> encoders;
  {
    std::lock_guard lock(mutex_);
    // The whole list is taken out; encoders without autofree are just dropped from the tap, and
    // retiring happens outside the lock.
    encoders.swap(encoders_);
  }
  for (const auto& encoder : encoders) {
    if (encoder->autofree()) {
      retireEncoder(encoder);
    }
  }
}

}  // namespace tavelo::engine
