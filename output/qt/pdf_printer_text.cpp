// The text of a PdfPrinterDevice: plain lines from the font's table of
// characters, any other line piece by piece as the sheet draws it, shaped
// by the text engine (see pdf_printer_device.h).
#include <QFontMetricsF>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "output/pdf/pdf_writer.h"
#include "output/qt/pdf_printer_device.h"
#include "output/qt/pdf_text.h"
#include "output/qt/qt_drawing_target.h"
#include "output/qt/qt_text_line.h"

namespace vurna {

namespace {

// Which character each glyph of the font's character map stands for, of
// the characters of text.
std::unordered_map<quint32, char32_t> glyph_characters(const QRawFont& raw, const QString& text) {
  std::unordered_map<quint32, char32_t> of;
  const QList<quint32> ids = raw.glyphIndexesForString(text);  // one for each character
  qsizetype g = 0;
  for (qsizetype i = 0; i < text.size() && g < ids.size(); ++i, ++g) {
    char32_t c = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    if (ids[g] != 0) of.emplace(ids[g], c);
  }
  return of;
}

void append_utf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
    return;
  }
  out += static_cast<char16_t>(QChar::highSurrogate(c));
  out += static_cast<char16_t>(QChar::lowSurrogate(c));
}

}  // namespace

void PdfPrinterDevice::draw_text(pdf::Content& content, PdfFont& font, const QString& text,
                                 double dx, double baseline) {
  QtFontState& state = font.state();
  if (font.plain(text)) {
    draw_plain(content, font, text, dx, baseline);
    return;
  }
  // Any other line goes as the sheet draws it: in pieces between tabs, each
  // shaped by the text engine in the font the sheet uses for it; only the
  // pieces that reach the drawable area (give or take an em).
  const double k = state.scale_for(kDpi);
  QtTextLine::Sink sink;
  sink.glyphs = [](const QGlyphRun&) {};  // text pieces only
  sink.text = [&](QPointF at, const QFont& f, const QString& piece) {
    draw_piece(content, font, f, piece, dx + at.x() * k, baseline);
  };
  QtTextLine(state, text).draw(0, -dx / k - kReferencePixels,
                               (width_dots_ - dx) / k + kReferencePixels, sink, true);
}

template <typename F>
double PdfPrinterDevice::each_plain_segment(PdfFont& font, QStringView text, F&& f) {
  double x = 0;  // reference pixels from the start of the line
  for (qsizetype from = 0;;) {
    const qsizetype tab = text.indexOf(QLatin1Char('\t'), from);
    const QStringView segment = text.mid(from, (tab < 0 ? text.size() : tab) - from);
    font.glyphs(segment, glyphs_);
    double w = 0;
    for (const pdf::Glyph& g : glyphs_) w += g.width;
    w *= kReferencePixels / 1000.0;
    if (!f(x, w)) return x;
    x += w;
    if (tab < 0) return x;
    x = QtTextLine::tab_stop_after(font.state(), x);
    from = tab + 1;
  }
}

void PdfPrinterDevice::draw_plain(pdf::Content& content, PdfFont& font, const QString& text,
                                  double dx, double baseline) {
  const int number = fonts_.pdf_number(font, *writer_);
  if (number < 0) {
    fail("cannot write " + target() + ": a font that cannot be embedded");
    return;
  }
  QtFontState& state = font.state();
  const double k = state.scale_for(kDpi);
  // Only the glyphs that reach the drawable area (give or take an em) are
  // written: a line may start far left of the page or run far beyond it.
  const double dots = state.points() / 1000 / kPointsPerDot;  // a glyph width unit in dots
  const double em = 1000 * dots;
  each_plain_segment(font, text, [&](double at, double) {
    double x = dx + at * k;
    if (x > width_dots_ + em) return false;
    size_t first = 0, last = glyphs_.size();
    while (first < last && x + glyphs_[first].width * dots < -em) x += glyphs_[first++].width * dots;
    double end = x;
    for (last = first; last < glyphs_.size() && end < width_dots_ + em; ++last)
      end += glyphs_[last].width * dots;
    if (first == last) return true;
    // Text larger than viewers draw as glyphs goes in as its outlines, as
    // on the sheet, and as hidden text to be found and copied.
    pdf::TextLook look = font.look();
    look.hidden = state.points() > kOutlineAbovePoints && draw_outlines(content, font, x, baseline, first, last);
    content.text(number, state.points(), pt_x(x), pt_y(baseline), glyphs_.data() + first, last - first, look);
    underline(content, state, x, end, baseline);
    return true;
  });
}

void PdfPrinterDevice::draw_piece(pdf::Content& content, PdfFont& font, const QFont& qfont,
                                  const QString& piece, double dx, double baseline) {
  QtFontState& state = font.state();
  // A piece in the plain font whose characters are all plain is what the
  // glyph layout gives.
  if (&qfont == &state.font() && font.glyphs(piece, glyphs_)) {
    draw_plain(content, font, piece, dx, baseline);
    return;
  }
  const ShapedText shaped(qfont, piece);
  const double k = state.scale_for(kDpi);
  // The runs' glyphs at their places, each with the character it is the
  // font's glyph for, when the piece holds one.
  struct Run {
    int number;
    double points;
    size_t first, count;
  };
  std::vector<Run> runs;
  placed_.clear();
  std::u16string shown;  // the characters of the glyphs in the order drawn
  bool unknown = false;
  for (const QGlyphRun& run : shaped.runs()) {
    const QRawFont raw = run.rawFont();
    const int number = fonts_.pdf_number(raw, *writer_);
    if (number < 0) {
      fail("cannot write " + target() + ": a font that cannot be embedded");
      return;
    }
    const QList<quint32> ids = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(ids);
    const double pixels = raw.pixelSize() > 0 ? raw.pixelSize() : kReferencePixels;
    const std::unordered_map<quint32, char32_t> of = glyph_characters(raw, piece);
    runs.push_back({number, state.points() * pixels / kReferencePixels, placed_.size(), 0});
    for (qsizetype i = 0; i < ids.size(); ++i) {
      const auto known = of.find(ids[i]);
      const char32_t c = known != of.end() ? known->second : 0;
      if (c == 0) unknown = true;
      else append_utf16(shown, c);
      const double width = i < advances.size() ? advances[i].x() * 1000 / pixels : 0;
      const QPointF p = i < at.size() ? at[i] : QPointF();
      placed_.push_back({{static_cast<uint16_t>(std::min<quint32>(ids[i], 0xFFFF)), c, width},
                         pt_x(dx + p.x() * k), pt_y(baseline + p.y() * k)});
      ++runs.back().count;
    }
  }
  const std::u16string_view written(reinterpret_cast<const char16_t*>(piece.utf16()),
                                    static_cast<size_t>(piece.size()));
  if (!unknown && shown == written) {
    // Every glyph reads as its character, in order.
    for (const Run& r : runs)
      content.placed_text(r.number, r.points, placed_.data() + r.first, r.count, font.look());
  } else {
    draw_clusters(content, shaped, written, font.look(), runs.size(), [&](size_t r) {
      return std::make_tuple(runs[r].number, runs[r].points, placed_.data() + runs[r].first);
    });
  }
  underline(content, state, dx, dx + shaped.width() * k, baseline);
}

template <typename RunOf>
void PdfPrinterDevice::draw_clusters(pdf::Content& content, const ShapedText& shaped,
                                     std::u16string_view written, const pdf::TextLook& look,
                                     size_t run_count, RunOf&& run_of) {
  // A glyph that is its character's only glyph reads as it; the glyphs of
  // any other cluster go in a span that reads as the cluster's characters
  // (once, where a cluster spans two fonts).
  const std::vector<std::vector<ShapedText::Span>> spans = shaped.spans();
  qsizetype spanned_to = 0;
  for (size_t r = 0; r < run_count && r < spans.size(); ++r) {
    const auto [number, points, glyphs] = run_of(r);
    const std::vector<ShapedText::Span>& span = spans[r];
    for (size_t g = 0; g < span.size();) {
      size_t e = g + 1;
      if (span[g].alone || span[g].count == 0) {
        for (size_t k = g; k < span.size() && (span[k].alone || span[k].count == 0); e = ++k) {
          const ShapedText::Span& s = span[k];
          char32_t c = s.count > 0 ? written[static_cast<size_t>(s.first)] : 0;
          if (s.count == 2) c = QChar::surrogateToUcs4(char16_t(c), written[static_cast<size_t>(s.first) + 1]);
          glyphs[k].glyph.unicode = c;
        }
        content.placed_text(number, points, glyphs + g, e - g, look);
        g = e;
        continue;
      }
      while (e < span.size() && !span[e].alone && span[e].first == span[g].first && span[e].count == span[g].count) ++e;
      for (size_t k = g; k < e; ++k) glyphs[k].glyph.unicode = 0;
      const bool first_time = span[g].first >= spanned_to;
      const std::u16string_view text =
          first_time ? written.substr(static_cast<size_t>(span[g].first), static_cast<size_t>(span[g].count))
                     : std::u16string_view();
      spanned_to = std::max(spanned_to, span[g].first + span[g].count);
      content.begin_actual_text(text.data(), text.size());
      content.placed_text(number, points, glyphs + g, e - g, look);
      content.end_actual_text();
      g = e;
    }
  }
}

void PdfPrinterDevice::underline(pdf::Content& content, QtFontState& state, double from, double to,
                                 double baseline) {
  if (!state.underline()) return;
  // The underline as the font describes it, below the baseline, as long as
  // the text's advance.
  const QFontMetricsF& fm = state.metrics();
  const double k = state.scale_for(kDpi);
  const double thickness = fm.lineWidth() * k;
  const double top = baseline + fm.underlinePos() * k - thickness / 2;
  content.fill(pt_x(from), pt_y(top + thickness), (to - from) * kPointsPerDot, thickness * kPointsPerDot);
}

double PdfPrinterDevice::text_width(std::string_view text) {
  PdfFont& font = fonts_.current();
  QtFontState& state = font.state();
  const QString s = to_qstring(text);
  const double w = font.plain(s) ? each_plain_segment(font, s, [](double, double) { return true; })
                                 : QtTextLine(state, s).width();
  return scale().logical_len_x(w * state.scale_for(kDpi));
}

}  // namespace vurna
