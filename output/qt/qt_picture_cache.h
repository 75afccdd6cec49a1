// Pictures decoded once and used again.
//
// PictureCache keeps decoded pictures across drawings, up to a number of
// bytes, and hands one back only while its file is unchanged (the same
// file, size and modification time), so a picture changed on disk is shown
// changed at its next drawing. PictureLoader serves one drawing target: a
// drawing (a sheet, a printed page) reads each picture file at most once and
// decodes at most kPagePixels of pictures in all; a picture beyond that is
// drawn as a frame that says why. Uses of pictures beyond kPageUses or
// kPageUsePixels on a page are left out; the first of them is drawn as a
// frame that says so. Every use of a picture in a drawing
// shares one image, which a PDF therefore embeds once.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "output/drawing_surface.h"

namespace vurna {

// A picture file as it was when it was read.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

struct DecodedPicture {
  QImage image;
  bool lossy = false;  // a JPEG source
};

class PictureCache {
 public:
  explicit PictureCache(size_t budget_bytes) : budget_(budget_bytes) {}
  // The cache that every drawing target shares.
  static PictureCache& shared();

  // The picture read from path, when the file still has the stamp.
  const DecodedPicture* find(const std::string& path, const FileStamp& stamp);
  // Keeps a picture read from path; one larger than the budget is not kept.
  void keep(const std::string& path, const FileStamp& stamp, const DecodedPicture& picture);
  size_t bytes() const { return bytes_; }

 private:
  struct Entry {
    std::string path;
    FileStamp stamp;
    DecodedPicture picture;
  };
  void drop(std::list<Entry>::iterator it);

  size_t budget_;
  size_t bytes_ = 0;
  std::list<Entry> entries_;  // the most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_path_;
};

// The most pixels of pictures one page decodes.
inline constexpr int64_t kPagePixels = int64_t{200} << 20;
// The most uses of pictures one page draws, and the most pixels they cover
// together (at their natural size): drawing goes on at the speed of a
// drawing even when a report places one picture millions of times.
inline constexpr int64_t kPageUses = 50000;
inline constexpr int64_t kPageUsePixels = int64_t{1} << 30;

class PictureLoader {
 public:
  // A new drawing begins: files are read again, the page's pixels start at 0.
  void start_drawing();
  // The picture at path with its natural size (pixels times
  // twips_per_pixel); a frame with the reason when the file is there but
  // cannot be drawn; nullptr when there is no such file.
  std::unique_ptr<Picture> load(const std::string& path, double twips_per_pixel);
  // What could not be drawn, one line per picture and reason.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  struct Result {
    std::optional<DecodedPicture> picture;
    bool missing = false;
    std::string error;
    double width_px = 0, height_px = 0;  // for a frame
  };
  Result read(const std::string& path);
  void note(const std::string& problem);
  // False when this use of r is one too many for the page.
  bool admit(const Result& r);

  bool over_ = false;  // a use was left out in this drawing
  bool told_ = false;  // and a frame has said so
  int64_t uses_ = 0, use_pixels_ = 0;

  std::unordered_map<std::string, Result> drawing_;  // this drawing's files
  int64_t pixels_ = 0;                               // decoded in this drawing
  std::vector<std::string> problems_;
  std::set<std::string> noted_;
};

}  // namespace vurna
