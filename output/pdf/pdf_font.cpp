/*
 * Reads a font file's tables and turns a Font's recorded glyph use into the PDF objects of an
 * embedded Type0 font. These are a HarfBuzz subset keeping the used glyph ids, a descriptor, a CID
 * font with widths, the Type0 dictionary and a ToUnicode map. Callers pass in the object numbers
 * these dictionaries refer to. Glyph ids serve directly as CIDs. A by_unicode source also gets a
 * HarfBuzz font for looking glyphs up by code point.
 */
#include "output/pdf/pdf_font.h"

#include <hb-subset.h>
#include <hb.h>

#include <cstdio>

#include "output/pdf/pdf_bytes.h"
#include "output/pdf/pdf_content.h"

namespace vurna::pdf {

namespace {

// A HarfBuzz face over the tables of a source.
hb_face_t* face_of(const FontSource& s) {
  // Blobs point into the source's bytes without copying, and the builder holds its own reference.
  // Each local blob is therefore released at once, while the source must outlive the face.
  hb_face_t* face = hb_face_builder_create();
  for (const auto& [tag, bytes] : s.tables) {
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_builder_add_table(face, tag, blob);
    hb_blob_destroy(blob);
  }
  return face;
}

void append_hex4(std::string& out, uint32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFFu);
  out += buf;
}

// v as UTF-16 in hex, for the ToUnicode map.
void append_utf16(std::string& out, char32_t c) {
  // Code points above the BMP become a surrogate pair: U+1F600 gives v = 0xF600, written D83D
  // DE00. Values past U+10FFFF become FFFD.
  if (c >= 0x10000 && c <= 0x10FFFF) {
    const uint32_t v = c - 0x10000;
    append_hex4(out, 0xD800 + (v >> 10));
    append_hex4(out, 0xDC00 + (v & 0x3FF));
  } else {
    append_hex4(out, c > 0x10FFFF ? 0xFFFD : c);
  }
}

// A PDF name: bytes outside the regular characters as #xx.
std::string pdf_name(const std::string& s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    // Printable ASCII passes through except the PDF delimiters and #, so a space becomes #20. An
    // empty name is replaced by Font.
    if (c > 0x20 && c < 0x7F && std::string_view("()<>[]{}/%#").find(ch) == std::string_view::npos) {
      out += ch;
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "#%02X", c);
      out += buf;
    }
  }
  return out.empty() ? "Font" : out;
}

}  // namespace

const std::string* FontSource::table(uint32_t tag) const {
  for (const auto& [t, bytes] : tables)
    if (t == tag && !bytes.empty()) return &bytes;
  return nullptr;
}

Outlines FontSource::outlines() const {
  for (const uint32_t t : {table_tag("head"), table_tag("hhea"), table_tag("maxp"), table_tag("hmtx")})
    if (table(t) == nullptr) return Outlines::None;
  const std::string* head = table(table_tag("head"));
  // Offset 18 of head is unitsPerEm; zero would make the descriptor's scaling divide by zero, so
  // such a font counts as having no outlines.
  if (head->size() < 54 || be16(*head, 18) == 0) return Outlines::None;
  if (table(table_tag("loca")) != nullptr && table(table_tag("glyf")) != nullptr) return Outlines::TrueType;
  return table(table_tag("CFF ")) != nullptr ? Outlines::Cff : Outlines::None;
}

bool read_font_tables(const std::string& file, FontSource& out) {
  const auto be32 = [&](size_t at) { return (uint32_t{be16(file, at)} << 16) | be16(file, at + 2); };
  const uint32_t version = be32(0);
  // Reading the version before the size check works because be16 yields 0 past the end. The
  // version must be 0x00010000, OTTO or true.
  if (file.size() < 12 || (version != 0x00010000u && version != table_tag("OTTO") && version != table_tag("true")))
    return false;
  const size_t count = be16(file, 4);
  // Entries are 16 bytes after a 12-byte header, so entry 2 sits at 44. An entry past the file end
  // stops the loop, but a table running past the end fails the whole read.
  for (size_t i = 0; i < count && 12 + 16 * i + 16 <= file.size(); ++i) {
    const size_t at = 12 + 16 * i;
    const uint32_t tag = be32(at), offset = be32(at + 8), length = be32(at + 12);
    if (offset > file.size() || length > file.size() - offset) return false;
    for (const uint32_t wanted : kFontTables)
      if (tag == wanted) out.tables.emplace_back(tag, file.substr(offset, length));
  }
  return true;
}

Font::Font(FontSource source) : source_(std::move(source)), outlines_(source_.outlines()) {
  // The cmap font is made only for by_unicode sources. The face can be released because the font
  // holds its own reference.
  if (source_.by_unicode) {
    hb_face_t* face = face_of(source_);
    cmap_ = hb_font_create(face);
    hb_face_destroy(face);
  }
}

Font::~Font() {
  if (cmap_ != nullptr) hb_font_destroy(cmap_);
}

uint16_t Font::found_again(const Glyph& g) {
  // found_ caches results by g.id, with -1 meaning not yet looked up. A zero code point, one
  // without a glyph, or a glyph above 0xFFFF maps to glyph 0.
  if (g.id >= found_.size()) found_.resize(g.id + 1u, -1);
  int32_t& id = found_[g.id];
  if (id < 0) {
    hb_codepoint_t glyph = 0;
    id = g.unicode != 0 && hb_font_get_nominal_glyph(cmap_, g.unicode, &glyph) && glyph <= 0xFFFF
             ? static_cast<int32_t>(glyph)
             : 0;
  }
  return static_cast<uint16_t>(id);
}

bool Font::used() const {
  for (const Used& u : used_)
    if (u.used) return true;
  return false;
}

int16_t Font::head_i16(uint32_t table, size_t offset) const {
  const std::string* t = source_.table(table);
  return t ? static_cast<int16_t>(be16(*t, offset)) : 0;
}

std::string Font::subset() const {
  hb_face_t* face = face_of(source_);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  std::string result;
  if (input != nullptr) {
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    hb_set_add(glyphs, 0);  // .notdef stays
    for (size_t id = 0; id < used_.size(); ++id)
      if (used_[id].used) hb_set_add(glyphs, static_cast<hb_codepoint_t>(id));
    // RETAIN_GIDS keeps each glyph at its old id, which the /W widths and ToUnicode map also use,
    // leaving unused ids empty.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t* sub = hb_subset_or_fail(face, input);
    if (sub != nullptr) {
      hb_blob_t* blob = hb_face_reference_blob(sub);
      unsigned size = 0;
      const char* data = hb_blob_get_data(blob, &size);
      if (data != nullptr) result.assign(data, size);
      hb_blob_destroy(blob);
      hb_face_destroy(sub);
    }
    hb_subset_input_destroy(input);
  }
  hb_face_destroy(face);
  return result;
}

std::string Font::subset_name() const {
  // FNV-1a over the name and the glyphs used, spelt as six capitals.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  for (const char c : source_.name) mix(static_cast<unsigned char>(c));
  for (size_t id = 0; id < used_.size(); ++id)
    if (used_[id].used) mix(id);
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag + "+" + pdf_name(source_.name);
}

std::string Font::descriptor(int font_file) const {
  const uint32_t head = table_tag("head"), hhea = table_tag("hhea");
  // Font units become thousandths of an em: with unitsPerEm 2048, an ascent of 1638 gives 799.805.
  const double em = be16(*source_.table(head), 18);
  auto units = [&](double v) {
    std::string s;
    append_number(s, v * 1000 / em);
    return s;
  };
  double italic_angle = 0;
  if (const std::string* post = source_.table(table_tag("post")); post && post->size() >= 8)
    italic_angle = static_cast<int16_t>(be16(*post, 4)) + be16(*post, 6) / 65536.0;
  const double ascent = head_i16(hhea, 4), descent = head_i16(hhea, 6);
  double cap_height = ascent;
  // OS/2 holds sCapHeight at offset 88 from version 2 on; older or short tables leave the ascent
  // in its place.
  if (const std::string* os2 = source_.table(table_tag("OS/2")); os2 && be16(*os2, 0) >= 2 && os2->size() >= 90)
    cap_height = static_cast<int16_t>(be16(*os2, 88));
  const int flags = 4 | (source_.fixed_pitch ? 1 : 0) | (source_.italic ? 64 : 0);
  std::string italic;
  append_number(italic, italic_angle);
  return "<< /Type /FontDescriptor /FontName /" + subset_name() + " /Flags " + std::to_string(flags) +
         " /FontBBox [" + units(head_i16(head, 36)) + " " + units(head_i16(head, 38)) + " " +
         units(head_i16(head, 40)) + " " + units(head_i16(head, 42)) + "] /ItalicAngle " + italic +
         " /Ascent " + units(ascent) + " /Descent " + units(descent) + " /CapHeight " +
         units(cap_height) + " /StemV 80 " + (cff() ? "/FontFile3 " : "/FontFile2 ") +
         std::to_string(font_file) + " 0 R >>";
}

std::string Font::file_entries(size_t size) const {
  // A TrueType font file needs /Length1, its length before compression; a CFF one is embedded
  // whole as an OpenType file.
  return cff() ? " /Subtype /OpenType" : " /Length1 " + std::to_string(size);
}

std::string Font::cid_font(int descriptor) const {
  // Widths in runs of consecutive glyph ids: first [w w w ...].
  std::string w;
  // Used ids in a row share one entry: ids 3, 4 and 7 give 3 [w3 w4] and 7 [w7].
  for (size_t id = 0; id < used_.size();) {
    if (!used_[id].used) {
      ++id;
      continue;
    }
    w += std::to_string(id) + " [";
    for (; id < used_.size() && used_[id].used; ++id) {
      append_number(w, used_[id].width);
      w += ' ';
    }
    // The trailing space after the last width becomes the closing bracket.
    w.back() = ']';
    w += '\n';
  }
  // CFF outlines are chosen by CID, which the subset keeps equal to the
  // glyph id; TrueType's through the map.
  return std::string("<< /Type /Font /Subtype /") + (cff() ? "CIDFontType0" : "CIDFontType2") +
         " /BaseFont /" + subset_name() +
         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
         " /FontDescriptor " + std::to_string(descriptor) + " 0 R" +
         (cff() ? "" : " /CIDToGIDMap /Identity") + " /W [\n" + w + "] >>";
}

std::string Font::type0(int cid_font, int to_unicode) const {
  return "<< /Type /Font /Subtype /Type0 /BaseFont /" + subset_name() +
         " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cid_font) +
         " 0 R] /ToUnicode " + std::to_string(to_unicode) + " 0 R >>";
}

std::string Font::to_unicode() const {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<size_t> ids;
  // Only used glyphs with a known code point are mapped, each to one character.
  for (size_t id = 0; id < used_.size(); ++id)
    if (used_[id].used && used_[id].unicode != 0) ids.push_back(id);
  // At most 100 entries a section.
  for (size_t from = 0; from < ids.size(); from += 100) {
    // For example, 230 mapped ids give sections of 100, 100 and 30.
    const size_t n = std::min<size_t>(100, ids.size() - from);
    map += std::to_string(n) + " beginbfchar\n";
    for (size_t k = from; k < from + n; ++k) {
      map += '<';
      append_hex4(map, static_cast<uint32_t>(ids[k]));
      map += "> <";
      append_utf16(map, used_[ids[k]].unicode);
      map += ">\n";
    }
    map += "endbfchar\n";
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

}  // namespace vurna::pdf
