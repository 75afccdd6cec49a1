// A TrueType font as the PDF writer embeds it: the glyphs the pages used,
// kept by glyph id, and at the end a subset of the font holding just those
// (made with HarfBuzz's subsetter, glyph ids unchanged), described as a
// Type0 font with Identity-H encoding over a CIDFontType2, the glyph
// widths, and a ToUnicode map for text extraction.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vurna::pdf {

constexpr uint32_t table_tag(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// The tables of a font that the embedded subset is made from: outlines,
// metrics, hinting, names.
inline constexpr uint32_t kFontTables[] = {
    table_tag("head"), table_tag("hhea"), table_tag("maxp"), table_tag("OS/2"),
    table_tag("hmtx"), table_tag("loca"), table_tag("glyf"), table_tag("cvt "),
    table_tag("fpgm"), table_tag("prep"), table_tag("name"), table_tag("post")};

struct FontSource {
  std::string name;  // the font's PostScript name, without spaces
  std::vector<std::pair<uint32_t, std::string>> tables;  // tag and bytes
  bool italic = false;
  bool fixed_pitch = false;

  const std::string* table(uint32_t tag) const;
  // Whether the tables make a TrueType font that can be embedded.
  bool usable() const;
};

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

  void use(const Glyph& g) {
    if (g.id >= used_.size()) used_.resize(g.id + 1u);
    Used& u = used_[g.id];
    if (!u.used || (u.unicode == 0 && g.unicode != 0)) u = {true, g.unicode, g.width};
  }
  bool used() const;

  // The subset font program; empty when the subsetter failed.
  std::string subset() const;
  // "ABCDEF+Name": six letters that tell this subset from others of the font.
  std::string subset_name() const;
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

  FontSource source_;
  std::vector<Used> used_;
};

}  // namespace vurna::pdf
