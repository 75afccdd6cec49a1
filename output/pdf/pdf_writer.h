// VURNA's own PDF writer, without any toolkit: a document written page by
// page as it is drawn. Every page's content stream and page object go out
// as soon as the page ends, compressed; the fonts (subsets of the glyphs
// the pages used), the page tree, the catalog, the cross-reference table
// and the trailer follow at the end. Only the byte offsets of the objects
// are kept meanwhile, and the glyphs each font has used.
//
// Coordinates are PDF points with (0, 0) at the page's bottom-left corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/pdf/pdf_content.h"
#include "output/pdf/pdf_font.h"
#include "output/pdf/pdf_image.h"

namespace vurna::pdf {

// Where the file's bytes go, in order; false when they could not be written.
using Sink = std::function<bool(const char* data, size_t size)>;

class Deflater;

class Writer {
 public:
  // level: the compression level of the streams (libdeflate's, 0 .. 12).
  explicit Writer(Sink sink, int level = kDefaultLevel);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Measured on 1,000 pages of 60 text lines (15 MB of content): level 1
  // packs them into 2.0 MB in 49 ms, level 2 into 1.8 MB in 75 ms, level 6
  // into 1.6 MB in 139 ms. The writer is bound by time rather than by the
  // disk, which takes the half megabyte more in a fraction of that.
  static constexpr int kDefaultLevel = 1;

  void set_title(std::string title) { title_ = std::move(title); }
  void set_creator(std::string creator) { creator_ = std::move(creator); }

  // A font for the pages' text (TrueType or CFF outlines); its number for
  // Content::text. -1 when the font lacks what embedding needs (see
  // FontSource::usable).
  int add_font(FontSource source);

  // Writes a picture into the file at once; its number for Content::image,
  // which draws it as often as wanted.
  int add_image(const ImageSource& image);

  // Opens a page of the given size in points; its content is drawn into
  // the Content returned, until end_page.
  Content& begin_page(double width, double height);
  void end_page();
  int page_count() const { return static_cast<int>(pages_.size()); }

  // Ends an open page, writes the fonts and the file's end. False when any
  // byte could not be written or a font could not be embedded; error() says
  // why.
  bool finish();
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  int new_object();
  void begin_object(int number);
  void end_object();
  void write_stream(int number, const std::string& data, const std::string& extra = {});
  // A stream already in its filter's form (a JPEG file), written as it is.
  void write_raw_stream(int number, const std::string& data, const std::string& extra);
  void write_fonts();
  void write(const std::string& s);
  void write(const char* data, size_t size);
  void flush();

  Sink sink_;
  std::unique_ptr<Deflater> deflater_;
  std::string out_;
  size_t offset_ = 0;           // bytes handed to the sink so far
  std::vector<size_t> object_offsets_;  // by object number, from 1
  std::vector<int> pages_;      // page object numbers
  std::vector<std::unique_ptr<Font>> fonts_;
  std::vector<int> images_;  // image object numbers
  Content content_;
  bool page_open_ = false;
  double page_width_ = 0, page_height_ = 0;
  bool finished_ = false;
  bool opentype_ = false;  // an OpenType font file was embedded
  std::string title_, creator_;
  std::string error_;
};

}  // namespace vurna::pdf
