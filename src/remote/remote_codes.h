// The receiver's infrared detector toggles the carrier-detect line; a burst of changes is one
// button press. Its code text is the gap in whole milliseconds before each change after the
// first, each followed by ",". Gaps come from the port worker's stamps, not from when the
// window thread got round to a change, so a busy window cannot garble a code.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tavelo {

// Milliseconds of the steady clock the port worker stamps its changes with.
std::int64_t steadyNowMs();

class RemoteCodeReader {
 public:
  // A gap longer than this ends a burst.
  static constexpr std::int64_t kBurstGapMs = 14;
  // A chattering line would grow a code without end: a longer burst is noise.
  static constexpr qsizetype kNoiseLength = 2048;

  // The port was opened again: what was pending is forgotten.
  void restart();
  // One change stamped stampMs; the code of the burst it ended, if any.
  std::optional<QString> change(std::int64_t stampMs);
  // The pending code once the newest change seen is over kBurstGapMs old at nowMs.
  std::optional<QString> poll(std::int64_t nowMs);

 private:
  std::optional<QString> endBurst();

  QString pending_;
  bool inBurst_ = false;
  bool noise_ = false;
  std::int64_t lastStampMs_ = 0;
};

// Receiver codes of 15 characters or fewer are too short to tell one button from another; lircd
// names its buttons, so its codes count whatever their length.
inline constexpr qsizetype kShortestCode = 16;
inline bool isUsableCode(const QString& code) {
  return code.size() >= kShortestCode || code.startsWith(QLatin1String("lirc:"));
}

}  // namespace tavelo
