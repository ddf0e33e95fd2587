// The tags a ripped or converted file is given: title, artist, album and track number, written by
// TagLib into the finished work file before it takes its target's name.
#pragma once

#include <QString>

namespace tavelo {

struct FileTags {
  QString title, artist, album;
  int track = 0;  // 0: none
  bool operator==(const FileTags&) const = default;
};

// The tags of a sound file as TagLib reads them; empty fields where it has none.
FileTags readFileTags(const QString& path);

// Each field `preferred` has, the others from `fallback`.
FileTags mergedTags(const FileTags& preferred, const FileTags& fallback);

// Writes the fields that are set into `file`, a file of the format that `target`'s extension
// names (a work file's own name does not tell it). False when that format takes no tags here
// (AAC) or the file cannot be written.
bool writeFileTags(const QString& file, const QString& target, const FileTags& tags);

}  // namespace tavelo
