#include "output/qt/qt_picture.h"

#include <QImageReader>
#include <QPainter>

namespace vurna {

std::unique_ptr<Picture> load_qt_picture(const std::string& path, double twips_per_pixel) {
  QImageReader reader(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  QImage image = reader.read();
  if (image.isNull()) return nullptr;
  return std::make_unique<QtPicture>(std::move(image), twips_per_pixel);
}

void draw_picture_clipped(QPainter& painter, const Picture& picture, QRectF target,
                          const QRectF& bounds) {
  const auto* qt = dynamic_cast<const QtPicture*>(&picture);
  if (qt == nullptr || qt->image().isNull()) return;
  const QImage& image = qt->image();
  // A mirrored scale gives a negative extent: the picture is mirrored too.
  const bool flip_x = target.width() < 0, flip_y = target.height() < 0;
  target = target.normalized();
  const QRectF visible = target.intersected(bounds);
  if (visible.isEmpty() || target.width() <= 0 || target.height() <= 0) return;
  const double kx = image.width() / target.width(), ky = image.height() / target.height();
  QRectF source((visible.left() - target.left()) * kx, (visible.top() - target.top()) * ky,
                visible.width() * kx, visible.height() * ky);
  if (flip_x || flip_y) {
    const QImage mirrored = image.mirrored(flip_x, flip_y);
    painter.drawImage(visible, mirrored, source);
    return;
  }
  painter.drawImage(visible, image, source);
}

}  // namespace vurna
