/*
 * Decodes one audio stream with FFmpeg into interleaved float frames behind the engine's Source
 * interface, reading either a local file or a caller's byte stream. Opening reads the container
 * through openContainer or a custom read-only AVIOContext. openDecoding then picks the best audio
 * stream, asks the classifier for its engine type, opens the codec and primes an FfmpegSource,
 * whose first decoded frame fixes the rate and the channel count. Inside the source, feedPacket
 * pulls packets from the container and decodeNextFrame receives frames and converts each one into
 * pending_, which read hands out; seek flushes this pipeline and decodes forward to the exact
 * frame. checkFfmpegFile reads only the headers and decodes nothing.
 */
#include "engine/plugins/ffmpeg/ffmpeg_source.h"

#include "engine/engine.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace tavelo::engine {
namespace {

// A custom input (a net stream's) is the caller's to free, after the format that reads it.
void freeCustomInput(AVIOContext* io) {
  if (io != nullptr) {
    // The buffer is freed through io->buffer, which is where FFmpeg keeps the one in use.
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
}

struct FormatCloser {
  void operator()(AVFormatContext* f) const {
    // pb is taken before closing, because avformat_close_input frees the context but leaves a
    // custom input to its owner.
    AVIOContext* custom = f != nullptr && (f->flags & AVFMT_FLAG_CUSTOM_IO) != 0 ? f->pb : nullptr;
    avformat_close_input(&f);
    freeCustomInput(custom);
  }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

// Beyond this many undecodable packets in a row the rest of the file is taken as damage.
constexpr int kMaxConsecutiveErrors = 500;

float sampleToFloat(float v) { return v; }
float sampleToFloat(double v) { return static_cast<float>(v); }
// Integer samples are scaled by the full negative range: int16 -32768 gives -1.0 and 32767 gives
// about 0.99997. Unsigned 8-bit is centred on 128, so 128 gives 0.0.
float sampleToFloat(std::int16_t v) { return v * (1.0f / 32768.0f); }
float sampleToFloat(std::int32_t v) { return static_cast<float>(v * (1.0 / 2147483648.0)); }
float sampleToFloat(std::uint8_t v) { return (v - 128) * (1.0f / 128.0f); }

// Appends a frame's samples interleaved, mapping its channels onto `channels` (extra ones dropped,
// missing ones silent) so that a stream that changes its layout midway cannot overrun a buffer.
template <typename T>
void appendInterleaved(const AVFrame* frame, bool planar, std::uint32_t channels, std::vector<float>& out) {
  const auto frames = static_cast<std::size_t>(frame->nb_samples);
  const auto frameChannels = static_cast<std::size_t>(frame->ch_layout.nb_channels);
  const std::size_t used = std::min<std::size_t>(channels, frameChannels);
  const std::size_t start = out.size();
  // resize zero-fills the new floats. For example, a 1-channel frame mapped onto 2 channels leaves
  // every right sample at 0, while a 6-channel frame mapped onto 2 has its last 4 channels
  // dropped.
  out.resize(start + frames * channels);  // channels the frame lacks stay silent
  float* dst = out.data() + start;
  // The planar stereo case is taken on its own to convert both channels in one pass.
  if (planar && used == 2 && channels == 2) {
    const T* left = reinterpret_cast<const T*>(frame->extended_data[0]);
    const T* right = reinterpret_cast<const T*>(frame->extended_data[1]);
    for (std::size_t i = 0; i < frames; ++i) {
      dst[2 * i] = sampleToFloat(left[i]);
      dst[2 * i + 1] = sampleToFloat(right[i]);
    }
    return;
  }
  if (planar) {
    for (std::size_t c = 0; c < used; ++c) {
      const T* src = reinterpret_cast<const T*>(frame->extended_data[c]);
      for (std::size_t i = 0; i < frames; ++i) {
        dst[i * channels + c] = sampleToFloat(src[i]);
      }
    }
    return;
  }
  const T* src = reinterpret_cast<const T*>(frame->data[0]);
  // Packed data whose channel count matches is converted straight through as one run of samples.
  if (used == frameChannels && used == channels) {
    for (std::size_t i = 0; i < frames * channels; ++i) {
      dst[i] = sampleToFloat(src[i]);
    }
    return;
  }
  // In the general packed case the source stride is the frame's channel count and the destination
  // stride is `channels`.
  for (std::size_t i = 0; i < frames; ++i) {
    for (std::size_t c = 0; c < used; ++c) {
      dst[i * channels + c] = sampleToFloat(src[i * frameChannels + c]);
    }
  }
}

bool appendFrameSamples(const AVFrame* frame, std::uint32_t channels, std::vector<float>& out) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const bool planar = av_sample_fmt_is_planar(format);
  // av_get_packed_sample_fmt folds each planar format onto its packed form, so one case handles
  // both layouts. Any other sample format returns false, and takeFrame then treats the frame as
  // unusable.
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT: appendInterleaved<float>(frame, planar, channels, out); return true;
    case AV_SAMPLE_FMT_DBL: appendInterleaved<double>(frame, planar, channels, out); return true;
    case AV_SAMPLE_FMT_S16: appendInterleaved<std::int16_t>(frame, planar, channels, out); return true;
    case AV_SAMPLE_FMT_S32: appendInterleaved<std::int32_t>(frame, planar, channels, out); return true;
    case AV_SAMPLE_FMT_U8: appendInterleaved<std::uint8_t>(frame, planar, channels, out); return true;
    default: return false;
  }
}

class FfmpegSource final : public Source {
public:
  FfmpegSource(FormatPtr format, CodecPtr codec, int streamIndex, std::uint32_t ctype)
      : format_(std::move(format)),
        codec_(std::move(codec)),
        packet_(av_packet_alloc()),
        frame_(av_frame_alloc()),
        stream_(format_->streams[streamIndex]),
        streamIndex_(streamIndex) {
    info_.ctype = ctype;
    const AVCodecParameters* par = stream_->codecpar;
    // A negative bits_per_raw_sample is reported as 0. Rate and channels stay unset until prime
    // decodes a frame.
    info_.origres = static_cast<std::uint32_t>(std::max(par->bits_per_raw_sample, 0));
  }

  // Decodes the first frame: it fixes rate and channels and proves the file holds sound.
  bool prime() {
    // A failed packet or frame allocation in the constructor is caught here.
    if (!packet_ || !frame_ || !decodeNextFrame()) {
      return false;
    }
    // Frame 0 is measured from the first frame's timestamp; for example, a stream whose first pts
    // is 1024 maps frame 0 to pts 1024 in seek and skipTo.
    firstPts_ = lastFramePts_ == AV_NOPTS_VALUE ? 0 : lastFramePts_;
    // The length is estimated only now, because it needs the rate and the start skip noted from
    // the first packet.
    length_ = estimatedLength();
    return info_.rate > 0 && info_.channels > 0;
  }

  SourceFormat format() const override { return info_; }
  std::int64_t lengthFrames() const override { return length_; }

  std::int64_t read(float* out, std::int64_t frames) override {
    std::int64_t done = 0;
    while (done < frames) {
      if (pendingOffset_ == pending_.size()) {
        if (!decodeNextFrame()) {
          // Example: with 300 frames left and 1000 asked for, read returns 300, and length_
          // becomes the position plus 300, replacing the estimate.
          length_ = position_ + done;  // the end is known exactly now
          break;
        }
        continue;
      }
      // pending_ always holds whole interleaved frames, so this division leaves no remainder.
      const auto available = static_cast<std::int64_t>((pending_.size() - pendingOffset_) / info_.channels);
      const std::int64_t n = std::min(available, frames - done);
      std::memcpy(out + done * info_.channels, pending_.data() + pendingOffset_, sizeof(float) * n * info_.channels);
      pendingOffset_ += static_cast<std::size_t>(n) * info_.channels;
      done += n;
    }
    position_ += done;
    return done;
  }

  bool seek(std::int64_t frame) override {
    // Example: frame 44100 at 44100 Hz with a 1/1000 time base gives firstPts_ + 1000. The max_ts
    // equal to ts makes the seek land at or before the target; av_seek_frame backward is the
    // fallback.
    const std::int64_t ts = firstPts_ + av_rescale_q(frame, AVRational{1, static_cast<int>(info_.rate)}, stream_->time_base);
    if (avformat_seek_file(format_.get(), streamIndex_, INT64_MIN, ts, ts, 0) < 0 &&
        av_seek_frame(format_.get(), streamIndex_, ts, AVSEEK_FLAG_BACKWARD) < 0) {
      return false;
    }
    // The decoder's buffered state, the unread samples and the end-of-input mark are all reset, so
    // that feedPacket reads packets again after a drain.
    avcodec_flush_buffers(codec_.get());
    pending_.clear();
    pendingOffset_ = 0;
    inputEnded_ = false;
    // skipTo starts at the landing point, which may lie before `frame`, and drops the extra
    // samples.
    skipTo(frame);
    position_ = frame;
    return true;
  }

  std::uint64_t filePosition(std::uint32_t mode) const override {
    AVIOContext* io = format_->pb;
    if (io == nullptr) {
      return kNoFilePosition;
    }
    switch (mode) {
      case BASS_FILEPOS_CURRENT: return static_cast<std::uint64_t>(std::max<std::int64_t>(avio_tell(io), 0));
      case BASS_FILEPOS_DOWNLOAD:
      // DOWNLOAD and END both report the input's total size; negative avio results are reported as
      // 0.
      case BASS_FILEPOS_END: return static_cast<std::uint64_t>(std::max<std::int64_t>(avio_size(io), 0));
      default: return kNoFilePosition;
    }
  }

private:
  std::int64_t estimatedLength() const {
    const AVRational perFrame{1, static_cast<int>(info_.rate)};
    // Prefers the stream's duration and falls back to the container's, which is in AV_TIME_BASE
    // units; -1 means the length is unknown.
    if (stream_->duration != AV_NOPTS_VALUE && stream_->duration > 0) {
      // The MPEG audio demuxer counts the encoder's delay that the decoder then drops.
      const bool untrimmed = std::strcmp(format_->iformat->name, "mp3") == 0;
      const std::int64_t length = av_rescale_q(stream_->duration, stream_->time_base, perFrame);
      // Example: an mp3 duration of 441000 frames with a start skip of 576 gives 440424; other
      // formats keep the rescaled duration.
      return untrimmed && startSkip_ < length ? length - startSkip_ : length;
    }
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
      return av_rescale_q(format_->duration, AV_TIME_BASE_Q, perFrame);
    }
    return -1;
  }

  // After a container seek lands on or before `frame`, drops the decoded frames ahead of it.
  void skipTo(std::int64_t frame) {
    while (decodeNextFrame()) {
      if (lastFramePts_ == AV_NOPTS_VALUE) {
        return;  // no timestamps: trust the container's seek
      }
      // start is the frame index of the decoded frame's first sample, relative to firstPts_.
      const std::int64_t start = av_rescale_q(lastFramePts_ - firstPts_, stream_->time_base,
                                              AVRational{1, static_cast<int>(info_.rate)});
      const auto count = static_cast<std::int64_t>(pending_.size() / info_.channels);
      if (start + count > frame) {
        // Example: a frame starting at 1000 with 1152 samples, seeking to 1500, gives an offset of
        // 500 frames. A frame starting after the target gives an offset of 0.
        pendingOffset_ = static_cast<std::size_t>(std::max<std::int64_t>(frame - start, 0)) * info_.channels;
        return;
      }
    }
  }

  // Refills pending_ with the next decoded frame; false at the end of the sound.
  bool decodeNextFrame() {
    // The loop receives frames until one is usable. On EAGAIN it feeds a packet, and other receive
    // errors add to the error count. Frames with no samples or an unknown sample format are
    // skipped without resetting that count.
    pending_.clear();
    pendingOffset_ = 0;
    while (true) {
      const int received = avcodec_receive_frame(codec_.get(), frame_.get());
      if (received == 0) {
        const bool usable = takeFrame();
        av_frame_unref(frame_.get());
        if (usable) {
          consecutiveErrors_ = 0;
          return true;
        }
        continue;
      }
      // The error limit is checked only when a receive fails, so one usable frame resets the count
      // and decoding continues.
      if (received == AVERROR_EOF || consecutiveErrors_ > kMaxConsecutiveErrors) {
        return false;
      }
      if (received != AVERROR(EAGAIN)) {
        ++consecutiveErrors_;
        continue;
      }
      if (!feedPacket()) {
        return false;
      }
    }
  }

  bool takeFrame() {
    if (frame_->nb_samples <= 0) {
      return false;
    }
    // Only the first usable frame sets rate and channels; later frames are mapped onto that
    // channel count even if their layout differs.
    if (info_.channels == 0) {
      info_.rate = static_cast<std::uint32_t>(frame_->sample_rate);
      info_.channels = static_cast<std::uint32_t>(frame_->ch_layout.nb_channels);
      if (info_.rate == 0 || info_.channels == 0) {
        return false;
      }
    }
    // lastFramePts_ feeds both prime's firstPts_ and skipTo's position check.
    lastFramePts_ = frame_->best_effort_timestamp;
    return appendFrameSamples(frame_.get(), info_.channels, pending_);
  }

  // Sends the decoder its next packet, or the end-of-input signal; false once that was sent.
  bool feedPacket() {
    // Packets from other streams are read and dropped. A failed send adds to the error count but
    // still returns true, so decodeNextFrame tries to receive again. After the drain signal has
    // been sent, every later call returns false until seek clears inputEnded_.
    while (!inputEnded_) {
      if (av_read_frame(format_.get(), packet_.get()) < 0) {
        avcodec_send_packet(codec_.get(), nullptr);  // read errors and the end alike: drain
        inputEnded_ = true;
        return true;
      }
      const bool ours = packet_->stream_index == streamIndex_;
      // Only the first packet of the chosen stream is checked for the start-skip side data.
      if (ours && !sawPacket_) {
        sawPacket_ = true;
        noteStartSkip();
      }
      const int sent = ours ? avcodec_send_packet(codec_.get(), packet_.get()) : 0;
      av_packet_unref(packet_.get());
      if (!ours) {
        continue;
      }
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        ++consecutiveErrors_;
      }
      return true;
    }
    return false;
  }

  void noteStartSkip() {
    std::size_t size = 0;
    const std::uint8_t* skip = av_packet_get_side_data(packet_.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
    if (skip != nullptr && size >= 4) {
      // The side data begins with a little-endian 32-bit count of samples to drop at the start.
      startSkip_ = AV_RL32(skip);
    }
  }

  FormatPtr format_;
  CodecPtr codec_;
  PacketPtr packet_;
  FramePtr frame_;
  AVStream* stream_;
  int streamIndex_;
  SourceFormat info_;
  std::int64_t length_ = -1;
  std::int64_t position_ = 0;
  std::int64_t firstPts_ = 0;
  std::int64_t lastFramePts_ = AV_NOPTS_VALUE;
  std::vector<float> pending_;
  std::size_t pendingOffset_ = 0;
  bool inputEnded_ = false;
  bool sawPacket_ = false;
  std::int64_t startSkip_ = 0;  // frames the decoder drops at the start (encoder delay)
  int consecutiveErrors_ = 0;
};

void quietenLog() {
  static std::once_flag quietLog;
  // The log level is process-wide and is set to fatal-only once, by whichever open comes first.
  std::call_once(quietLog, [] { av_log_set_level(AV_LOG_FATAL); });
}

int readStream(void* opaque, std::uint8_t* buffer, int size) {
  const auto* stream = static_cast<const TaveloByteStream*>(opaque);
  const std::size_t got = stream->read(stream->user, buffer, static_cast<std::size_t>(size));
  // A read of 0 bytes ends the input for FFmpeg.
  return got > 0 ? static_cast<int>(got) : AVERROR_EOF;
}

SourceOpening openDecoding(FormatPtr format, CodecClassifier classify);

int openErrorCode(int averror) {
  // Access and I/O errors become FILEOPEN, and anything else FILEFORM.
  if (averror == AVERROR(ENOENT) || averror == AVERROR(EACCES) || averror == AVERROR(EISDIR) ||
      averror == AVERROR(EIO)) {
    return BASS_ERROR_FILEOPEN;
  }
  return BASS_ERROR_FILEFORM;
}

// The file's container, its headers read; null with *error set when FFmpeg cannot open it.
FormatPtr openContainer(const char* path, int* error) {
  quietenLog();
  // A file name is a file's name: never a protocol ("http:", "pipe:0") that FFmpeg would follow.
  const std::string url = std::string("file:") + path;
  AVDictionary* options = nullptr;
  // The whitelist also binds any nested input the demuxer opens while reading this file.
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* rawFormat = nullptr;
  const int opened = avformat_open_input(&rawFormat, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  *error = opened < 0 ? openErrorCode(opened) : BASS_OK;
  return FormatPtr(opened < 0 ? nullptr : rawFormat);
}

}  // namespace

SourceOpening openFfmpegSource(const char* path, CodecClassifier classify) {
  int error = BASS_OK;
  FormatPtr format = openContainer(path, &error);
  return format ? openDecoding(std::move(format), classify) : SourceOpening{nullptr, error};
}

int checkFfmpegFile(const char* path, CodecClassifier classify) {
  int error = BASS_OK;
  const FormatPtr format = openContainer(path, &error);
  if (!format) {
    return error;
  }
  // The headers name each stream's codec; its rate and channels may be known only once its
  // packets are probed, which opening does.
  error = BASS_ERROR_FILEFORM;
  // The loop stops at the first stream that gives BASS_OK. An audio stream the classifier accepts
  // but no decoder handles gives BASS_ERROR_CODEC, unless a later stream gives BASS_OK.
  for (unsigned i = 0; i < format->nb_streams && error != BASS_OK; ++i) {
    const AVCodecParameters* codec = format->streams[i]->codecpar;
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO && classify(codec->codec_id, format->iformat->name) != 0) {
      error = avcodec_find_decoder(codec->codec_id) != nullptr ? BASS_OK : BASS_ERROR_CODEC;
    }
  }
  return error;
}

SourceOpening openFfmpegStream(const TaveloByteStream* stream, const char* contentType, CodecClassifier classify) {
  quietenLog();
  constexpr int kInputBuffer = 4096;  // read at a time: small, so that titles stay near their sound
  auto* buffer = static_cast<unsigned char*>(av_malloc(kInputBuffer));
  // The context is read-only (write flag 0) and is given no seek callback, so FFmpeg reads the
  // stream front to back.
  AVIOContext* io = buffer != nullptr ? avio_alloc_context(buffer, kInputBuffer, 0, const_cast<TaveloByteStream*>(stream), readStream, nullptr, nullptr) : nullptr;
  AVFormatContext* rawFormat = io != nullptr ? avformat_alloc_context() : nullptr;
  if (rawFormat == nullptr) {
    // A context that was allocated owns the buffer and frees it along with itself; otherwise only
    // the bare buffer is freed.
    io != nullptr ? freeCustomInput(io) : av_free(buffer);
    return {nullptr, BASS_ERROR_MEM};
  }
  rawFormat->pb = io;
  // This flag is what makes FormatCloser free the custom input after the format.
  rawFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
  const std::string type = contentType != nullptr ? contentType : "";
  // starts_with also matches variants such as "audio/aacp", which use the raw AAC demuxer too; any
  // other type is left to FFmpeg's probing.
  const AVInputFormat* named = type.starts_with("audio/aac") ? av_find_input_format("aac") : nullptr;
  if (avformat_open_input(&rawFormat, nullptr, named, nullptr) < 0) {
    freeCustomInput(io);  // the format was freed on failure, the custom input is ours
    return {nullptr, BASS_ERROR_FILEFORM};
  }
  return openDecoding(FormatPtr(rawFormat), classify);
}

namespace {

SourceOpening openDecoding(FormatPtr format, CodecClassifier classify) {
  // Stream info is probed here, after the container has been opened, so that rate and channels may
  // be known before a stream is chosen.
  if (avformat_find_stream_info(format.get(), nullptr) < 0) {
    return {nullptr, BASS_ERROR_FILEFORM};
  }
  const AVCodec* decoder = nullptr;
  const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (streamIndex < 0) {
    return {nullptr, BASS_ERROR_FILEFORM};
  }
  const AVStream* stream = format->streams[streamIndex];
  const std::uint32_t ctype = classify(stream->codecpar->codec_id, format->iformat->name);
  if (ctype == 0) {
    return {nullptr, BASS_ERROR_FILEFORM};
  }
  CodecPtr codec(avcodec_alloc_context3(decoder));
  // decoder is null when the chosen stream has no decoder; the context is allocated anyway, so
  // both results are checked together.
  if (!codec || decoder == nullptr || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) {
    return {nullptr, BASS_ERROR_CODEC};
  }
  // pkt_timebase lets the decoder read packet timestamps in the stream's time base, which frame
  // timestamps and seeking rely on.
  codec->pkt_timebase = stream->time_base;
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
    return {nullptr, BASS_ERROR_CODEC};
  }
  auto source = std::make_unique<FfmpegSource>(std::move(format), std::move(codec), streamIndex, ctype);
  // If priming fails, the source is destroyed here, and with it the format and codec it took over.
  if (!source->prime()) {
    return {nullptr, BASS_ERROR_FILEFORM};
  }
  return {std::move(source), BASS_OK};
}

}  // namespace
}  // namespace tavelo::engine
