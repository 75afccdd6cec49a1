/*
 * Reads a JPEG file's header and builds the entries of an image XObject's dictionary.
 * read_jpeg_header walks the marker segments from SOI to the start of scan. Along the way it
 * collects the first frame's size and component count, whether an Adobe APP14 segment is present,
 * and the EXIF orientation; exif_orientation reads that orientation from the APP1 segment. It then
 * decides whether the file can go into the PDF unchanged. image_dictionary chooses the colour
 * space from the component count; Writer::add_image uses it both for pictures and for their soft
 * masks.
 */
#include "output/pdf/pdf_image.h"

#include "output/pdf/pdf_bytes.h"

namespace vurna::pdf {

namespace {

// Reads the byte as 0..255, whatever the signedness of char.
unsigned byte_at(const std::string& s, size_t at) { return static_cast<uint8_t>(s[at]); }

// The orientation an EXIF block (from its "Exif\0\0" on) gives; 1 when it
// gives none.
int exif_orientation(const std::string& s, size_t at, size_t end) {
  // 14 bytes are the six of "Exif\0\0" plus the TIFF header's eight: byte order, magic and the
  // first IFD's offset.
  if (end - at < 14 || s.compare(at, 6, std::string("Exif\0\0", 6)) != 0) return 1;
  const size_t tiff = at + 6;
  // "II" means little-endian; anything else is read big-endian through be16.
  const bool little = s[tiff] == 'I';
  auto u16 = [&](size_t p) {
    return little ? byte_at(s, p) | (byte_at(s, p + 1) << 8) : be16(s, p);
  };
  // Little-endian bytes 08 00 00 00 give 0x0008 | (0x0000 << 16) = 8.
  auto u32 = [&](size_t p) { return little ? u16(p) | (u16(p + 2) << 16) : (u16(p) << 16) | u16(p + 2); };
  // IFD offsets count from the TIFF header, not from the file's start.
  const size_t ifd = tiff + u32(tiff + 4);
  if (ifd + 2 > end) return 1;
  const unsigned entries = u16(ifd);
  for (unsigned i = 0; i < entries; ++i) {
    // Each IFD entry is 12 bytes: tag, type, count and value. A SHORT value sits in the value
    // field's first two bytes, at e + 8.
    const size_t e = ifd + 2 + 12 * size_t{i};
    if (e + 12 > end) break;
    if (u16(e) == 0x0112) return static_cast<int>(u16(e + 8));
  }
  return 1;
}

}  // namespace

JpegHeader read_jpeg_header(const std::string& s) {
  JpegHeader h;
  // A file that does not start with SOI (FF D8) gets the defaults, so it is not passable.
  if (s.size() < 4 || byte_at(s, 0) != 0xFF || byte_at(s, 1) != 0xD8) return h;
  bool frame = false;
  size_t at = 2;
  while (at + 4 <= s.size()) {
    if (byte_at(s, at) != 0xFF) return h;  // not a marker where one belongs
    const unsigned marker = byte_at(s, at + 1);
    // Skips one fill byte, so the next pass finds FF at the following position.
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // TEM and RST0..RST7 are bare markers with no length field.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker. A length of 16 at offset 2 gives
    // body 6 and end 20.
    const size_t length = be16(s, at + 2), body = at + 4, end = at + 2 + length;
    if (length < 2 || end > s.size()) return h;
    // Entropy-coded data follows SOS, so nothing after it is walked.
    if (marker == 0xDA) break;  // the scan begins: the header is over
    if (marker == 0xE1) {
      h.orientation = exif_orientation(s, body, end);
    } else if (marker == 0xEE) {
      h.adobe = end - body >= 5 && s.compare(body, 5, "Adobe") == 0;
    } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
               marker != 0xCC && !frame && end - body >= 6) {
      // SOF markers are C0..CF except C4, C8 and CC. Only the first one counts. Its body holds
      // precision, height, width and components.
      frame = true;
      h.height = static_cast<int>(be16(s, body + 1));
      h.width = static_cast<int>(be16(s, body + 3));
      h.components = static_cast<int>(byte_at(s, body + 5));
      // C0, C1 and C2 are the Huffman baseline, extended and progressive frames; every other frame
      // kind leaves passable false.
      const bool huffman = marker == 0xC0 || marker == 0xC1 || marker == 0xC2;
      h.passable = huffman && byte_at(s, body) == 8 &&
                   (h.components == 1 || h.components == 3 || h.components == 4);
    }
    at = end;
  }
  // Even a good frame marker cannot make the file passable without a nonzero size.
  h.passable = h.passable && frame && h.width > 0 && h.height > 0;
  return h;
}

std::string image_dictionary(const ImageSource& image, int alpha_object) {
  // Any component count other than 1 or 4 is written as RGB.
  const char* space = image.components == 1   ? "/DeviceGray"
                      : image.components == 4 ? "/DeviceCMYK"
                                              : "/DeviceRGB";
  std::string d = " /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) +
                  " /Height " + std::to_string(image.height) + " /ColorSpace " + space +
                  " /BitsPerComponent 8";
  // Four "1 0" pairs invert each of four components, as for inverted CMYK inks.
  if (image.inverted) d += " /Decode [1 0 1 0 1 0 1 0]";
  if (alpha_object > 0) d += " /SMask " + std::to_string(alpha_object) + " 0 R";
  return d;
}

}  // namespace vurna::pdf
