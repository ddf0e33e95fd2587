#include "util/web_search.h"

#include <QByteArray>

namespace tavelo {

namespace {

constexpr int kTrayTipLength = 63;

}  // namespace

QString webSearchAddress(const QString& text) {
  QByteArray query = text.toUtf8().toPercentEncoding();
  query.replace("%20", "+").replace("%26", "+").replace("%3F", "+");
  return QStringLiteral("http://www.google.com/search?q=") + QString::fromLatin1(query) +
         QStringLiteral("&sitesearch=");
}

// A character outside the basic plane is not cut in half.
QString trayTip(const QString& caption) {
  QString tip = caption.left(kTrayTipLength);
  if (!tip.isEmpty() && tip.back().isHighSurrogate()) tip.chop(1);
  return tip;
}

}  // namespace tavelo
