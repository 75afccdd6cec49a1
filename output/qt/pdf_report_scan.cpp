#include "output/qt/pdf_report_scan.h"

#include <QGlyphRun>
#include <QRawFont>
#include <algorithm>
#include <map>
#include <unordered_set>

#include "output/qt/pdf_font_table.h"
#include "output/qt/pdf_text.h"
#include "output/qt/qt_text_line.h"
#include "output/qt/qt_picture.h"
#include "report/report.h"

namespace vurna {

namespace {

// Items checked between two questions to go_on: a few milliseconds' work.
constexpr int32_t kAskEvery = 8192;

// The text an item draws, or nullptr for one that draws none.
const std::string_view* drawn_text(const ReportItem& item) {
  static constexpr std::string_view kPageText = " ";  // a new page prints a blank line
  switch (item.kind) {
    case ItemKind::Print:
    case ItemKind::PrintAt:
    case ItemKind::PrintTo: return &item.arg1;
    case ItemKind::Page: return &kPageText;
    case ItemKind::GotoXY: case ItemKind::Skip: case ItemKind::Line: case ItemKind::LineWidth:
    case ItemKind::Box: case ItemKind::Picture: case ItemKind::Font: case ItemKind::Size:
    case ItemKind::Bold: case ItemKind::Italic: case ItemKind::Underline:
      return nullptr;
  }
  return nullptr;  // not a kind of the table
}

// The characters of lines already shaped in a font, whose stand-in fonts
// could all be embedded.
using StandIns = std::unordered_set<char16_t>;

// Why a font the text engine picks for characters of text (one standing
// in for characters the font lacks) cannot be embedded; empty when all can.
std::string stand_in_refusal(PdfFont& font, const QString& text, StandIns& known) {
  if (std::all_of(text.begin(), text.end(), [&](QChar c) { return known.count(c.unicode()) > 0; }))
    return {};
  std::string refusal;
  QtFontState& state = font.state();
  QtTextLine::Sink sink;
  sink.glyphs = [](const QGlyphRun&) {};
  sink.text = [&](QPointF, const QFont& qfont, const QString& piece) {
    const ShapedText shaped(qfont, piece);
    for (const QGlyphRun& run : shaped.runs()) {
      const QRawFont raw = run.rawFont();
      if (refusal.empty() && !font_source(raw, false).usable())
        refusal = "uses the font '" + raw.familyName().toStdString() + "' for characters '" +
                  state.font().family().toStdString() + "' lacks, which has no TrueType outlines";
    }
  };
  QtTextLine(state, text).draw(0, -1e300, 1e300, sink, true);
  if (refusal.empty())
    for (const QChar c : text) known.insert(c.unicode());
  return refusal;
}

}  // namespace

std::string pdf_writer_refusal(const Report& report, const std::function<bool()>& go_on) {
  PdfFontTable fonts;
  PictureLoader pictures;  // read as the printer reads them, page by page
  int32_t page = 0;
  std::map<PdfFont*, StandIns> stand_ins;
  const int32_t count = report.item_count();
  for (int32_t i = 1; i <= count; ++i) {
    if (go_on && i % kAskEvery == 0 && !go_on()) return "the check was stopped at item " + std::to_string(i);
    const ReportItem item = report.item(i);
    // Spelled out only for a refusal: this runs for every item.
    const auto where = [&] { return "item " + std::to_string(i) + " (" + std::string(item.kind_text()) + ")"; };
    const std::string_view* text = drawn_text(item);
    if (text == nullptr || text->empty()) continue;
    fonts.set_name(item.font_name);
    fonts.set_size(item.font_size);
    fonts.set_bold(item.bold);
    fonts.set_italic(item.italic);
    fonts.set_underline(item.underline);
    PdfFont& font = fonts.current();
    // Fonts of TrueType or CFF outlines are the writer's; a font file of
    // neither (a Type 1 file) is not.
    if (!font.embeddable())
      return where() + " uses the font '" + std::string(item.font_name) +
             "', which has neither TrueType nor CFF outlines";
    const QString qtext = QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
    if (!font.plain(qtext)) {
      const std::string lacking = stand_in_refusal(font, qtext, stand_ins[&font]);
      if (!lacking.empty()) return where() + " " + lacking;
    }
  }
  return {};
}

}  // namespace vurna
