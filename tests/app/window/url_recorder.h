// Stands in for the desktop's browser: records every http address the player opens.
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
  ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
  QStringList opened;  // as sent, fully encoded

 public slots:
  void open(const QUrl& url) { opened << QString::fromLatin1(url.toEncoded()); }
};
