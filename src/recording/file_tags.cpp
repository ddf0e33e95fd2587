/*
 * Reads and writes title, artist, album and track number through TagLib. Reading uses FileRef,
 * which finds the format from the file itself; writing opens the file as the TagLib class that the
 * target's extension names, since the work file being tagged has a name of its own. Empty fields
 * and a zero track are skipped when writing, so they leave what the file already holds.
 */
#include "recording/file_tags.h"

#include <QFile>

#include <taglib/apefile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>

namespace tavelo {
namespace {

// The text goes to TagLib as UTF-8 bytes and is marked as such, so characters beyond Latin-1
// survive.
TagLib::String taglibText(const QString& text) { return {text.toUtf8().constData(), TagLib::String::UTF8}; }

// Trimmed, so a field of only spaces reads as empty and loses to the fallback in mergedTags.
QString qtText(const TagLib::String& text) { return QString::fromStdWString(text.toWString()).trimmed(); }

void setFields(TagLib::Tag& tag, const FileTags& tags) {
  if (!tags.title.isEmpty()) tag.setTitle(taglibText(tags.title));
  if (!tags.artist.isEmpty()) tag.setArtist(taglibText(tags.artist));
  if (!tags.album.isEmpty()) tag.setAlbum(taglibText(tags.album));
  // A track of 0 or below means none and leaves the file's own number alone.
  if (tags.track > 0) tag.setTrack(unsigned(tags.track));
}

template <typename File>
bool saveTags(const QByteArray& path, const FileTags& tags) {
  // The false asks TagLib not to read audio properties, since only the tag is needed.
  File file(path.constData(), false);
  // A file TagLib cannot parse, or one without a tag, reports failure instead of saving.
  if (!file.isValid() || file.tag() == nullptr) return false;
  setFields(*file.tag(), tags);
  return file.save();
}

}  // namespace

FileTags readFileTags(const QString& path) {
  const TagLib::FileRef ref(QFile::encodeName(path).constData(), false);
  const TagLib::Tag* tag = ref.isNull() ? nullptr : ref.tag();
  if (tag == nullptr) return {};
  return {qtText(tag->title()), qtText(tag->artist()), qtText(tag->album()), int(tag->track())};
}

FileTags mergedTags(const FileTags& preferred, const FileTags& fallback) {
  const auto either = [](const QString& first, const QString& second) { return first.isEmpty() ? second : first; };
  return {either(preferred.title, fallback.title), either(preferred.artist, fallback.artist),
          either(preferred.album, fallback.album), preferred.track > 0 ? preferred.track : fallback.track};
}

bool writeFileTags(const QString& file, const QString& target, const FileTags& tags) {
  // Nothing to write counts as success, so an untagged item never fails here, even for AAC.
  if (tags == FileTags{}) return true;
  const QByteArray path = QFile::encodeName(file);
  // The target decides the format, e.g. a target ending ".flac" opens the work file as FLAC;
  // ".aac" and unknown extensions fall through to false.
  if (target.endsWith(QLatin1String(".mp3"))) return saveTags<TagLib::MPEG::File>(path, tags);
  if (target.endsWith(QLatin1String(".ogg"))) return saveTags<TagLib::Ogg::Vorbis::File>(path, tags);
  if (target.endsWith(QLatin1String(".flac"))) return saveTags<TagLib::FLAC::File>(path, tags);
  if (target.endsWith(QLatin1String(".wv"))) return saveTags<TagLib::WavPack::File>(path, tags);
  if (target.endsWith(QLatin1String(".ape"))) return saveTags<TagLib::APE::File>(path, tags);
  if (target.endsWith(QLatin1String(".wav"))) return saveTags<TagLib::RIFF::WAV::File>(path, tags);
  return false;
}

}  // namespace tavelo
