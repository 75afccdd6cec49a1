/*
 * Splits a line at tabs into segments and measures or draws each one. It tries the font's glyph
 * layout first, and uses QFontMetricsF in pieces of at most kPiece characters when that path
 * declines or the font is underlined. width() and draw() share tab_stop_after(), so measured and
 * drawn positions agree.
 */
#include "output/qt/qt_text_line.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <cmath>

#include "output/qt/qt_font_state.h"

namespace vurna {

namespace {

// The most characters the text engine lays out at once.
constexpr qsizetype kPiece = 4096;
// Spaces between tab stops.
constexpr int kSpacesPerTab = 8;

// Any combining mark switches the whole segment to the shaped font and metrics.
bool needs_shaping(QStringView text) {
  for (const QChar c : text)
    if (c.isMark()) return true;
  return false;
}

// The end of the piece of text that starts at from: at most kPiece
// characters, not parting a letter from its marks or a surrogate pair.
qsizetype piece_end(QStringView text, qsizetype from) {
  // From 0 in a 10000-character text the first cut falls at 4096; a mark or low surrogate there
  // moves it back, by at most 64.
  qsizetype end = from + kPiece;
  if (end >= text.size()) return text.size();
  const qsizetype least = end - 64;
  while (end > least && (text[end].isMark() || text[end].isLowSurrogate())) --end;
  return end;
}

// Calls f(piece) for each piece of text in turn until f returns false.
template <typename F>
void each_piece(QStringView text, F&& f) {
  for (qsizetype from = 0; from < text.size();) {
    const qsizetype end = piece_end(text, from);
    if (!f(text.mid(from, end - from))) return;
    from = end;
  }
}

}  // namespace

double QtTextLine::tab_stop_after(QtFontState& font, double x) {
  const double tab = kSpacesPerTab * font.metrics().horizontalAdvance(QLatin1Char(' '));
  // A zero or NaN space advance leaves x unchanged. With a 32-pixel tab, x = 40 gives 64, and x =
  // 32 also gives 64.
  if (!(tab > 0)) return x;
  return (std::floor(x / tab) + 1) * tab;
}

double QtTextLine::segment_width(QStringView segment) {
  double w = 0;
  // Underlined text skips the glyph path; when that path cannot measure the segment, the pieces
  // are summed instead.
  if (!font_.underline() && font_.glyphs().width(segment, w)) return w;
  const bool shaped = needs_shaping(segment);
  const QFontMetricsF& fm = shaped ? font_.shaped_metrics() : font_.metrics();
  w = 0;
  each_piece(segment, [&](QStringView piece) {
    w += fm.horizontalAdvance(piece.toString());
    return true;
  });
  return w;
}

double QtTextLine::width() {
  double x = 0;
  qsizetype from = 0;
  for (;;) {
    const qsizetype tab = text_.indexOf(QLatin1Char('\t'), from);
    x += segment_width(QStringView(text_).mid(from, (tab < 0 ? text_.size() : tab) - from));
    if (tab < 0) return x;
    x = tab_stop_after(font_, x);
    from = tab + 1;
  }
}

void QtTextLine::draw_segment(QStringView segment, double baseline, double& x, double left,
                              double right, const Sink& sink, bool text_only) {
  if (!text_only && !font_.underline()) {
    QGlyphRun run;
    // A laid-out run ends the segment even when it is empty; only a declined layout falls through
    // to text pieces.
    if (font_.glyphs().lay_out(segment, baseline, x, left, right, run)) {
      if (!run.glyphIndexes().isEmpty()) sink.glyphs(run);
      return;
    }
  }
  const bool shaped = needs_shaping(segment);
  const QFont& f = shaped ? font_.shaped_font() : font_.font();
  const QFontMetricsF& fm = shaped ? font_.shaped_metrics() : font_.metrics();
  each_piece(segment, [&](QStringView piece) {
    // A piece past right stops the loop. Pieces ending before left are not sent but still advance
    // x, so later pieces land in place.
    if (x > right) return false;
    const QString s = piece.toString();
    const double w = fm.horizontalAdvance(s);
    if (x + w >= left) sink.text(QPointF(x, baseline), f, s);
    x += w;
    return true;
  });
}

void QtTextLine::draw(double baseline, double left, double right, const Sink& sink,
                      bool text_only) {
  double x = 0;
  qsizetype from = 0;
  // Stops at the first tab stop past right, so later segments are never laid out.
  while (x <= right) {
    const qsizetype tab = text_.indexOf(QLatin1Char('\t'), from);
    const QStringView segment =
        QStringView(text_).mid(from, (tab < 0 ? text_.size() : tab) - from);
    draw_segment(segment, baseline, x, left, right, sink, text_only);
    if (tab < 0) return;
    x = tab_stop_after(font_, x);
    from = tab + 1;
  }
}

}  // namespace vurna
