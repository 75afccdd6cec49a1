/*
 * Turns decoded pictures into images of the PDF writer, each added at most once per document.
 * number() looks a picture up first by its QImage cache key and then by a content key (size,
 * format, lossy flag and a hash of the pixel bytes), and builds an ImageSource for
 * writer.add_image only when both miss. pdf_image_source passes a lossy picture's JPEG file
 * through unchanged when the shared PictureCache still holds this very image for the file as it
 * stands; otherwise it unpacks the pixels into gray or RGB samples with an optional alpha plane.
 * Numbers belong to one writer, so new_document() must run between documents.
 */
#include "output/qt/pdf_picture_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string_view>

#include "output/pdf/pdf_writer.h"
#include "output/qt/qt_picture.h"
#include "output/qt/qt_picture_cache.h"

namespace vurna {

namespace {

// JPEG files above this size are not read again for their bytes.
constexpr off_t kMostJpegBytes = off_t{256} << 20;

// The file's bytes, when it is still the file whose picture the shared cache
// holds as image; empty otherwise.
std::string bytes_of_decoded_file(const std::string& path, const QImage& image) {
  // O_NONBLOCK keeps open from waiting on a FIFO or device path; the S_ISREG test below then turns
  // such files away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMostJpegBytes) {
    // The stamp (device, inode, size, mtime in nanoseconds) must match the cache entry, so a file
    // rewritten or replaced since it was decoded gives no bytes.
    const FileStamp stamp{st.st_dev, st.st_ino, st.st_size,
                          int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
    const DecodedPicture* kept = PictureCache::shared().find(path, stamp);
    // Equal cache keys show the kept decoding is the very image being printed, not merely one of
    // the same path.
    if (kept != nullptr && kept->image.cacheKey() == image.cacheKey()) {
      bytes.resize(static_cast<size_t>(st.st_size));
      size_t got = 0;
      while (got < bytes.size()) {
        // pread at explicit offsets; an error or end of file (n <= 0) stops the loop, and the
        // check below throws away a partial read.
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      if (got != bytes.size()) bytes.clear();
    }
  }
  ::close(fd);
  return bytes;
}

// The JPEG file as it is, when a PDF reader shows it as Qt's reader showed
// image (Qt reads CMYK as Adobe's inverted inks).
bool pass_jpeg(const QImage& image, const std::string& path, pdf::ImageSource& out) {
  std::string bytes = bytes_of_decoded_file(path, image);
  const pdf::JpegHeader h = pdf::read_jpeg_header(bytes);
  // Passed through only when the header says so, the file is upright (orientation 1), its size
  // equals the decoded image's, and four-component files carry the Adobe marker.
  if (!h.passable || h.orientation != 1 || h.width != image.width() || h.height != image.height() ||
      (h.components == 4 && !h.adobe))
    return false;
  out.width = h.width;
  out.height = h.height;
  out.components = h.components;
  // Four components are marked inverted, matching Qt's reading of Adobe CMYK.
  out.inverted = h.components == 4;
  out.jpeg = std::move(bytes);
  return true;
}

// The rows of image (of a format with bytes_per_pixel bytes a pixel)
// without their padding.
std::string rows(const QImage& image, int bytes_per_pixel) {
  // Row length without the scan-line padding: a 3-pixel RGB888 row is 9 bytes, while QImage pads
  // each line to a multiple of 4 (12).
  const size_t row = static_cast<size_t>(image.width()) * static_cast<size_t>(bytes_per_pixel);
  std::string out(row * static_cast<size_t>(image.height()), '\0');
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(out.data() + row * static_cast<size_t>(y), image.constScanLine(y), row);
  return out;
}

void decoded_pixels(const QImage& image, pdf::ImageSource& out) {
  out.width = image.width();
  out.height = image.height();
  if (image.hasAlphaChannel()) {
    // RGBA8888 is not premultiplied, so colour and alpha split apart directly.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const std::string all = rows(rgba, 4);
    const size_t n = all.size() / 4;
    out.samples.resize(n * 3);
    out.alpha.resize(n);
    bool opaque = true;
    for (size_t i = 0; i < n; ++i) {
      out.samples[3 * i] = all[4 * i];
      out.samples[3 * i + 1] = all[4 * i + 1];
      out.samples[3 * i + 2] = all[4 * i + 2];
      out.alpha[i] = all[4 * i + 3];
      opaque = opaque && static_cast<uint8_t>(all[4 * i + 3]) == 255;
    }
    // When every alpha byte is 255 the plane is dropped, so an opaque image with an alpha channel
    // gets no soft mask.
    if (opaque) out.alpha.clear();
    out.components = 3;
  } else if (image.isGrayscale()) {
    out.samples = rows(image.convertToFormat(QImage::Format_Grayscale8), 1);
    out.components = 1;
  } else {
    out.samples = rows(image.convertToFormat(QImage::Format_RGB888), 3);
    out.components = 3;
  }
}

}  // namespace

pdf::ImageSource pdf_image_source(const DecodedPicture& picture, const std::string& path) {
  pdf::ImageSource out;
  // pass_jpeg fills out only on success, so after a failure the decoded pixels start from an empty
  // source.
  if (picture.lossy && pass_jpeg(picture.image, path, out)) return out;
  decoded_pixels(picture.image, out);
  return out;
}

int PdfPictureTable::number(const DecodedPicture& picture, const std::string& path, pdf::Writer& writer) {
  const QImage& image = picture.image;
  // Every use of an unchanged file shares one QImage, so its cache key finds the number without
  // hashing.
  if (const auto it = by_image_.find(image.cacheKey()); it != by_image_.end()) return it->second;
  const std::string_view bits(reinterpret_cast<const char*>(image.constBits()),
                              static_cast<size_t>(image.sizeInBytes()));
  // A picture decoded anew has a new cache key but the same content key, so it still reuses the
  // earlier image.
  const Content key{image.width(), image.height(), static_cast<int>(image.format()),
                    picture.lossy, std::hash<std::string_view>()(bits)};
  auto it = by_content_.find(key);
  if (it == by_content_.end())
    it = by_content_.emplace(key, writer.add_image(pdf_image_source(picture, path))).first;
  // Remembered under the cache key too, so the next use of this QImage skips the hash.
  by_image_.emplace(image.cacheKey(), it->second);
  return it->second;
}

// Numbers refer to objects of the previous writer and mean nothing in the next document.
void PdfPictureTable::new_document() {
  by_image_.clear();
  by_content_.clear();
}

}  // namespace vurna
