/*
 * Paints the program icon once into a 256 × 256 image with alpha and wraps it as an icon: a
 * rounded tile shaded top to bottom in two blues, then a white play triangle above a white
 * download arrow.
 */
#include "app/AppIcon.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace lumiq {

QIcon MakeAppIcon() {
  QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
  // A new image's pixels start undefined, so it is cleared to transparent to keep the corners
  // outside the rounded tile see-through.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  // A rounded tile in two blues.
  QLinearGradient tile(0, 0, 0, 256);
  tile.setColorAt(0, QColor(0x2B, 0x8C, 0xE6));
  tile.setColorAt(1, QColor(0x1A, 0x4F, 0xA8));
  // With no pen, shapes are only filled and get no outline.
  painter.setPen(Qt::NoPen);
  painter.setBrush(tile);
  painter.drawRoundedRect(QRectF(12, 12, 232, 232), 48, 48);

  // A play triangle above a download arrow.
  painter.setBrush(Qt::white);
  QPainterPath play;
  play.moveTo(100, 52);
  play.lineTo(172, 96);
  play.lineTo(100, 140);
  play.closeSubpath();
  painter.drawPath(play);
  QPainterPath arrow;
  // The shaft (x 116 to 140, centred on 128) and the head with its tip at (128, 218) share one
  // path and are filled together.
  arrow.addRect(116, 156, 24, 30);
  arrow.moveTo(92, 184);
  arrow.lineTo(164, 184);
  arrow.lineTo(128, 218);
  arrow.closeSubpath();
  painter.drawPath(arrow);
  painter.end();
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace lumiq
