// The receiver box's display: two lines of 16 characters. A text is kept as pages of 16
// characters and shown two pages at a time; longer texts page on every 4 s or so. Each text
// goes after a "#c" (clear), once the box has taken that command.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavelo {

// Windows-1251, then the display's own codes for the Cyrillic letters 0xC0-0xFF; each "#" is
// sent twice; characters the code page lacks become "?".
QByteArray EncodeForDisplay(const QString& text);

class RemoteDisplay {
 public:
  static constexpr int kPageLength = 16;
  static constexpr int kPageTicks = 40;  // Timer2 ticks between page changes

  // A new text: returns "#c"; the pages follow when that write is done.
  QByteArray show(const QString& text);
  // The box took the last write: the pages due, if a clear was sent for them (else empty).
  QByteArray writeDone();
  // Timer2's tick count: at a page change, "#c" to send and the ticks to add to the count
  // (short pages come round sooner).
  struct PageTurn {
    QByteArray send;
    int addTicks = 0;
  };
  std::optional<PageTurn> pageTick(int ticks);

  const QStringList& pages() const { return pages_; }

 private:
  enum class Step { Idle, FirstPages, NextPages };
  QString shownPair() const;

  QStringList pages_;
  QString text_;
  int pageIndex_ = 0;  // 0-based index of the first of the two pages shown
  Step step_ = Step::Idle;
};

}  // namespace tavelo
