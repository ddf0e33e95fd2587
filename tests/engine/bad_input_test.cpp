// Damaged and wrong files: a clear error at creation (foreseen by the header check), or a sound
// that ends early; never a hang.
#include "audio_files.h"
#include "engine_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace tavelo::test {
namespace {

// Opens in binary mode and truncates, so writing an empty text leaves a zero-byte file, which the
// "empty" case needs.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Seeded with a fixed value, so every run writes the same bytes and a failure can be repeated;
// each byte is the low eight bits of one generator output.
std::string randomBytes(std::size_t count) {
  std::mt19937 random(11);
  std::string bytes(count, '\0');
  for (char& byte : bytes) {
    byte = char(random());
  }
  return bytes;
}

// Keeps the first `keepShare` of the media file, rounded down, then appends `garbageBytes` from a
// generator with its own fixed seed, and overwrites `newName` each time. For example, a 10000-byte
// file with keepShare 0.001 becomes 10 bytes, and keepShare 1.0 with 200000 garbage bytes keeps
// the whole sound plus 200000 bytes of noise.
std::string copyWithChange(const std::string& name, const std::string& newName, double keepShare, std::size_t garbageBytes) {
  const std::string from = mediaPath(name);
  const std::string to = mediaPath(newName);
  std::ifstream in(from, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(std::size_t(double(bytes.size()) * keepShare));
  std::mt19937 random(7);
  for (std::size_t i = 0; i < garbageBytes; ++i) {
    bytes.push_back(char(random()));
  }
  std::ofstream(to, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return to;
}

// Creation refuses the file with `error`, and the header check foresees it with the same error.
void expectRefused(const std::string& path, DWORD flags, int error) {
  // Zero is the failed-handle value; the error code is read right after, before any other engine
  // call can replace it.
  EXPECT_EQ(BASS_StreamCreateFile(0, path.c_str(), 0, 0, flags), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), error);
  // The second code read belongs to the check alone, so the check must set the same error itself
  // rather than pass on the one creation left.
  EXPECT_FALSE(BASS_StreamCheckFile(path.c_str(), flags));
  EXPECT_EQ(BASS_ErrorGetCode(), error) << "the check";
}

// A row of the refusal table: a label for the trace, the file, and the error both calls must give.
struct RefusedCase {
  const char* what;
  std::string path;
  int error;
};

TEST_F(EngineTest, FilesThatAreNotSoundAreRefusedWithAReason) {
  writeText(mediaPath("text.mp3"), "This is a shopping list, not a song.\nMilk\nBread\n");
  writeText(mediaPath("empty.mp3"), "");
  writeText(mediaPath("noise.ogg"), std::string(3000, '\x5a'));
  // The FLAC mark is present but nothing after it is a valid block.
  writeText(mediaPath("no-streaminfo.flac"), "fLaC" + randomBytes(5000));
  const std::string fifo = mediaPath("fifo.mp3");
  // mkfifo fails when the name already exists, so a FIFO left by an earlier run is removed first.
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<RefusedCase> cases{
      {"missing", mediaPath("no-such-file.mp3"), BASS_ERROR_FILEOPEN},
      {"a folder", std::filesystem::path(mediaPath("tone.wav")).parent_path().string(), BASS_ERROR_FILEOPEN},
      {"a FIFO, never waited on", fifo, BASS_ERROR_FILEOPEN},
      {"empty", mediaPath("empty.mp3"), BASS_ERROR_FILEFORM},
      {"text renamed .mp3", mediaPath("text.mp3"), BASS_ERROR_FILEFORM},
      {"noise renamed .ogg", mediaPath("noise.ogg"), BASS_ERROR_FILEFORM},
      {"FLAC's mark before noise", mediaPath("no-streaminfo.flac"), BASS_ERROR_FILEFORM},
      {"only the first bytes", copyWithChange("tone.mp3", "stub.mp3", 0.001, 0), BASS_ERROR_FILEFORM},
      {"only the first bytes of an Ogg file", copyWithChange("tone.ogg", "stub.ogg", 0.001, 0), BASS_ERROR_FILEFORM},
  };
  for (const auto& c : cases) {
    // Each file is tried both as a playing stream and as a decode-only one, since both creation
    // paths must refuse it.
    for (const DWORD flags : {DWORD{0}, DWORD{BASS_STREAM_DECODE}}) {
      SCOPED_TRACE(std::string(c.what) + (flags != 0 ? " (decode)" : ""));
      expectRefused(c.path, flags, c.error);
    }
  }
  // A null name is refused as an unopenable file, by creation and by the check.
  EXPECT_EQ(BASS_StreamCreateFile(0, nullptr, 0, 0, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
  EXPECT_FALSE(BASS_StreamCheckFile(nullptr, 0));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
}

// The header check passes every format that plays, built-in or through the plug-in, and needs
// the engine as creation does.
TEST_F(EngineTest, TheHeaderCheckPassesEveryFormatThatPlays) {
  for (const char* name : {"tone.wav", "tone-float.wav", "tone.aif", "tone.mp1", "tone.mp2", "tone.mp3", "tone.ogg",
                           "tone.flac", "tone.wv", "tone.aac", "tone.m4a", "tone.opus", "tone.wma"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(BASS_StreamCheckFile(mediaPath(name).c_str(), BASS_STREAM_DECODE)) << BASS_ErrorGetCode();
  }
  // With the engine freed, the check must fail with the not-initialised error even for a file it
  // passed a moment ago.
  BASS_Free();
  EXPECT_FALSE(BASS_StreamCheckFile(mediaPath("tone.mp3").c_str(), BASS_STREAM_DECODE));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
}

// `keepShare` and `garbage` are passed to copyWithChange; `maxSeconds` bounds how much may play,
// so noise decoded as sound is caught.
struct DamagedCase {
  const char* source;
  const char* damaged;
  double keepShare;
  std::size_t garbage;
  double minSeconds;  // at least this much of the sound before the damage plays
  double maxSeconds;
};

TEST_F(EngineTest, DamagedFilesPlayUpToTheDamage) {
  // The tail cases show the whole tone plays about 2 s, so the half cases expect about 1 s. A
  // minimum of 0.0 is the only way a case may be refused at creation.
  const std::vector<DamagedCase> cases{
      {"tone.mp3", "half.mp3", 0.5, 0, 0.8, 1.2},
      {"tone.ogg", "cut.ogg", 0.75, 0, 0.6, 1.6},  // a tone packs small: half would cut the headers
      {"tone.flac", "half.flac", 0.5, 0, 0.6, 1.4},
      {"tone.m4a", "half.m4a", 0.5, 0, 0.0, 1.4},
      {"tone.wav", "half.wav", 0.5, 0, 0.95, 1.05},
      {"tone.mp3", "tail.mp3", 1.0, 200000, 1.95, 2.2},
      {"tone.wav", "tail.wav", 1.0, 200000, 1.99, 2.01},
      {"tone.flac", "tail.flac", 1.0, 200000, 1.95, 2.2},
      {"tone.wv", "holed.wv", 0.6, 5000, 0.5, 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damaged);
    const std::string path = copyWithChange(c.source, c.damaged, c.keepShare, c.garbage);
    const HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    if (stream == 0) {
      // A refusal is accepted only as a format error and only for a case that expects no sound
      // before the damage.
      EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << "refused at creation";
      EXPECT_EQ(c.minSeconds, 0.0) << "but sound came before the damage";
      continue;
    }
    BASS_CHANNELINFO info{};
    BASS_ChannelGetInfo(stream, &info);
    // The count is taken as frames and divided by the rate; for example, 44100 frames at 44100 Hz
    // is 1 s.
    const double seconds = double(decodeToEnd(stream, info.chans)) / info.freq;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    // Decoding to the end must leave the stream stopped, which shows the damage ended it rather
    // than stalling it.
    EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
    BASS_StreamFree(stream);
  }
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of `name` with `bytes` written at `offset` from the start of the first `after` text
// (from the file's start when `after` is empty).
std::string patched(const std::string& name, const std::string& newName, const std::string& after, std::size_t offset,
                    const std::string& bytes) {
  std::string file = readAll(mediaPath(name));
  // The bytes overwrite the same number of bytes, so the file keeps its size. For example,
  // ("COMM", 8) writes two bytes starting eight bytes past the start of the first "COMM".
  file.replace((after.empty() ? 0 : file.find(after)) + offset, bytes.size(), bytes);
  writeText(mediaPath(newName), file);
  return mediaPath(newName);
}

// Headers whose numbers make no sense are refused, not believed: no division by zero, no huge
// buffer, no read past the end, no endless search.
TEST_F(EngineTest, HeadersThatMakeNoSenseAreRefused) {
  // Four zero bytes; substr(0, 2) gives a zero 16-bit field.
  const std::string none(4, '\0');
  // The explicit length keeps the embedded zero bytes. Each syncsafe size byte 0x7f gives the tag
  // 2^28 - 1 bytes, far past the 100010-byte file.
  writeText(mediaPath("huge-id3.mp3"), std::string("ID3\x04\0\0\x7f\x7f\x7f\x7f", 10) + randomBytes(100000));
  // 1 << 20 is 1048576 bytes.
  writeText(mediaPath("random.mp3"), randomBytes(1 << 20));
  const std::vector<std::pair<const char*, std::string>> cases{
      {"WAVE without channels", patched("tone.wav", "no-channels.wav", "", 22, none.substr(0, 2))},
      {"WAVE of 5000 channels", patched("tone.wav", "many-channels.wav", "", 22, "\x88\x13")},
      {"WAVE without a rate", patched("tone.wav", "no-rate.wav", "", 24, none)},
      {"WAVE of 0-bit samples", patched("tone.wav", "no-bits.wav", "", 34, none.substr(0, 2))},
      {"WAVE format chunk past the end", patched("tone.wav", "long-fmt.wav", "", 16, "\xf0\xff\xff\xff")},
      {"AIFF without channels", patched("tone.aif", "no-channels.aif", "COMM", 8, none.substr(0, 2))},
      {"AIFF without frames", patched("tone.aif", "no-frames.aif", "COMM", 10, none)},
      {"AIFF sound offset past the end", patched("tone.aif", "far-sound.aif", "SSND", 8, "\x7f\xff\xff\xff")},
      {"ID3v2 tag larger than the file", mediaPath("huge-id3.mp3")},
      {"a megabyte of random bytes", mediaPath("random.mp3")},
  };
  // The offsets are the canonical WAVE layout: 16 is the format chunk size, 22 the channel count
  // (0x1388 little-endian is 5000), 24 the rate and 34 the bits per sample. In AIFF, 8 past "COMM"
  // is the channel count, 10 the frame count, and 8 past "SSND" the sound offset.
  for (const auto& [what, path] : cases) {
    SCOPED_TRACE(what);
    expectRefused(path, BASS_STREAM_DECODE, BASS_ERROR_FILEFORM);
  }
}

// Names that look like FFmpeg protocols are still plain files ("pipe:0" would read our stdin).
TEST_F(EngineTest, FileNamesAreNeverFollowedAsProtocols) {
  const std::filesystem::path folder = std::filesystem::path(mediaPath("tone.wav")).parent_path();
  for (const char* name : {"pipe:0", "concat:tone.wav|tone.wav", "http:tone.wav"}) {
    SCOPED_TRACE(name);
    // ':' and '|' are ordinary characters in a Linux file name, so these copies are real files
    // beside the tone.
    std::filesystem::copy_file(folder / "tone.wav", folder / name, std::filesystem::copy_options::overwrite_existing);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const HSTREAM stream = BASS_StreamCreateFile(0, name, 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    // The working folder is restored before the assertion, so a failed case does not leave later
    // tests in the media folder.
    std::filesystem::current_path(previous);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    // The whole tone decodes, the same frame count as the original.
    EXPECT_EQ(decodeToEnd(stream, 2), kFrames);
    BASS_StreamFree(stream);
  }
}

TEST_F(EngineTest, ATruncatedFileEndsItsPlaybackEarly) {
  const std::string path = copyWithChange("tone.mp3", "short.mp3", 0.25, 0);
  // A playing stream, not a decode-only one: the engine itself must reach the end.
  const HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(BASS_ChannelPlay(stream, 0));
  EXPECT_TRUE(waitFor([&] { return BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED; }, std::chrono::seconds(2)));
  // A quarter of the roughly 2 s tone is about 0.5 s, under the 0.8 s bound.
  EXPECT_LT(positionSeconds(stream), 0.8);
  // The position equals the length, so playback stopped at the end of what was there.
  EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), BASS_ChannelGetPosition(stream, BASS_POS_BYTE));
}

}  // namespace
}  // namespace tavelo::test
