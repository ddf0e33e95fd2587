/*
 * Starts an encoder on a playing stream into the work file of a target, and files that work file
 * under the target's name when the recording stops. start claims the work file before starting the
 * encoder with auto-free; stop hands the encoder to a new thread that waits for the encoder to
 * stop, files the result and queues `done` to the window thread. Each such thread sets a shared
 * flag as its last act; later start and stop calls join the flagged ones, and the destructor joins
 * all.
 */
#include "recording/stream_recording.h"

#include "recording/encoders.h"
#include "recording/work_file.h"

#include <QDir>
#include <QFile>

namespace tavelo {
namespace {

// A stream whose info cannot be read gets the default shape, 44100 Hz stereo.
SampleShape shapeOf(DWORD stream) {
  BASS_CHANNELINFO info{};
  if (!BASS_ChannelGetInfo(stream, &info)) return {};
  return {int(info.freq), int(info.chans)};
}

}  // namespace

QString encoderStartFailure(bool wave) {
  return wave ? QStringLiteral("Couldn't start PCM encoding...")
              : QStringLiteral("Couldn't start encoding...\nMake sure Encoder is in the same\ndirecory as this tavelo.");
}

HENCODE startTargetEncoder(DWORD stream, const QString& target, int bitrate, const QString& programDir, DWORD flags) {
  const int format = recordFormatOfFile(target);
  const bool wave = format == kWaveFormat;
  // WAVE needs no program, as the engine writes it itself.
  const QString program = format >= 0 && !wave ? findFormatEncoder(programDir, format) : QString();
  // An unknown extension, or a format with no encoder found, returns 0, the same as a failed
  // start.
  if (format < 0 || (!wave && program.isEmpty())) return 0;
  SampleShape shape = shapeOf(stream);
  // E.g. a 6-channel stream is downmixed and lame's command line is built for 2 channels, so it
  // matches what lame is fed.
  if (format == kMp3Format && shape.channels > 2) {
    flags |= BASS_ENCODE_DOWNMIX_STEREO;  // lame takes one or two channels
    shape.channels = 2;
  }
  const QString command = EncoderCommandLine(format, bitrate, {program, workFileOf(target), shape});
  // For WAVE the PCM flag makes the engine write the work file itself, with the command being just
  // its quoted name.
  flags |= BASS_ENCODE_FP_16BIT | (wave ? BASS_ENCODE_PCM : 0);
  return BASS_Encode_Start(stream, command.toUtf8().constData(), flags, nullptr, nullptr);
}

StreamRecording::~StreamRecording() { finishStopping(); }

QString StreamRecording::start(DWORD stream, const Target& target, const Setup& setup) {
  // Joins endings that are over, so the list does not grow across many recordings.
  forgetFinishedEndings();
  const QString path = QDir(target.folder).filePath(target.stem + target.extension);
  // Claimed before the encoder starts (it may take a while to open it): the next recording's name,
  // chosen meanwhile, is another.
  QFile work(workFileOf(path));
  // NewOnly fails if the file exists, so a recording cannot take a work file another one already
  // claimed.
  if (!work.open(QIODevice::NewOnly)) return QStringLiteral("Couldn't create ") + work.fileName();
  work.close();
  encoder_ = startTargetEncoder(stream, path, setup.bitrate, setup.programDir, BASS_ENCODE_AUTOFREE);
  if (encoder_ == 0) {
    // The empty file claimed above is removed, so a failed start leaves nothing behind.
    work.remove();
    return encoderStartFailure(target.extension == QLatin1String(".wav"));
  }
  target_ = target;
  return {};
}

bool StreamRecording::active() const { return encoder_ != 0 && BASS_Encode_IsActive(encoder_) != 0; }

void StreamRecording::stop(Done done) {
  if (encoder_ == 0) return;
  forgetFinishedEndings();
  // Cleared at once: running() turns false and a new start may follow while this one still ends.
  const HENCODE encoder = std::exchange(encoder_, 0);
  Ending& ending = endings_.emplace_back();
  // target_ is captured by copy, as the next start may replace it while this thread still runs.
  ending.thread = std::thread([this, encoder, target = target_, done = std::move(done), over = ending.over] {
    // Blocks until the encoder has taken everything; false marks the recording incomplete.
    const bool complete = BASS_Encode_Stop(encoder);
    const char* reason = BASS_Encode_GetError(encoder);
    QString failure = complete ? QString() : QString::fromUtf8(reason ? reason : "the encoder failed");
    const QString work = workFileOf(QDir(target.folder).filePath(target.stem + target.extension));
    QString filingError;
    const QString path = fileWorkFileAnew(work, target.folder, target.stem, target.extension, &filingError);
    // A filing error is reported only when encoding succeeded, and then says where the work file
    // was kept.
    if (failure.isEmpty() && !filingError.isEmpty()) failure = filingError + QStringLiteral(": kept as ") + work;
    // Queued to receiver_, so `done` runs on the window thread, never on this one.
    QMetaObject::invokeMethod(&receiver_, [done, path, failure] { done(path, failure); }, Qt::QueuedConnection);
    *over = true;
  });
}

void StreamRecording::forgetFinishedEndings() {
  endings_.remove_if([](Ending& ending) {
    if (!*ending.over) return false;
    ending.thread.join();  // its last statement has run
    return true;
  });
}

void StreamRecording::finishStopping() {
  // Each join blocks until that ending has filed its file, so no ending thread outlives the
  // object.
  for (Ending& ending : endings_) ending.thread.join();
  endings_.clear();
}

}  // namespace tavelo
