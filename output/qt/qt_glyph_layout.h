// Plain text laid out glyph by glyph from a font's own advances, kept per
// character, without the text engine's shaping.
//
// Each character's glyph and advance are looked up in the font once; after
// that a line costs a table look-up per character. The positions are those
// the text engine gives the same font without kerning and shaping: the sum
// of the advances before each glyph. Text that shaping could change (a
// character outside the Latin ranges, a control character, a soft hyphen)
// or that the font has no glyph for is left to the text engine.
#pragma once

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

class QFont;

namespace vurna {

class QtGlyphLayout {
 public:
  // Starts over for another font.
  void reset(const QFont& font);

  // The width of text in font pixels; false when the text engine must
  // measure it.
  bool width(QStringView text, double& width);
  // text as a glyph run along the baseline at y from x = 0; false when the
  // text engine must lay it out.
  bool lay_out(QStringView text, double y, QGlyphRun& run);
  // text as a glyph run along the baseline at y starting at x, holding only
  // the glyphs that reach from left to right; x moves to the end of the
  // text, or past right where the rest cannot show. false (x unchanged)
  // when the text engine must lay out the part up to there.
  bool lay_out(QStringView text, double y, double& x, double left, double right,
               QGlyphRun& run);

 private:
  static constexpr char16_t kLast = 0x24F;
  struct Glyph {
    enum State : uint8_t { Unknown, Simple, Engine };
    State state = Unknown;
    quint32 index = 0;
    double advance = 0;
  };

  // The glyph of c; state Engine when c needs the text engine.
  const Glyph& glyph(char16_t c);
  // Calls f with the glyph of each character; false at the first that
  // needs the text engine.
  template <typename F>
  bool each_glyph(QStringView text, F&& f);

  QRawFont raw_;
  std::array<Glyph, kLast + 1> glyphs_{};
  QList<quint32> indexes_;
  QList<QPointF> positions_;
};

}  // namespace vurna
