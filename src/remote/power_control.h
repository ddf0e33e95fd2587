// Switching the computer off. The window asks through this seam; tests put a recorder in.
#pragma once

#include <functional>
#include <memory>

namespace tavelo {

class PowerControl {
 public:
  virtual ~PowerControl() = default;
  // Asks the system to power off without a prompt. Returns at once; done(false) follows when the
  // request was refused or not answered within 2 s, done(true) when it was accepted (the
  // session then ends the player with SIGTERM).
  virtual void powerOff(std::function<void(bool accepted)> done) = 0;
};

// logind's PowerOff(false) on the system bus, asynchronous.
std::unique_ptr<PowerControl> makeLogindPowerControl();

}  // namespace tavelo
