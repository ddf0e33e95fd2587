// The keyboard's auto-repeat (XKB): read at start-up, slowed while the IR remote is on, and put
// back at the end only when the player changed it and nobody changed it since.
#pragma once

#include <optional>

namespace tavelo {

struct RepeatRate {
  int delayMs = 0;     // before the first repeat
  int intervalMs = 0;  // between repeats
  bool operator==(const RepeatRate&) const = default;
};

// Repeat speed 0 (2.5 repeats per second) to 31 (30 per second), linear in repeats per second.
constexpr int kMaxRepeatSpeed = 31;
int repeatSpeedOfInterval(int intervalMs);
int repeatIntervalOfSpeed(int speed);

// The server's repeat rate; none off X11 or without XKB.
std::optional<RepeatRate> readKeyboardRepeat();
bool writeKeyboardRepeat(const RepeatRate& rate);

class KeyboardRepeat {
 public:
  // Notes the rate as found; later changes are measured against it.
  void capture();
  // Repeat speed := the speed found at start-up div divisor; the delay stays.
  void slowDown(int divisor);
  // The rate found at start-up again, when the player set the rate now in force.
  void restore();

 private:
  std::optional<RepeatRate> found_;
  std::optional<RepeatRate> set_;
};

}  // namespace tavelo
