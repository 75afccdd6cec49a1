// Pictures as the PDF writer embeds them: image XObjects, each written once
// however often the pages draw it. A JPEG file goes in as it is (the PDF
// reader decodes it); any other picture as 8-bit samples compressed with
// the writer's deflate, its transparency as a soft mask.
#pragma once

#include <cstdint>
#include <string>

namespace vurna::pdf {

struct ImageSource {
  int width = 0, height = 0;
  int components = 3;  // 1 gray, 3 RGB, 4 CMYK
  // A JPEG file's bytes, passed through (DCTDecode); empty for samples.
  std::string jpeg;
  // A CMYK JPEG written by Adobe's software stores its inks inverted.
  bool inverted = false;
  // Otherwise the samples, components bytes a pixel, rows from the top.
  std::string samples;
  // The opacity of each pixel, a byte each; empty for an opaque picture.
  std::string alpha;
};

// What a JPEG file's header says: its size, components and whether the
// PDF reader can take the file as it is.
struct JpegHeader {
  int width = 0, height = 0;
  int components = 0;
  bool adobe = false;    // an Adobe APP14 marker (inverted CMYK)
  int orientation = 1;   // EXIF orientation, 1 when upright or untold
  // Baseline or progressive Huffman coding, 8 bits a sample, 1, 3 or 4
  // components: what PDF readers decode.
  bool passable = false;
};
JpegHeader read_jpeg_header(const std::string& bytes);

// The image dictionary's entries (without /Length and /Filter) and the
// stream data for an image; alpha_object names its soft mask (0: none).
std::string image_dictionary(const ImageSource& image, int alpha_object);

}  // namespace vurna::pdf
