/*
 * Times a standard MIDI file without playing it. SmfTimeline::parse checks the header, walks each
 * MTrk chunk for its tempo changes and end tick, and keeps the latest end. It then sorts the tempi
 * and puts one at tick 0, which secondsAt and tickAt need to add up segments. Reader bounds every
 * read, so a truncated file fails with nullopt. unwrapRmid first takes the 'data' chunk out of a
 * RIFF RMID wrapper.
 */
#include "engine/plugins/midi/smf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavelo::midi {
namespace {

constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kSysEx = 0xF0;
constexpr std::uint8_t kSysExContinued = 0xF7;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;

// Reads big-endian numbers and variable-length quantities, never past the end.
class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool atEnd() const { return pos_ >= bytes_.size(); }
  std::size_t left() const { return bytes_.size() - pos_; }

  // With too few bytes nothing is consumed; 00 00 00 06 gives 6.
  std::optional<std::uint32_t> number(int width) {
    if (left() < static_cast<std::size_t>(width)) {
      return std::nullopt;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
      value = value << 8 | bytes_[pos_++];
    }
    return value;
  }

  // At most four bytes, as the format allows.
  std::optional<std::uint32_t> quantity() {
    // Seven bits per byte, a set high bit meaning more follow: 81 48 gives 1 << 7 | 0x48 = 200.
    std::uint32_t value = 0;
    for (int i = 0; i < 4 && !atEnd(); ++i) {
      const std::uint8_t byte = bytes_[pos_++];
      value = value << 7 | (byte & 0x7F);
      if ((byte & 0x80) == 0) {
        return value;
      }
    }
    return std::nullopt;
  }

  std::optional<std::span<const std::uint8_t>> take(std::size_t count) {
    if (left() < count) {
      return std::nullopt;
    }
    auto part = bytes_.subspan(pos_, count);
    pos_ += count;
    return part;
  }

  bool tag(const char* fourCC) {
    auto part = take(4);
    return part && std::memcmp(part->data(), fourCC, 4) == 0;
  }

private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

int dataBytesOf(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Walks one track's events; returns the tick of its end, collecting its tempo changes.
std::optional<std::uint32_t> walkTrack(std::span<const std::uint8_t> track, std::vector<TempoChange>* tempi) {
  Reader in(track);
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  while (!in.atEnd()) {
    const auto delta = in.quantity();
    const auto first = in.number(1);
    if (!delta || !first) {
      return std::nullopt;
    }
    tick += *delta;
    // Held to half the 32-bit range, so each tick stored in a tempo change or returned fits the
    // 32-bit casts.
    if (tick > UINT32_MAX / 2) {
      return std::nullopt;
    }
    std::uint8_t status = static_cast<std::uint8_t>(*first);
    if (status == kMeta) {
      const auto type = in.number(1);
      const auto length = in.quantity();
      const auto data = type && length ? in.take(*length) : std::nullopt;
      if (!data) {
        return std::nullopt;
      }
      // Meta and system-exclusive events cancel running status, so a data byte right after one is
      // rejected.
      running = 0;
      if (*type == kMetaEndOfTrack) {
        break;
      }
      if (*type == kMetaTempo && data->size() == 3) {
        // Microseconds per quarter note: 07 A1 20 is 500000. A zero tempo is dropped, as tickAt
        // divides by the seconds per tick.
        const std::uint32_t micros = (*data)[0] << 16 | (*data)[1] << 8 | (*data)[2];
        if (micros > 0) {
          tempi->push_back({static_cast<std::uint32_t>(tick), micros});
        }
      }
      continue;
    }
    if (status == kSysEx || status == kSysExContinued) {
      const auto length = in.quantity();
      if (!length || !in.take(*length)) {
        return std::nullopt;
      }
      running = 0;
      continue;
    }
    int dataBytes = 0;
    if (status & 0x80) {
      if (status > kSysEx) {
        return std::nullopt;  // real-time and common messages have no place in a file
      }
      running = status;
      dataBytes = dataBytesOf(status);
    } else {
      if (running == 0) {
        return std::nullopt;  // a data byte with no status to repeat
      }
      dataBytes = dataBytesOf(running) - 1;  // the first data byte is already read
    }
    if (!in.take(static_cast<std::size_t>(dataBytes))) {
      return std::nullopt;
    }
  }
  return static_cast<std::uint32_t>(tick);
}

}  // namespace

std::optional<SmfTimeline> SmfTimeline::parse(std::span<const std::uint8_t> smf) {
  Reader in(smf);
  if (!in.tag("MThd")) {
    return std::nullopt;
  }
  const auto headerLength = in.number(4);
  // Format, track count and division take six bytes, so the dereferences below cannot fail.
  if (!headerLength || *headerLength < 6) {
    return std::nullopt;
  }
  const auto header = in.take(*headerLength);
  if (!header) {
    return std::nullopt;
  }
  Reader fields(*header);
  fields.number(2);  // the format: tracks are timed alike in all three
  const std::uint32_t trackCount = *fields.number(2);
  SmfTimeline timeline;
  timeline.division_ = static_cast<std::uint16_t>(*fields.number(2));
  // Top bit clear: ticks per quarter note. Top bit set: the high byte holds minus the frames per
  // second, the low byte ticks per frame. A zero tick count would make secondsPerTick divide by
  // zero.
  if (trackCount == 0 || (timeline.division_ & 0x7FFF) == 0 || ((timeline.division_ & 0x8000) && (timeline.division_ & 0xFF) == 0)) {
    return std::nullopt;
  }
  // 'found' counts only MTrk chunks; running out of bytes before trackCount of them fails.
  for (std::uint32_t found = 0; found < trackCount;) {
    const auto id = in.take(4);
    const auto length = in.number(4);
    const auto body = length ? in.take(*length) : std::nullopt;
    if (!id || !body) {
      return std::nullopt;
    }
    if (std::memcmp(id->data(), "MTrk", 4) != 0) {
      continue;  // chunks of unknown kinds are skipped
    }
    const auto end = walkTrack(*body, &timeline.tempi_);
    if (!end) {
      return std::nullopt;
    }
    timeline.endTick_ = std::max(timeline.endTick_, *end);
    ++found;
  }
  // Stable, so changes at one tick keep file order; secondsAt gives the earlier one a zero-tick
  // span, so the later rules.
  std::stable_sort(timeline.tempi_.begin(), timeline.tempi_.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  if (timeline.tempi_.empty() || timeline.tempi_.front().tick != 0) {
    // Ticks before the first change need a tempo, so a default change goes at tick 0; both
    // converters assume the list starts there.
    timeline.tempi_.insert(timeline.tempi_.begin(), TempoChange{});
  }
  return timeline;
}

double SmfTimeline::secondsPerTick(std::uint32_t microsPerQuarter) const {
  if (division_ & 0x8000) {
    const int framesPerSecond = -static_cast<std::int8_t>(division_ >> 8);
    // 25 frames per second times 40 ticks per frame is 1000 ticks a second, 0.001 s each, whatever
    // the tempo.
    return 1.0 / (framesPerSecond * (division_ & 0xFF));
  }
  return microsPerQuarter / 1e6 / division_;
}

double SmfTimeline::secondsAt(std::uint32_t tick) const {
  double seconds = 0;
  // With 500000 µs from tick 0, 250000 from tick 960 and division 480, tick 1440 is 960 × 0.5/480
  // + 480 × 0.25/480 = 1.25 s.
  for (std::size_t i = 0; i < tempi_.size() && tempi_[i].tick < tick; ++i) {
    const std::uint32_t until = i + 1 < tempi_.size() ? std::min(tempi_[i + 1].tick, tick) : tick;
    seconds += (until - tempi_[i].tick) * secondsPerTick(tempi_[i].microsPerQuarter);
  }
  return seconds;
}

std::uint32_t SmfTimeline::tickAt(double seconds) const {
  double elapsed = 0;
  // The last segment is open-ended; flooring gives the tick at or before the time, and a negative
  // time gives tick 0.
  for (std::size_t i = 0; i < tempi_.size(); ++i) {
    const double perTick = secondsPerTick(tempi_[i].microsPerQuarter);
    const bool last = i + 1 == tempi_.size();
    const double span = last ? 0 : (tempi_[i + 1].tick - tempi_[i].tick) * perTick;
    if (last || elapsed + span > seconds) {
      // A seek far past a slow tempo can name more ticks than 32 bits hold: clamp before converting.
      const double ticks = tempi_[i].tick + std::max(0.0, std::floor((seconds - elapsed) / perTick));
      return static_cast<std::uint32_t>(std::min(ticks, static_cast<double>(endTick_)));
    }
    elapsed += span;
  }
  return 0;
}

std::span<const std::uint8_t> unwrapRmid(std::span<const std::uint8_t> file) {
  Reader in(file);
  // Anything but a RIFF RMID file is returned as it stands; the RIFF size field is ignored.
  if (!in.tag("RIFF") || !in.number(4) || !in.tag("RMID")) {
    return file;
  }
  while (!in.atEnd()) {
    const auto id = in.take(4);
    const auto size = in.number(4);
    if (!id || !size) {
      break;
    }
    const std::uint32_t length = __builtin_bswap32(*size);  // RIFF sizes are little-endian
    if (std::memcmp(id->data(), "data", 4) == 0) {
      return in.take(length).value_or(std::span<const std::uint8_t>{});
    }
    // RIFF chunks are padded to an even length.
    if (!in.take(length + (length & 1))) {
      break;
    }
  }
  // No 'data' chunk gives an empty span, which parse rejects at its "MThd" check.
  return {};
}

}  // namespace tavelo::midi
