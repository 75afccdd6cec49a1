#include "output/qt/qt_picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vurna {

namespace {

// Qt refuses pictures above 128 MB of pixels by default, which drops a
// valid 12,000 x 9,000 photo. Allow up to a quarter of the machine's memory,
// within 256 MB and 4 GB.
void raise_allocation_limit() {
  static const bool done = [] {
    const long pages = ::sysconf(_SC_PHYS_PAGES), page_size = ::sysconf(_SC_PAGESIZE);
    const double mb = pages > 0 && page_size > 0 ? double(pages) * double(page_size) / 4 / (1 << 20) : 0;
    QImageReader::setAllocationLimit(static_cast<int>(std::clamp(mb, 256.0, 4096.0)));
    return true;
  }();
  (void)done;
}

// Opens path for reading without blocking; -1 with the reason when it is
// missing or not a regular file.
int open_regular_file(const std::string& path, PictureLoad& load) {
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
  return fd;
}

void draw_undrawable(QPainter& painter, const UndrawablePicture& picture, const QRectF& target,
                     const QRectF& bounds) {
  const QRectF visible = target.intersected(bounds);
  if (visible.isEmpty()) return;
  painter.save();
  painter.setClipRect(visible);
  painter.setPen(QPen(QColor(200, 0, 0), 1));
  painter.setBrush(QColor(255, 235, 235));
  painter.drawRect(target.adjusted(0.5, 0.5, -0.5, -0.5));
  painter.drawLine(target.topLeft(), target.bottomRight());
  painter.drawLine(target.topRight(), target.bottomLeft());
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(12);
  painter.setFont(font);
  painter.setPen(QColor(120, 0, 0));
  painter.drawText(target.adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QString::fromStdString(picture.text()));
  painter.restore();
}

}  // namespace

PictureLoad read_qt_picture(const std::string& path, double twips_per_pixel) {
  raise_allocation_limit();
  PictureLoad load;
  const int fd = open_regular_file(path, load);
  if (fd < 0) return load;
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    load.error = file.errorString().toStdString();
    return load;
  }
  QImageReader reader(&file);
  reader.setAutoTransform(true);
  load.size = reader.size();
  const bool lossy = reader.format() == "jpeg" || reader.format() == "jpg";
  QImage image = reader.read();
  if (image.isNull()) {
    load.error = reader.errorString().toStdString();
    return load;
  }
  load.size = image.size();
  load.picture = std::make_unique<QtPicture>(std::move(image), twips_per_pixel, lossy);
  return load;
}

std::unique_ptr<Picture> load_qt_picture(const std::string& path, double twips_per_pixel) {
  return read_qt_picture(path, twips_per_pixel).picture;
}

void draw_picture_clipped(QPainter& painter, const Picture& picture, QRectF target,
                          const QRectF& bounds) {
  if (const auto* bad = dynamic_cast<const UndrawablePicture*>(&picture)) {
    draw_undrawable(painter, *bad, target.normalized(), bounds);
    return;
  }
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
  // A PDF keeps a lossless picture lossless; only a JPEG may stay JPEG.
  const bool was_lossless = painter.testRenderHint(QPainter::LosslessImageRendering);
  painter.setRenderHint(QPainter::LosslessImageRendering, !qt->lossy_source());
  if (flip_x || flip_y)
    painter.drawImage(visible, image.mirrored(flip_x, flip_y), source);
  else
    painter.drawImage(visible, image, source);
  painter.setRenderHint(QPainter::LosslessImageRendering, was_lossless);
}

}  // namespace vurna
