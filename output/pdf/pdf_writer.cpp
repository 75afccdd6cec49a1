/*
 * Writes a PDF straight to a Sink while pages are drawn. begin_object records each object's
 * absolute offset, which is offset_ plus the buffered bytes. Objects 1 to 4 are reserved in the
 * constructor, so pages can refer to the resources and the page tree before those are written.
 * end_page and add_image write their objects at once. finish writes the fonts and the shared
 * resources, the page tree, the catalog, the info, and then the cross-reference table and the
 * trailer. Bytes collect in out_ and go to the sink once a block fills.
 */
#include "output/pdf/pdf_writer.h"

#include <cstdio>

#include "output/pdf/pdf_deflate.h"

namespace vurna::pdf {

namespace {

// Objects whose numbers are fixed; the rest are numbered as they come.
constexpr int kCatalog = 1, kPages = 2, kResources = 3, kInfo = 4, kFirstFree = 5;

// The file goes to the sink in blocks of this size.
constexpr size_t kBlock = 64 * 1024;

// UTF-8 text as a PDF text string (UTF-16 with its byte-order mark, in hex).
std::string text_string(const std::string& utf8) {
  // FEFF is the byte-order mark that makes the string UTF-16BE.
  std::string out = "<FEFF";
  char buf[8];
  auto unit = [&](uint32_t u) {
    std::snprintf(buf, sizeof buf, "%04X", u);
    out += buf;
  };
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4. Anything
    // else gives 0, which is invalid.
    const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    uint32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    bool ok = len > 0 && i + len <= utf8.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto n = static_cast<unsigned char>(utf8[i + k]);
      ok = (n >> 6) == 2;
      c = (c << 6) | (n & 0x3F);
    }
    // Malformed sequences, values above U+10FFFF and surrogates become U+FFFD.
    if (!ok || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
    // After a bad sequence only its lead byte is skipped, so the bytes that follow are decoded
    // afresh.
    i += ok ? len : 1;
    // For U+1F600, 0xF600 after subtracting 0x10000 gives the units D83D (0xD800 + 0x3D) and DE00
    // (0xDC00 + 0x200).
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out + ">";
}

std::string ref(int n) { return std::to_string(n) + " 0 R"; }

}  // namespace

Writer::Writer(Sink sink, int level)
    : sink_(std::move(sink)), deflater_(std::make_unique<Deflater>(level)), content_(fonts_) {
  // Slot 0 is the xref free-list head and slots 1 to 4 are the fixed objects, so new_object
  // numbers from 5.
  object_offsets_.assign(kFirstFree, 0);
  out_.reserve(kBlock + 4096);
  write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

Writer::~Writer() = default;

int Writer::add_font(FontSource source) {
  // On failure no Font is kept. Otherwise the index returned is the one write_fonts names /F(index
  // + 1).
  if (!source.usable()) return -1;
  fonts_.push_back(std::make_unique<Font>(std::move(source)));
  return static_cast<int>(fonts_.size()) - 1;
}

Content& Writer::begin_page(double width, double height) {
  // The single content_ is reused: an open page is written out before clear() empties it.
  if (page_open_) end_page();
  page_open_ = true;
  page_width_ = width;
  page_height_ = height;
  content_.clear();
  return content_;
}

void Writer::end_page() {
  if (!page_open_) return;
  page_open_ = false;
  // The content stream gets its number first so the page can refer to it. kPages and kResources
  // are forward references resolved through the xref.
  const int contents = new_object();
  write_stream(contents, content_.bytes());
  const int page = new_object();
  begin_object(page);
  std::string dict = "<< /Type /Page /Parent " + ref(kPages) + " /MediaBox [0 0 ";
  append_number(dict, page_width_);
  dict += ' ';
  append_number(dict, page_height_);
  dict += "] /Resources " + ref(kResources) + " /Contents " + ref(contents) + " >>";
  write(dict);
  end_object();
  pages_.push_back(page);
}

int Writer::new_object() {
  object_offsets_.push_back(0);
  return static_cast<int>(object_offsets_.size()) - 1;
}

void Writer::begin_object(int number) {
  // The offset is absolute: bytes already handed to the sink plus those still buffered.
  object_offsets_[static_cast<size_t>(number)] = offset_ + out_.size();
  write(std::to_string(number) + " 0 obj\n");
}

void Writer::end_object() { write("\nendobj\n"); }

void Writer::write_stream(int number, const std::string& data, const std::string& extra) {
  std::string packed;
  // When compress returns false the data goes out as it is, without /Filter.
  const bool compressed = deflater_->compress(data, packed);
  const std::string& body = compressed ? packed : data;
  begin_object(number);
  write("<< /Length " + std::to_string(body.size()) + (compressed ? " /Filter /FlateDecode" : "") +
        extra + " >>\nstream\n");
  write(body);
  write("\nendstream");
  end_object();
}

void Writer::write_raw_stream(int number, const std::string& data, const std::string& extra) {
  begin_object(number);
  write("<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n");
  write(data);
  write("\nendstream");
  end_object();
}

int Writer::add_image(const ImageSource& image) {
  int mask = 0;
  if (!image.alpha.empty()) {
    // The soft mask is written first so the image's /SMask can name it. It is one-component gray,
    // deflated like samples.
    mask = new_object();
    ImageSource gray;
    gray.width = image.width;
    gray.height = image.height;
    gray.components = 1;
    write_stream(mask, image.alpha, image_dictionary(gray, 0));
  }
  const int object = new_object();
  if (!image.jpeg.empty())
    write_raw_stream(object, image.jpeg, " /Filter /DCTDecode" + image_dictionary(image, mask));
  else
    write_stream(object, image.samples, image_dictionary(image, mask));
  images_.push_back(object);
  return static_cast<int>(images_.size()) - 1;
}

void Writer::write_fonts() {
  std::string resources = "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const Font& f = *fonts_[i];
    if (!f.used()) continue;
    const std::string program = f.subset();
    if (program.empty()) {
      // substr(7) drops the six letters and '+'. Only the first error is kept, the other fonts are
      // still written, and finish returns false.
      if (error_.empty()) error_ = "cannot embed the font " + f.subset_name().substr(7);
      continue;
    }
    // All five numbers are taken before writing, because each object refers to the ones before it:
    // descriptor to file, CID font to descriptor, Type0 to CID font and ToUnicode.
    const int file = new_object(), descriptor = new_object(), cid = new_object(),
              to_unicode = new_object(), type0 = new_object();
    write_stream(file, program, f.file_entries(program.size()));
    // Any CFF font sets /Version /1.6 in the catalog.
    opentype_ = opentype_ || f.cff();
    begin_object(descriptor);
    write(f.descriptor(file));
    end_object();
    begin_object(cid);
    write(f.cid_font(descriptor));
    end_object();
    write_stream(to_unicode, f.to_unicode());
    begin_object(type0);
    write(f.type0(cid, to_unicode));
    end_object();
    resources += " /F" + std::to_string(i + 1) + " " + ref(type0);
  }
  // One resource dictionary serves every page; it is written to object 3 only now, when every font
  // and image is known.
  resources += " >> /XObject <<";
  for (size_t i = 0; i < images_.size(); ++i)
    resources += " /Im" + std::to_string(i + 1) + " " + ref(images_[i]);
  begin_object(kResources);
  write(resources + " >> >>");
  end_object();
}

bool Writer::finish() {
  // A second call only reports the outcome.
  if (finished_) return !failed();
  finished_ = true;
  if (page_open_) end_page();
  if (pages_.empty()) {  // a document has at least one page
    begin_page(595.276, 841.89);
    end_page();
  }
  write_fonts();
  begin_object(kPages);
  std::string kids;
  for (const int p : pages_) kids += ref(p) + ' ';
  write("<< /Type /Pages /Count " + std::to_string(pages_.size()) + " /Kids [" + kids + "] >>");
  end_object();
  begin_object(kCatalog);
  // OpenType font files came with PDF 1.6; the header said 1.4 before any
  // font was known.
  write("<< /Type /Catalog /Pages " + ref(kPages) + (opentype_ ? " /Version /1.6" : "") + " >>");
  end_object();
  begin_object(kInfo);
  write("<< /Title " + text_string(title_) + " /Creator " + text_string(creator_) +
        " /Producer " + text_string(creator_) + " >>");
  end_object();
  const size_t xref = offset_ + out_.size();
  // Entry 0 is the free head with generation 65535. Every entry is 20 bytes: a 10-digit offset, a
  // 5-digit generation, the n or f flag, and their separators.
  std::string table = "xref\n0 " + std::to_string(object_offsets_.size()) + "\n0000000000 65535 f \n";
  char entry[24];
  for (size_t n = 1; n < object_offsets_.size(); ++n) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", object_offsets_[n]);
    table += entry;
  }
  write(table);
  write("trailer\n<< /Size " + std::to_string(object_offsets_.size()) + " /Root " + ref(kCatalog) +
        " /Info " + ref(kInfo) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  // Hands the last, possibly short, block to the sink.
  flush();
  return !failed();
}

void Writer::write(const std::string& s) { write(s.data(), s.size()); }

void Writer::write(const char* data, size_t size) {
  out_.append(data, size);
  if (out_.size() >= kBlock) flush();
}

void Writer::flush() {
  if (out_.empty()) return;
  // After the first failure the sink is not called again, but offset_ still advances, so later
  // offsets stay consistent.
  if (error_.empty() && !sink_(out_.data(), out_.size())) error_ = "the file could not be written";
  offset_ += out_.size();
  out_.clear();
}

}  // namespace vurna::pdf
