#include "output/qt/qt_picture_cache.h"

#include <unistd.h>

#include <algorithm>

#include "output/qt/qt_picture.h"

namespace vurna {

namespace {

// A problem list stops growing here; a report may name thousands of
// broken pictures.
constexpr size_t kMostProblems = 100;

// Decoded pictures kept: a sixteenth of the machine's memory, within
// 64 MB and 1 GB.
size_t shared_budget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), page_size = ::sysconf(_SC_PAGESIZE);
  const double bytes = pages > 0 && page_size > 0 ? double(pages) * double(page_size) / 16 : 0;
  return static_cast<size_t>(std::clamp(bytes, double(64 << 20), double(1 << 30)));
}

size_t bytes_of(const DecodedPicture& p) { return static_cast<size_t>(p.image.sizeInBytes()); }

}  // namespace

PictureCache& PictureCache::shared() {
  static PictureCache cache(shared_budget());
  return cache;
}

const DecodedPicture* PictureCache::find(const std::string& path, const FileStamp& stamp) {
  const auto it = by_path_.find(path);
  if (it == by_path_.end()) return nullptr;
  if (!(it->second->stamp == stamp)) {  // the file has changed: read it again
    drop(it->second);
    return nullptr;
  }
  entries_.splice(entries_.begin(), entries_, it->second);
  return &entries_.front().picture;
}

void PictureCache::drop(std::list<Entry>::iterator it) {
  bytes_ -= bytes_of(it->picture);
  by_path_.erase(it->path);
  entries_.erase(it);
}

void PictureCache::keep(const std::string& path, const FileStamp& stamp,
                        const DecodedPicture& picture) {
  if (const auto old = by_path_.find(path); old != by_path_.end()) drop(old->second);
  const size_t size = bytes_of(picture);
  if (size > budget_) return;
  while (!entries_.empty() && bytes_ + size > budget_) drop(std::prev(entries_.end()));
  entries_.push_front({path, stamp, picture});
  by_path_[path] = entries_.begin();
  bytes_ += size;
}

void PictureLoader::start_drawing() {
  drawing_.clear();
  pixels_ = 0;
  uses_ = use_pixels_ = 0;
  over_ = told_ = false;
}

bool PictureLoader::admit(const Result& r) {
  if (over_) return false;
  const int64_t pixels =
      r.picture ? int64_t{r.picture->image.width()} * r.picture->image.height() : 0;
  if (uses_ + 1 <= kPageUses && use_pixels_ + pixels <= kPageUsePixels) {
    ++uses_;
    use_pixels_ += pixels;
    return true;
  }
  over_ = true;
  return false;
}

void PictureLoader::note(const std::string& problem) {
  if (problems_.size() >= kMostProblems || !noted_.insert(problem).second) return;
  problems_.push_back(problem);
}

PictureLoader::Result PictureLoader::read(const std::string& path) {
  // The frame's size uses one pixel per twip-per-pixel unit; it is scaled
  // by the caller's twips per pixel.
  PictureLoad load = read_qt_picture(path, 1, kPagePixels - pixels_);
  Result r;
  r.missing = load.missing;
  if (load.picture) {
    r.picture = *load.picture->decoded();
    pixels_ += int64_t{r.picture->image.width()} * r.picture->image.height();
    return r;
  }
  r.error = "Can not draw picture '" + path + "': " + load.error;
  // At its own size when the file told it, else one inch square (at 96 dpi).
  r.width_px = load.size.isValid() ? load.size.width() : 96;
  r.height_px = load.size.isValid() ? load.size.height() : 96;
  note(r.missing ? "picture '" + path + "' is no longer there: it is left out" : r.error);
  return r;
}

std::unique_ptr<Picture> PictureLoader::load(const std::string& path, double twips_per_pixel) {
  auto it = drawing_.find(path);
  if (it == drawing_.end()) it = drawing_.emplace(path, read(path)).first;
  const Result& r = it->second;
  if (!admit(r)) {
    // The first use left out says so where it goes; the others draw nothing.
    if (told_) return nullptr;
    told_ = true;
    const std::string why = "more than " + std::to_string(kPageUses) + " pictures or " +
                            std::to_string(kPageUsePixels >> 20) +
                            " million pixels of pictures on one page: the rest of the page's "
                            "pictures are left out";
    note(why);
    return std::make_unique<QtPicture>(QtPicture::Frame{why}, 96 * twips_per_pixel, 96 * twips_per_pixel);
  }
  if (r.picture)
    return std::make_unique<QtPicture>(*r.picture, twips_per_pixel);
  if (r.missing) return nullptr;
  return std::make_unique<QtPicture>(QtPicture::Frame{r.error}, r.width_px * twips_per_pixel,
                                     r.height_px * twips_per_pixel);
}

}  // namespace vurna
