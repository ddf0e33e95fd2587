/*
 * Wraps a read-only descriptor of a regular file, giving sequential reads that move the
 * descriptor's position and positioned reads that leave it alone. Positioned reads of at most 4096
 * bytes go through a cached window that starts at the requested offset. Repeated small probes near
 * one another, such as header checks, are then served from memory. The size is taken once, when
 * the file is opened, and both the positioned reads and position() rely on it. A failed open
 * leaves the descriptor at -1 with the error code kept for the caller.
 */
#include "engine/file_input.h"

#include "engine/engine.h"
#include "engine/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tavelo::engine {

FileInput::FileInput(const char* path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO; it has no
  // effect on reads of a regular file.
  fd_ = path != nullptr ? ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
  struct stat st{};
  // A null path, a failed open, a failed fstat or anything other than a regular file all end with
  // BASS_ERROR_FILEOPEN and no descriptor left open.
  if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = BASS_ERROR_FILEOPEN;
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
    return;
  }
  // The size is fixed here, so growth of the file after opening is never seen by readAt or
  // position().
  size_ = static_cast<std::uint64_t>(st.st_size);
}

FileInput::~FileInput() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

std::uint64_t FileInput::tell() const {
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  // A failing lseek is reported as position 0 instead of an error.
  return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

std::uint64_t FileInput::position(std::uint32_t mode) const {
  switch (mode) {
    case BASS_FILEPOS_CURRENT: return tell();
    case BASS_FILEPOS_DOWNLOAD:
    case BASS_FILEPOS_END: return size_;
    default: return kNoFilePosition;
  }
}

namespace {

// What a small read brings in: a file's headers, the start of its sound.
constexpr std::size_t kWindowBytes = 4096;

// Repeats `readSome(at, bytes, done)` until `bytes` came, the end, or an error other than EINTR.
template <typename ReadSome>
std::size_t readFully(void* buffer, std::size_t bytes, ReadSome readSome) {
  std::size_t done = 0;
  while (done < bytes) {
    // The lambda also gets the count already read, so positioned reads can add it to their
    // starting offset.
    const ssize_t got = readSome(static_cast<char*>(buffer) + done, bytes - done, done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // 0 is the end of the file and a negative result is a real error; either stops the loop and
    // returns what came so far.
    if (got <= 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

std::size_t FileInput::read(void* buffer, std::size_t bytes) {
  return readFully(buffer, bytes, [this](char* at, std::size_t count, std::size_t) { return ::read(fd_, at, count); });
}

bool FileInput::seek(std::uint64_t offset) { return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0; }

std::size_t FileInput::readAt(std::uint64_t offset, void* buffer, std::size_t bytes) const {
  // No read past the end as the file was when opened: that would only find the end.
  bytes = offset < size_ ? std::min<std::uint64_t>(bytes, size_ - offset) : 0;
  if (bytes == 0) {
    return 0;
  }
  // Example: on a 10000-byte file, readAt(100, 10) fills the window with bytes 100 to 4195 and
  // copies 10; a later readAt(104, 4) is served from memory. A read of more than 4096 bytes never
  // touches the window.
  if (!inWindow(offset, bytes) && bytes <= kWindowBytes) {
    if (!window_) {
      window_ = std::make_unique_for_overwrite<std::uint8_t[]>(kWindowBytes);
    }
    windowStart_ = offset;
    // The window is cut at the size seen at open: at offset 9000 of 10000 it holds 1000 bytes.
    windowSize_ = readThrough(offset, window_.get(), std::min<std::uint64_t>(kWindowBytes, size_ - offset));
  }
  // Reached by large reads, or when a read error left the window shorter than the request.
  if (!inWindow(offset, bytes)) {
    return readThrough(offset, buffer, bytes);
  }
  std::memcpy(buffer, window_.get() + (offset - windowStart_), bytes);
  return bytes;
}

std::size_t FileInput::readThrough(std::uint64_t offset, void* buffer, std::size_t bytes) const {
  return readFully(buffer, bytes, [this, offset](char* at, std::size_t count, std::size_t done) {
    // pread never moves the descriptor's position, which is why tell() and read() are unaffected
    // and these reads can be const.
    return ::pread(fd_, at, count, static_cast<off_t>(offset + done));
  });
}

}  // namespace tavelo::engine
