// A font as the PDF writer embeds it: the glyphs the pages used, kept by
// glyph id, and at the end a subset of the font holding just those (made
// with HarfBuzz's subsetter, glyph ids unchanged), described as a Type0
// font with Identity-H encoding, the glyph widths, and a ToUnicode map for
// text extraction. A TrueType font goes in as a CIDFontType2 over its
// subset (FontFile2); an OpenType font with CFF outlines as a CIDFontType0
// over its subset as an OpenType file (FontFile3 /OpenType, PDF 1.6), whose
// glyph ids are the CIDs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct hb_font_t;

namespace vurna::pdf {

constexpr uint32_t table_tag(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// The tables of a font that the embedded subset is made from: outlines
// (TrueType's glyf and loca, or CFF), metrics, hinting, names.
inline constexpr uint32_t kFontTables[] = {
    table_tag("head"), table_tag("hhea"), table_tag("maxp"), table_tag("OS/2"),
    table_tag("hmtx"), table_tag("loca"), table_tag("glyf"), table_tag("cvt "),
    table_tag("fpgm"), table_tag("prep"), table_tag("name"), table_tag("post"),
    table_tag("CFF "), table_tag("cmap")};

// The kinds of outlines a font can be embedded with.
enum class Outlines { None, TrueType, Cff };

struct FontSource {
  std::string name;  // the font's PostScript name, without spaces
  std::vector<std::pair<uint32_t, std::string>> tables;  // tag and bytes
  bool italic = false;
  bool fixed_pitch = false;
  // The glyph ids drawn are those of another file of the same font (a
  // Type 1 file, whose OpenType twin this is): each glyph is found again
  // by its character.
  bool by_unicode = false;

  const std::string* table(uint32_t tag) const;
  // The outlines the tables hold, None when they lack what embedding needs.
  Outlines outlines() const;
  // Whether the tables make a font that can be embedded.
  bool usable() const { return outlines() != Outlines::None; }
};

// The tables of kFontTables that an OpenType or TrueType file holds, read
// from its table directory; false when the bytes are no such file.
bool read_font_tables(const std::string& file, FontSource& out);

// One glyph as drawn: its id in the font, the character it stands for, and
// its advance in thousandths of the font size.
struct Glyph {
  uint16_t id = 0;
  char32_t unicode = 0;
  double width = 0;
};

class Font {
 public:
  explicit Font(FontSource source);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Notes the glyph as used; its id in the embedded font.
  uint16_t use(const Glyph& g) {
    const uint16_t id = source_.by_unicode ? found_again(g) : g.id;
    if (id >= used_.size()) used_.resize(id + 1u);
    Used& u = used_[id];
    if (!u.used || (u.unicode == 0 && g.unicode != 0)) u = {true, g.unicode, g.width};
    return id;
  }
  bool used() const;

  // The subset font program; empty when the subsetter failed.
  std::string subset() const;
  // "ABCDEF+Name": six letters that tell this subset from others of the font.
  std::string subset_name() const;
  bool cff() const { return outlines_ == Outlines::Cff; }
  // The font file stream's dictionary entries for a subset of size bytes.
  std::string file_entries(size_t size) const;
  std::string descriptor(int font_file) const;
  std::string cid_font(int descriptor) const;
  std::string type0(int cid_font, int to_unicode) const;
  std::string to_unicode() const;

 private:
  struct Used {
    bool used = false;
    char32_t unicode = 0;
    double width = 0;
  };
  int16_t head_i16(uint32_t table, size_t offset) const;
  // The id of g's character in this font (0 when it has none).
  uint16_t found_again(const Glyph& g);

  FontSource source_;
  Outlines outlines_;
  std::vector<Used> used_;
  std::vector<int32_t> found_;  // by the drawn glyph id; -1: not looked up
  hb_font_t* cmap_ = nullptr;  // the font's characters, for by_unicode
};

}  // namespace vurna::pdf
