// The monitor's power through DPMS: standby or on. Nothing off X11 or without DPMS.
#pragma once

namespace tavelo {

// DPMS is switched on first when the server has it off, as `xset dpms force` does.
bool setMonitorPower(bool on);

}  // namespace tavelo
