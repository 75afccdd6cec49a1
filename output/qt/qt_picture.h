// Pictures read by Qt's image reader (BMP, PNG, JPEG, GIF and whatever
// else the installed image plug-ins read).
#pragma once

#include <QImage>
#include <QRectF>
#include <memory>
#include <string>

#include "output/drawing_surface.h"

class QPainter;

namespace vurna {

class QtPicture : public Picture {
 public:
  QtPicture(QImage image, double twips_per_pixel)
      : image_(std::move(image)), twips_per_pixel_(twips_per_pixel) {}
  double width_twips() const override { return image_.width() * twips_per_pixel_; }
  double height_twips() const override { return image_.height() * twips_per_pixel_; }
  const QImage& image() const { return image_; }

 private:
  QImage image_;
  double twips_per_pixel_;
};

// Reads the file; nullptr when it is missing or holds no readable picture.
// The natural size is the picture's pixels times twips_per_pixel.
std::unique_ptr<Picture> load_qt_picture(const std::string& path, double twips_per_pixel);

// Draws picture (when it is a QtPicture) stretched onto target, painting
// only the part that lies within bounds.
void draw_picture_clipped(QPainter& painter, const Picture& picture, QRectF target,
                          const QRectF& bounds);

}  // namespace vurna
