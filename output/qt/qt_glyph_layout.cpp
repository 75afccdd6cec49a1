/*
 * Looks up each character's glyph index and advance in the raw font once, and keeps them in a
 * table indexed by UTF-16 code unit up to kLast. width sums the advances, and lay_out places each
 * glyph at the running sum. Any character above kLast, not plain, or without exactly one real
 * glyph makes the whole call return false, so the caller hands the text to the engine. reset must
 * come before use with each font, since the table belongs to that font.
 */
#include "output/qt/qt_glyph_layout.h"

#include <QFont>
#include <limits>

namespace vurna {

namespace {

// Characters that the text engine draws as the font's glyph for them, one
// for one, with nothing joined, reordered or left out.
bool plain(char16_t c) {
  // This covers printable ASCII and everything from 0xA1 on except the soft hyphen, so the
  // controls 0x7F to 0xA0 are left out.
  return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c != 0xAD);
}

}  // namespace

void QtGlyphLayout::reset(const QFont& font) {
  raw_ = QRawFont::fromFont(font);
  glyphs_.fill(Glyph{});
}

const QtGlyphLayout::Glyph& QtGlyphLayout::glyph(char16_t c) {
  Glyph& g = glyphs_[c];
  // State is set to Engine before the lookups, so a failed lookup stays recorded and is never
  // repeated.
  if (g.state != Glyph::Unknown) return g;
  g.state = Glyph::Engine;
  if (!plain(c) || !raw_.isValid()) return g;
  const QList<quint32> index = raw_.glyphIndexesForString(QString(QChar(c)));
  // Index 0 is the font's missing-glyph glyph, and more than one index means the character did not
  // map to a single glyph.
  if (index.size() != 1 || index[0] == 0) return g;
  const QList<QPointF> advance = raw_.advancesForGlyphIndexes(index);
  if (advance.size() != 1) return g;
  g = {Glyph::Simple, index[0], advance[0].x()};
  return g;
}

template <typename F>
bool QtGlyphLayout::each_glyph(QStringView text, F&& f) {
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c > kLast) return false;
    const Glyph& g = glyph(c);
    if (g.state != Glyph::Simple) return false;
    f(g);
  }
  return true;
}

bool QtGlyphLayout::width(QStringView text, double& width) {
  double x = 0;
  if (!each_glyph(text, [&](const Glyph& g) { x += g.advance; })) return false;
  width = x;
  return true;
}

bool QtGlyphLayout::lay_out(QStringView text, double y, QGlyphRun& run) {
  double x = 0;
  return lay_out(text, y, x, -std::numeric_limits<double>::infinity(),
                std::numeric_limits<double>::infinity(), run);
}

bool QtGlyphLayout::lay_out(QStringView text, double y, double& x, double left, double right,
                            QGlyphRun& run) {
  // These buffers are reused on every call and handed to run.
  indexes_.clear();
  positions_.clear();
  double at = x;
  for (const QChar ch : text) {
    // Characters after the break are not checked, so text past right still returns true.
    if (at > right) break;  // nothing further can show
    const char16_t c = ch.unicode();
    if (c > kLast) return false;
    const Glyph& g = glyph(c);
    if (g.state != Glyph::Simple) return false;
    // A glyph is kept once its right edge reaches left: with at = -30, advance 20 and left = -10,
    // -10 >= -10 keeps it.
    if (at + g.advance >= left) {
      indexes_.append(g.index);
      positions_.append(QPointF(at, y));
    }
    at += g.advance;
  }
  x = at;
  run.setRawFont(raw_);
  run.setGlyphIndexes(indexes_);
  run.setPositions(positions_);
  return true;
}

}  // namespace vurna
