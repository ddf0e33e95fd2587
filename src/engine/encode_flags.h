// Tavelo's own encoder flags, beside the engine's (engine.h).
#pragma once

#include "engine/engine.h"

enum : DWORD {
  // A channel of more than two channels is fed as its stereo downmix (for encoders that take at
  // most two, such as lame).
  BASS_ENCODE_DOWNMIX_STEREO = 0x1000000,
};
