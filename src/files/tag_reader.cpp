#include "files/tag_reader.h"

#include "engine/engine.h"

#include <QFile>
#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace tavelo {
namespace {

// The engine's verdict on a decode-only stream of the file, from its headers: no stream is made.
bool engineOpens(const QByteArray& file) { return BASS_StreamCheckFile(file.constData(), BASS_STREAM_DECODE) != 0; }

QString text(const TagLib::String& value) { return QString::fromStdWString(value.toWString()).trimmed(); }

QString number(unsigned value) { return value == 0 ? QString() : QString::number(value); }

}  // namespace

std::optional<TagFields> readTagFields(const QString& path) {
  const QByteArray file = QFile::encodeName(path);
  if (!engineOpens(file)) return std::nullopt;
  const TagLib::FileRef ref(file.constData(), false);
  const TagLib::Tag* tag = ref.isNull() ? nullptr : ref.tag();
  if (tag == nullptr) return TagFields{};
  return TagFields{number(tag->track()), text(tag->title()), text(tag->artist()), text(tag->album()),
                   text(tag->genre()),   number(tag->year()), text(tag->comment())};
}

}  // namespace tavelo
