#include "remote/remote_display.h"

#include <QStringEncoder>

#include <array>

namespace tavelo {

namespace {

// The display's codes for Windows-1251 0xC0..0xFF.
constexpr std::array<unsigned char, 64> kCyrillic{
    0x41, 0xA0, 0x42, 0xA1, 0xE0, 0x45, 0xA3, 0xA4, 0xA5, 0xA6, 0x4B, 0xA7, 0x4D, 0x48, 0x4F, 0xA8,
    0x50, 0x43, 0x54, 0xA9, 0xAA, 0x58, 0xE1, 0xAB, 0xAC, 0xE2, 0xAD, 0xAE, 0x62, 0xAF, 0xB0, 0xB1,
    0x61, 0xB2, 0xB3, 0xB4, 0xE3, 0x65, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0x6F, 0xBE,
    0x70, 0x63, 0xBF, 0x79, 0xE4, 0x78, 0xE5, 0xC0, 0xC1, 0xE6, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7};

constexpr unsigned char kFirstCyrillic = 0xC0;
constexpr char kSubstitute = 0x1A;  // what the encoder gives for a character it lacks
const QString kVolumePrefix = QStringLiteral("<Volume level = ");
constexpr int kVolumeKeptPages = 10;

QByteArray toWindows1251(const QString& character) {
  QStringEncoder encoder("windows-1251");
  QByteArray encoded = encoder.encode(character);
  if (encoder.hasError() || encoded.isEmpty() || (encoded == QByteArray(1, kSubstitute) && character != QChar(kSubstitute)))
    return QByteArrayLiteral("?");
  return encoded;
}

}  // namespace

QByteArray EncodeForDisplay(const QString& text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  for (qsizetype at = 0; at < text.size();) {
    const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    for (const char byte : toWindows1251(text.mid(at, length))) {
      const auto code = static_cast<unsigned char>(byte);
      out += code >= kFirstCyrillic ? char(kCyrillic[code - kFirstCyrillic]) : byte;
      if (byte == '#') out += '#';
    }
    at += length;
  }
  return out;
}

QByteArray RemoteDisplay::show(const QString& text) {
  text_ = text;
  pages_.clear();
  for (qsizetype at = 0; at < text.size(); at += kPageLength) pages_ << text.mid(at, kPageLength);
  pageIndex_ = 0;
  step_ = Step::FirstPages;
  return QByteArrayLiteral("#c");
}

// The step is cleared before anything is sent: a write that completes at once comes back here
// with nothing due instead of sending the same pages again.
QByteArray RemoteDisplay::writeDone() {
  const Step step = std::exchange(step_, Step::Idle);
  if (step == Step::Idle) return {};
  const QByteArray pair = EncodeForDisplay(shownPair());
  if (step == Step::FirstPages) {
    if (pages_.size() > 2) pageIndex_ = 2;
    return pair;
  }
  if (pageIndex_ + 2 < pages_.size()) {
    pageIndex_ += 2;
    return pair;
  }
  // A volume notice goes round once; what it covered shows again after it.
  if (text_.startsWith(kVolumePrefix)) {
    pages_ = pages_.mid(2, kVolumeKeptPages);
    text_ = pages_.join(QString());
  }
  pageIndex_ = 0;
  return pair;
}

std::optional<RemoteDisplay::PageTurn> RemoteDisplay::pageTick(int ticks) {
  if (pages_.size() <= 2 || ticks % kPageTicks != 0) return std::nullopt;
  step_ = Step::NextPages;
  return PageTurn{QByteArrayLiteral("#c"), 2 * kPageLength - int(shownPair().size())};
}

QString RemoteDisplay::shownPair() const { return pages_.value(pageIndex_) + pages_.value(pageIndex_ + 1); }

}  // namespace tavelo
