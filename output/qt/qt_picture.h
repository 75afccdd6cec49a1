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

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "output/drawing_surface.h"
#include "output/qt/qt_picture_cache.h"

class QPainter;

namespace vurna {

// A picture as the Qt devices draw it: its decoded image or, for a picture
// file that exists but cannot be drawn, a frame with the file's name and
// the reason, which stands in for it on the sheet so that the user sees
// what is wrong.
class QtPicture : public Picture {
 public:
  struct Frame {
    std::string text;
  };
  using Content = std::variant<DecodedPicture, Frame>;

  // Its natural size is its pixels times twips_per_pixel.
  QtPicture(DecodedPicture decoded, double twips_per_pixel)
      : w_(decoded.image.width() * twips_per_pixel), h_(decoded.image.height() * twips_per_pixel),
        content_(std::move(decoded)) {}
  QtPicture(Frame frame, double width_twips, double height_twips)
      : w_(width_twips), h_(height_twips), content_(std::move(frame)) {}
  double width_twips() const override { return w_; }
  double height_twips() const override { return h_; }
  const Content& content() const { return content_; }
  // The decoded image, or nullptr for a frame; the frame, or nullptr.
  const DecodedPicture* decoded() const { return std::get_if<DecodedPicture>(&content_); }
  const Frame* frame() const { return std::get_if<Frame>(&content_); }

 private:
  double w_, h_;
  Content content_;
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

// How the frame of a picture that cannot be drawn looks on a device of dpi
// dots an inch, sized as on a screen of 96: the width of its edges (also
// the unit of the reason's margin), and the reason's font.
struct FrameLook {
  double unit = 1;
  QFont font;
};
FrameLook frame_look(double dpi);
inline constexpr QRgb kFrameEdge = 0xFFC80000u, kFrameFill = 0xFFFFEBEBu, kFrameText = 0xFF780000u;

// The lines the reason of a frame breaks into within width device pixels,
// as a frame's drawing breaks them: each line's text and its baseline below
// the top of the reason's box.
struct FrameLine {
  QString text;
  double baseline = 0;
};
std::vector<FrameLine> frame_lines(const QString& reason, const QFont& font, double width);

// Draws picture stretched onto target, painting only the part that lies
// within bounds; a frame as its frame and reason. A picture that is no
// QtPicture (loaded by another kind of device) draws nothing.
void draw_picture_clipped(QPainter& painter, const Picture& picture, QRectF target,
                          const QRectF& bounds, PictureScaling scaling);

}  // namespace vurna
