// The font of a drawing target: name, size in points and styles.
//
// Text is measured and drawn with the font at one reference size, large
// enough that the font engine's whole-pixel sizes and rounded metrics do
// not matter, and scaled from there to the size asked for: a font engine
// draws a 2.5 pt and a 3 pt font at the same whole pixel size, so measuring
// at the real size would put text on the sheet away from where it lands on
// paper. Every device (the sheet at any zoom, the printer) therefore gets
// the same proportions. The QFont and its metrics are built again only when
// the name or a style changes.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <optional>
#include <string>
#include <string_view>

#include "output/qt/qt_glyph_layout.h"

namespace vurna {

// Point sizes are brought into what the devices render sensibly.
inline constexpr double kMinFontPoints = 0.25;
inline constexpr double kMaxFontPoints = 1638;
// Text larger than this is drawn as outlines: PDF viewers and printer
// drivers drop glyphs that large instead of drawing them.
inline constexpr double kOutlineAbovePoints = 1000;
// The pixel size at which text is measured and drawn before scaling.
inline constexpr int kReferencePixels = 512;

class QtFontState {
 public:
  void set_name(std::string_view name);
  void set_size(double points);
  void set_bold(bool on);
  void set_italic(bool on);
  void set_underline(bool on);
  double points() const { return points_; }

  // The font at the reference size, and its metrics.
  const QFont& font();
  const QFontMetricsF& metrics();
  // The font's glyphs for plain text, laid out without the text engine.
  QtGlyphLayout& glyphs();
  bool underline() const { return underline_; }
  // The scale from the reference size to the font's size on a device with
  // dpi device units per inch.
  double scale_for(double dpi) const { return points_ * dpi / 72.0 / kReferencePixels; }
  // Grows each time the font is built anew.
  unsigned serial() const { return serial_; }

 private:
  void refresh();

  std::string name_ = "Arial";
  double points_ = 10;
  bool bold_ = false, italic_ = false, underline_ = false;
  bool dirty_ = true;
  unsigned serial_ = 0;
  QFont font_;
  std::optional<QFontMetricsF> metrics_;
  QtGlyphLayout glyphs_;
};

}  // namespace vurna
