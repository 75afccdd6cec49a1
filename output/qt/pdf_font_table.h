// The fonts of a PdfPrinterDevice: one QtFontState for each font (name and
// styles) a report uses, kept side by side so that switching between them
// costs a look-up, each with its characters' glyphs and advances as the
// PDF writer takes them, and its number in the document's PDF fonts.
//
// A character is plain when the text engine draws it as the font's own
// glyph for it, one for one, in logical order, whatever stands beside it:
// Latin, Greek, Cyrillic and the common punctuation (the euro sign, dashes,
// curly quotes, the bullet, the ellipsis, the trade mark) in a font that
// has them. A line of plain characters and tabs is laid out from a table
// kept per character; any other line is shaped by the text engine (see
// pdf_text.h), which also picks the fonts that stand in for a missing
// character, as on the sheet.
#pragma once

#include <QRawFont>
#include <QString>
#include <QStringView>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "output/pdf/pdf_content.h"
#include "output/pdf/pdf_font.h"
#include "output/qt/qt_font_state.h"

namespace vurna {

namespace pdf {
class Writer;
}

// The tables and names the writer embeds of a font file.
pdf::FontSource font_source(const QRawFont& raw, bool fixed_pitch);

class PdfFont {
 public:
  PdfFont(std::string_view name, bool bold, bool italic, bool underline);

  QtFontState& state() { return state_; }
  // The glyphs of text in order, with advances in thousandths of the font
  // size, exactly those the text engine gives the sheet; false when a
  // character is not plain (a tab is not).
  bool glyphs(QStringView text, std::vector<pdf::Glyph>& out);
  // Whether every character of text is plain or a tab.
  bool plain(QStringView text);
  // Whether the font file can be embedded (TrueType or CFF outlines).
  bool embeddable();
  // The tables and names the writer embeds.
  pdf::FontSource source();
  // The styles asked for that the font file lacks, made as the font engine
  // makes them on the sheet: a slant, and emboldening.
  const pdf::TextLook& look();
  // The PDF font number in the document under way (-1: none yet).
  int number = -1;

 private:
  struct Char {
    enum State : uint8_t { Unknown, Simple, Engine };
    State state = Unknown;
    pdf::Glyph glyph;
  };
  using Block = std::array<Char, 256>;
  const Char& glyph(char16_t c);
  void look_up(char16_t c, Char& ch);
  bool engine_agrees(const QString& one, const QList<quint32>& ids);

  QtFontState state_;
  std::array<std::unique_ptr<Block>, 256> blocks_;  // by the high byte, made when first met
  int embeddable_ = -1;
  std::optional<pdf::TextLook> look_;
};

class PdfFontTable {
 public:
  void set_name(std::string_view name);
  void set_size(double points) { points_ = points; }
  void set_bold(bool on);
  void set_italic(bool on);
  void set_underline(bool on);

  // The font in force, at the size in force.
  PdfFont& current();
  // The font of that name and styles, leaving the font in force as it is.
  PdfFont& font(std::string_view name, bool bold, bool italic, bool underline);
  // The font's number in the writer's document, adding it there first.
  int pdf_number(PdfFont& font, pdf::Writer& writer);
  // The same for a font the text engine chose (one standing in for a
  // character the font in force lacks); -1 when it cannot be embedded.
  int pdf_number(const QRawFont& raw, pdf::Writer& writer);
  // A new document: no font has a number in it yet.
  void new_document();

 private:
  using Key = std::tuple<std::string, bool, bool, bool>;
  Key key_{"Arial", false, false, false};
  double points_ = 10;
  PdfFont* current_ = nullptr;
  std::map<Key, std::unique_ptr<PdfFont>> fonts_;
  // Font files already in the document (family, style), by PDF number.
  std::map<std::pair<QString, QString>, int> files_;
};

}  // namespace vurna
