#include "platform/hot_key_table.h"

#include <algorithm>
#include <array>

namespace tavelo {

std::uint32_t hotKeySym(int id) {
  static constexpr std::array<std::uint32_t, 8> keys{
      0xffab,  // KP_Add: volume up
      0xffad,  // KP_Subtract: volume down
      0xffb9,  // KP_9: restore
      0xffb3,  // KP_3: minimise
      0xffb0,  // KP_0: power off
      0xffb1,  // KP_1: power on
      0xffb2,  // KP_2: monitor standby
      0xffb8,  // KP_8: monitor on
  };
  return id >= 1 && id <= int(keys.size()) ? keys[std::size_t(id - 1)] : 0;
}

std::vector<std::uint16_t> hotKeyModifierStates(std::uint16_t altMask, std::uint16_t lockMask,
                                                std::uint16_t numLockMask) {
  std::vector<std::uint16_t> states;
  for (const std::uint16_t locks : {std::uint16_t(0), lockMask, numLockMask, std::uint16_t(lockMask | numLockMask)}) {
    const auto state = std::uint16_t(altMask | locks);
    if (std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
  }
  return states;
}

}  // namespace tavelo
