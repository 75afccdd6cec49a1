// The pictures of a PdfPrinterDevice's document: each decoded picture
// becomes one image of the PDF writer, however often and on however many
// pages it is drawn. A picture is known again by its decoded image (every
// use of an unchanged file shares one) or, when it was decoded anew, by its
// pixels. A JPEG file goes into the PDF as it is when the PDF reader would
// show it as Qt's reader did (upright, 8-bit, gray, RGB or Adobe CMYK, and
// still the file that was decoded); other pictures go in as their decoded
// pixels, losslessly, with their transparency as a soft mask.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <map>

#include "output/pdf/pdf_image.h"

namespace vurna {

struct DecodedPicture;
namespace pdf {
class Writer;
}

class PdfPictureTable {
 public:
  // The writer's number of the picture read from path, writing it into the
  // document the first time.
  int number(const DecodedPicture& picture, const std::string& path, pdf::Writer& writer);
  // A new document: no picture is in it yet.
  void new_document();

 private:
  using Content = std::tuple<int, int, int, bool, size_t>;  // size, format, JPEG, hash
  std::unordered_map<qint64, int> by_image_;
  std::map<Content, int> by_content_;
};

// The picture as the PDF writer takes it: the JPEG file's bytes when they
// can be passed through, the decoded pixels otherwise.
pdf::ImageSource pdf_image_source(const DecodedPicture& picture, const std::string& path);

}  // namespace vurna
