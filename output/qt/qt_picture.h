// Pictures read by Qt's image reader (BMP, PNG, JPEG, GIF and whatever
// else the installed image plug-ins read).
//
// Only a regular file is a picture: the file is opened without waiting
// (a FIFO or a device would block or never end) and checked before it is
// read, since it may have changed since the command named it. JPEG photos
// are turned upright by their EXIF orientation. The size a picture file
// gives is checked before it is decoded: a picture above the pixels allowed
// is refused with its size. A decoded picture is kept in the shared
// PictureCache while its file stays unchanged. A lossless picture stays
// lossless in a PDF.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <memory>
#include <string>

#include "output/drawing_surface.h"
#include "output/qt/qt_picture_cache.h"

class QPainter;

namespace vurna {

class QtPicture : public Picture {
 public:
  QtPicture(QImage image, double twips_per_pixel, bool lossy_source = false)
      : image_(std::move(image)), twips_per_pixel_(twips_per_pixel), lossy_source_(lossy_source) {}
  double width_twips() const override { return image_.width() * twips_per_pixel_; }
  double height_twips() const override { return image_.height() * twips_per_pixel_; }
  const QImage& image() const { return image_; }
  // True for a JPEG source, which a PDF may keep as JPEG.
  bool lossy_source() const { return lossy_source_; }

 private:
  QImage image_;
  double twips_per_pixel_;
  bool lossy_source_;
};

// A picture file that exists but cannot be drawn: a frame with its name and
// the reason stands in for it on the sheet, so the user sees what is wrong.
class UndrawablePicture : public Picture {
 public:
  UndrawablePicture(std::string text, double width_twips, double height_twips)
      : text_(std::move(text)), w_(width_twips), h_(height_twips) {}
  double width_twips() const override { return w_; }
  double height_twips() const override { return h_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  double w_, h_;
};

struct PictureLoad {
  std::unique_ptr<QtPicture> picture;  // null when it could not be read
  bool missing = false;                // there is no such file
  std::string error;                   // why it could not be read
  QSize size;                          // its size in pixels, when the file told it
};

// Reads the picture file, refusing one of more than max_pixels pixels; the
// natural size is its pixels times twips_per_pixel.
PictureLoad read_qt_picture(const std::string& path, double twips_per_pixel,
                            int64_t max_pixels = kPagePixels);

// read_qt_picture's picture, or nullptr when it could not be read.
std::unique_ptr<Picture> load_qt_picture(const std::string& path, double twips_per_pixel);

// How a picture meets the device: scaled smoothly by VURNA (the sheet), or
// handed whole to the device, which scales it (paper).
enum class PictureScaling { Smooth, Device };

// Draws picture stretched onto target, painting only the part that lies
// within bounds; an UndrawablePicture as its frame and reason.
void draw_picture_clipped(QPainter& painter, const Picture& picture, QRectF target,
                          const QRectF& bounds, PictureScaling scaling);

}  // namespace vurna
