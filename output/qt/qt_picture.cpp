#include "output/qt/qt_picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <list>

namespace vurna {

namespace {

// Formats whose size is known only once decoded are bounded by the image
// reader's own limit: as many megabytes as the most pixels a page draws
// take, as 32-bit pixels.
void set_allocation_limit() {
  static const bool done = [] {
    QImageReader::setAllocationLimit(static_cast<int>(kPagePixels * 4 >> 20));
    return true;
  }();
  (void)done;
}

FileStamp stamp_of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size,
          int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

std::string too_many_pixels(QSize size, int64_t max_pixels) {
  return "the picture has " + std::to_string(size.width()) + " x " +
         std::to_string(size.height()) + " pixels, more than the " +
         std::to_string(max_pixels >> 20) + " million left to draw on this page";
}

// Opens path for reading without blocking; -1 with the reason when it is
// missing or not a regular file.
int open_regular_file(const std::string& path, PictureLoad& load, FileStamp& stamp) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    load.missing = errno == ENOENT || errno == ENOTDIR;
    load.error = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    load.error = "not a regular file";
    ::close(fd);
    return -1;
  }
  stamp = stamp_of(st);
  return fd;
}

void draw_frame(QPainter& painter, const QtPicture::Frame& frame, const QRectF& target,
                const QRectF& bounds) {
  const QRectF visible = target.intersected(bounds);
  if (visible.isEmpty()) return;
  painter.save();
  painter.setClipRect(visible);
  const FrameLook look = frame_look(painter.device()->logicalDpiY());
  const double k = look.unit;
  painter.setPen(QPen(QColor(kFrameEdge), k));
  painter.setBrush(QColor(kFrameFill));
  painter.drawRect(target.adjusted(0.5, 0.5, -0.5, -0.5));
  painter.drawLine(target.topLeft(), target.bottomRight());
  painter.drawLine(target.topRight(), target.bottomLeft());
  painter.setFont(look.font);
  painter.setPen(QColor(kFrameText));
  painter.drawText(target.adjusted(4 * k, 4 * k, -4 * k, -4 * k), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QString::fromStdString(frame.text));
  painter.restore();
}

}  // namespace

FrameLook frame_look(double dpi) {
  FrameLook look;
  look.unit = std::max(1.0, dpi / 96.0);
  look.font = QFont(QStringLiteral("Arial"));
  look.font.setPixelSize(static_cast<int>(12 * look.unit));
  return look;
}

std::vector<FrameLine> frame_lines(const QString& reason, const QFont& font, double width) {
  // Placed as the painter places the lines of text drawn into a box: each
  // on a whole pixel, the font's leading between them.
  QTextLayout layout(reason, font);
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  const double leading = QFontMetricsF(font).leading();
  double height = -leading;
  std::vector<FrameLine> lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    height = std::ceil(height + leading);
    lines.push_back({reason.mid(line.textStart(), line.textLength()), height + line.ascent()});
    height += line.height();
  }
  layout.endLayout();
  return lines;
}

// Decodes the picture from the open file unless it has more than
// max_pixels pixels.
static void decode(QFile& file, int64_t max_pixels, PictureLoad& load, DecodedPicture& decoded) {
  QImageReader reader(&file);
  reader.setAutoTransform(true);
  load.size = reader.size();
  if (load.size.isValid() && int64_t{load.size.width()} * load.size.height() > max_pixels) {
    load.error = too_many_pixels(load.size, max_pixels);
    return;
  }
  decoded.lossy = reader.format() == "jpeg" || reader.format() == "jpg";
  decoded.image = reader.read();
  if (decoded.image.isNull()) load.error = reader.errorString().toStdString();
}

PictureLoad read_qt_picture(const std::string& path, double twips_per_pixel, int64_t max_pixels) {
  set_allocation_limit();
  PictureLoad load;
  FileStamp stamp;
  const int fd = open_regular_file(path, load, stamp);
  if (fd < 0) return load;
  PictureCache& cache = PictureCache::shared();
  DecodedPicture decoded;
  if (const DecodedPicture* kept = cache.find(path, stamp)) {
    ::close(fd);
    decoded = *kept;
    if (int64_t{decoded.image.width()} * decoded.image.height() > max_pixels) {
      load.size = decoded.image.size();
      load.error = too_many_pixels(load.size, max_pixels);
      return load;
    }
  } else {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      load.error = file.errorString().toStdString();
      return load;
    }
    decode(file, max_pixels, load, decoded);
    if (decoded.image.isNull()) return load;
    cache.keep(path, stamp, decoded);
  }
  load.size = decoded.image.size();
  load.picture = std::make_unique<QtPicture>(std::move(decoded), twips_per_pixel);
  return load;
}

std::unique_ptr<Picture> load_qt_picture(const std::string& path, double twips_per_pixel) {
  return read_qt_picture(path, twips_per_pixel).picture;
}

namespace {

// A picture of a palette (an optimised logo) in full colour, with its
// transparency: Qt's smooth reduction below half size keeps a palette and
// takes a fixed one of its own, opaque, the colours dithered.
QImage in_colour(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
    default:
      return image;
  }
}

// Pictures as the sheet shows them: scaled to their size in device pixels
// by averaging (so that thin rulings and strokes stay visible when a
// picture is drawn smaller), kept while they are drawn again at that size.
class ScaledPictures {
 public:
  const QImage& scaled(const QImage& image, QSize size, bool flip_x, bool flip_y) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->key == image.cacheKey() && it->size == size && it->flip_x == flip_x &&
          it->flip_y == flip_y) {
        kept_.splice(kept_.begin(), kept_, it);
        return kept_.front().image;
      }
    }
    QImage s = in_colour(image).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (flip_x || flip_y) s = s.mirrored(flip_x, flip_y);
    bytes_ += static_cast<size_t>(s.sizeInBytes());
    kept_.push_front({image.cacheKey(), size, flip_x, flip_y, std::move(s)});
    while (kept_.size() > 1 && (bytes_ > kBytes || kept_.size() > kCount)) {
      bytes_ -= static_cast<size_t>(kept_.back().image.sizeInBytes());
      kept_.pop_back();
    }
    return kept_.front().image;
  }

 private:
  static constexpr size_t kBytes = size_t{64} << 20, kCount = 64;
  struct Scaled {
    qint64 key;
    QSize size;
    bool flip_x, flip_y;
    QImage image;
  };
  std::list<Scaled> kept_;
  size_t bytes_ = 0;
};

// Scaled copies larger than this are not made: the visible part is scaled
// as it is drawn instead.
constexpr int64_t kMaxScaledPixels = int64_t{16} << 20;

void draw_on_sheet(QPainter& painter, const QImage& image, const QRectF& target,
                   const QRectF& visible, bool flip_x, bool flip_y) {
  static ScaledPictures scaled_pictures;
  const double dpr = painter.device()->devicePixelRatioF();
  const QSize size(std::max(1, static_cast<int>(std::lround(target.width() * dpr))),
                   std::max(1, static_cast<int>(std::lround(target.height() * dpr))));
  if (int64_t{size.width()} * size.height() <= kMaxScaledPixels) {
    const QImage& s = scaled_pictures.scaled(image, size, flip_x, flip_y);
    const double kx = s.width() / target.width(), ky = s.height() / target.height();
    const QRectF source((visible.left() - target.left()) * kx, (visible.top() - target.top()) * ky,
                        visible.width() * kx, visible.height() * ky);
    painter.drawImage(visible, s, source);
    return;
  }
  const double kx = image.width() / target.width(), ky = image.height() / target.height();
  const QRectF source((visible.left() - target.left()) * kx, (visible.top() - target.top()) * ky,
                      visible.width() * kx, visible.height() * ky);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (flip_x || flip_y)
    painter.drawImage(visible, image.mirrored(flip_x, flip_y), source);
  else
    painter.drawImage(visible, image, source);
  painter.restore();
}

// On paper the whole picture is drawn, clipped to what shows, so that every
// use of one image is the same image to the PDF, which embeds it once.
void draw_on_paper(QPainter& painter, const DecodedPicture& picture, const QRectF& target,
                   const QRectF& visible, bool flip_x, bool flip_y) {
  painter.save();
  // A PDF keeps a lossless picture lossless; only a JPEG may stay JPEG.
  painter.setRenderHint(QPainter::LosslessImageRendering, !picture.lossy);
  if (visible != target) painter.setClipRect(visible, Qt::IntersectClip);
  if (flip_x || flip_y)
    painter.drawImage(target, picture.image.mirrored(flip_x, flip_y));
  else
    painter.drawImage(target, picture.image);
  painter.restore();
}

void draw_content(QPainter& painter, const QtPicture::Frame& frame, QRectF target, const QRectF& bounds,
                  PictureScaling) {
  draw_frame(painter, frame, target.normalized(), bounds);
}

void draw_content(QPainter& painter, const DecodedPicture& picture, QRectF target, const QRectF& bounds,
                  PictureScaling scaling) {
  if (picture.image.isNull()) return;
  // A mirrored scale gives a negative extent: the picture is mirrored too.
  const bool flip_x = target.width() < 0, flip_y = target.height() < 0;
  target = target.normalized();
  const QRectF visible = target.intersected(bounds);
  if (visible.isEmpty() || target.width() <= 0 || target.height() <= 0) return;
  if (scaling == PictureScaling::Smooth)
    draw_on_sheet(painter, picture.image, target, visible, flip_x, flip_y);
  else
    draw_on_paper(painter, picture, target, visible, flip_x, flip_y);
}

}  // namespace

void draw_picture_clipped(QPainter& painter, const Picture& picture, QRectF target,
                          const QRectF& bounds, PictureScaling scaling) {
  const auto* qt = dynamic_cast<const QtPicture*>(&picture);
  if (qt == nullptr) return;
  std::visit([&](const auto& content) { draw_content(painter, content, target, bounds, scaling); },
             qt->content());
}

}  // namespace vurna
