#include "engine/builtin_formats.h"

#include "engine/engine.h"
#include "engine/file_input.h"
#include "engine/mpeg_source.h"
#include "engine/pcm_source.h"
#include "engine/vorbis_source.h"

#include <cstring>

namespace tavelo::engine {
namespace {

struct BuiltInFormat {
  SourceOpening (*open)(std::unique_ptr<FileInput>&);
  int (*check)(FileInput&);
  bool mayCarryMpeg = true;  // when it refuses the file, MPEG audio is looked for next
};

constexpr BuiltInFormat kWave{openWaveSource, checkWaveSource};
constexpr BuiltInFormat kAiff{openAiffSource, checkAiffSource};
constexpr BuiltInFormat kVorbis{openVorbisSource, checkVorbisSource};
constexpr BuiltInFormat kMpeg{openMpegSource, [](FileInput& file) { return checkMpegSource(file); }};
// Files of the lossless formats that plug-ins play: never MPEG audio.
constexpr BuiltInFormat kPluginLossless{[](std::unique_ptr<FileInput>&) { return SourceOpening{nullptr, BASS_ERROR_FILEFORM}; },
                                        [](FileInput&) { return int(BASS_ERROR_FILEFORM); }, false};

// The format that the file's first bytes name; MPEG audio has no such mark.
const BuiltInFormat* formatByMark(const FileInput& file) {
  char head[12] = {};
  file.readAt(0, head, sizeof head);
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    return &kWave;
  }
  if (std::memcmp(head, "FORM", 4) == 0) {
    return &kAiff;
  }
  if (std::memcmp(head, "OggS", 4) == 0) {
    return &kVorbis;
  }
  for (const char* mark : {"fLaC", "MAC ", "wvpk"}) {  // FLAC, Monkey's Audio, WavPack
    if (std::memcmp(head, mark, 4) == 0) {
      return &kPluginLossless;
    }
  }
  return nullptr;
}

int errorOf(const SourceOpening& opened) { return opened.error; }
int errorOf(int error) { return error; }

// `attempt(format)` for the format the file's mark names, then for MPEG audio unless that one
// settled it. Also for a WAVE file of another encoding: it may carry MPEG audio. A FLAC file is
// not searched for it: stray bytes that look like frames would play as noise.
template <typename Attempt>
auto tryFormats(const FileInput& file, Attempt attempt) {
  if (const BuiltInFormat* marked = formatByMark(file)) {
    auto outcome = attempt(*marked);
    if (errorOf(outcome) != BASS_ERROR_FILEFORM || !marked->mayCarryMpeg) {
      return outcome;
    }
  }
  return attempt(kMpeg);
}

}  // namespace

SourceOpening openBuiltInSource(const char* path) {
  auto file = std::make_unique<FileInput>(path);
  if (!file->valid()) {
    return {nullptr, file->error()};
  }
  return tryFormats(*file, [&](const BuiltInFormat& format) { return format.open(file); });
}

int checkBuiltInSource(const char* path) {
  FileInput file(path);
  if (!file.valid()) {
    return file.error();
  }
  return tryFormats(file, [&](const BuiltInFormat& format) { return format.check(file); });
}

}  // namespace tavelo::engine
