/*
 * Turns stamped carrier-detect changes into code texts. The first change of a burst only sets the
 * stamp; each later change within kBurstGapMs appends its gap. A longer gap, or poll finding the
 * last change old enough, ends the burst and returns its code. A burst growing past kNoiseLength
 * is marked noise and gives nothing.
 */
#include "remote/remote_codes.h"

#include <algorithm>
#include <chrono>

namespace tavelo {

std::int64_t steadyNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RemoteCodeReader::restart() {
  pending_.clear();
  inBurst_ = false;
  noise_ = false;
}

std::optional<QString> RemoteCodeReader::change(std::int64_t stampMs) {
  // Stamps come in order from one worker; a clock step backwards counts as no gap.
  const std::int64_t gap = inBurst_ ? std::max<std::int64_t>(0, stampMs - lastStampMs_) : 0;
  lastStampMs_ = inBurst_ ? std::max(lastStampMs_, stampMs) : stampMs;
  if (!inBurst_ || gap > kBurstGapMs) {
    std::optional<QString> ended = inBurst_ ? endBurst() : std::nullopt;
    inBurst_ = true;  // this change starts the next burst
    return ended;
  }
  if (noise_) return std::nullopt;
  pending_ += QString::number(gap) + QLatin1Char(',');
  if (pending_.size() > kNoiseLength) {
    pending_.clear();
    noise_ = true;
  }
  return std::nullopt;
}

std::optional<QString> RemoteCodeReader::poll(std::int64_t nowMs) {
  // A gap of exactly 14 ms still keeps the burst open, as it does in change.
  if (!inBurst_ || nowMs - lastStampMs_ <= kBurstGapMs) return std::nullopt;
  return endBurst();
}

std::optional<QString> RemoteCodeReader::endBurst() {
  const bool wasNoise = noise_;
  QString code = std::exchange(pending_, QString());
  inBurst_ = false;
  noise_ = false;
  // A lone change leaves no gaps, so its empty code is dropped.
  if (wasNoise || code.isEmpty()) return std::nullopt;
  return code;
}

}  // namespace tavelo
