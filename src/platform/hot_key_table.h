// The player's system-wide hot keys: Alt with a key of the numeric keypad, by identifier.
#pragma once

#include <cstdint>
#include <vector>

namespace tavelo {

// The X keysym of hot key id (1-8), 0 for any other id.
std::uint32_t hotKeySym(int id);

// The modifier states that count as Alt + the key: Alt with every combination of Caps Lock and
// NumLock, so the locks do not matter. numLockMask 0 when no modifier carries NumLock.
std::vector<std::uint16_t> hotKeyModifierStates(std::uint16_t altMask, std::uint16_t lockMask,
                                                std::uint16_t numLockMask);

}  // namespace tavelo
