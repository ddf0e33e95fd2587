// Which files the FFmpeg plug-in takes, decided without FFmpeg: by name, or by the first bytes of
// a container that carries one of its formats (so a misnamed FLAC still plays, while MIDI files,
// pictures and damaged MP3 files never load the decoder).
#pragma once

#include "engine/plugin_api.h"

#include <optional>
#include <span>

namespace tavelo::ffmpeg {

bool mayBeOurs(const char* path, std::span<const TaveloPluginFormat> formats);

// For a file that starts with FLAC's mark, whether its first block is a STREAMINFO that FFmpeg can
// play (a sample rate, sane block sizes); nullopt for any other file.
std::optional<bool> flacStreamInfoUsable(const char* path);

}  // namespace tavelo::ffmpeg
