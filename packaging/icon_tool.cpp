// Draws the application icon (the shapes of tavelo.svg) as a PNG of one size:
// tavelo_icon_tool <size> <output.png>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kDesignSize = 256.0;

QImage drawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / kDesignSize, size / kDesignSize);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1f, 0x4e, 0x79));
  // The rounded square is inset 16 units on each side (16 + 224 = 240), leaving a transparent
  // margin.
  painter.drawRoundedRect(QRectF(16, 16, 224, 224), 40, 40);
  painter.setBrush(QColor(0xf2, 0xf2, 0xf2));
  painter.drawEllipse(QPointF(128, 128), 84, 84);
  painter.setBrush(QColor(0x1f, 0x4e, 0x79));
  painter.drawEllipse(QPointF(128, 128), 18, 18);
  painter.setBrush(QColor(0x2e, 0x8b, 0x57));
  painter.drawPolygon(QPolygonF({QPointF(108, 84), QPointF(180, 128), QPointF(108, 172)}));
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  // atoi gives 0 for text that is not a number, so "abc" is refused with exit code 2, like "0".
  if (argc != 3 || std::atoi(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: %s <size> <output.png>\n", argv[0]);
    return 2;
  }
  if (!drawIcon(std::atoi(argv[1])).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    // A failed write exits with 1, apart from the usage error's 2.
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
