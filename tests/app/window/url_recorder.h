// Takes the place of the desktop for a URL scheme: what the window opens is recorded, nothing
// is started.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  explicit UrlRecorder(const QString& scheme) : scheme_(scheme) {
    QDesktopServices::setUrlHandler(scheme_, this, "open");
  }
  ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(scheme_); }
  QList<QUrl> opened;

  // The addresses as sent, fully encoded.
  QStringList encoded() const {
    QStringList addresses;
    for (const QUrl& url : opened) addresses << QString::fromLatin1(url.toEncoded());
    return addresses;
  }

 public slots:
  void open(const QUrl& url) { opened << url; }

 private:
  QString scheme_;
};
