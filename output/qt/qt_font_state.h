// The font of a drawing target: name, size in points and styles.
//
// Text is measured and drawn with the font at one reference size, large
// enough that the font engine's whole-pixel sizes and rounded metrics do
// not matter, and scaled from there to the size asked for: a font engine
// draws a 2.5 pt and a 3 pt font at the same whole pixel size, so measuring
// at the real size would put text on the sheet away from where it lands on
// paper. Every device (the sheet at any zoom, the printer) therefore gets
// the same proportions.
//
// A face (the QFont of a family and styles, its metrics and glyph table) is
// built once and kept among the last kFaces used, so a report that switches
// between a few fonts item by item builds each only once.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/qt/qt_font_family.h"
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
  QtFontState();
  ~QtFontState();
  QtFontState(const QtFontState&) = delete;
  QtFontState& operator=(const QtFontState&) = delete;

  void set_name(std::string_view name);
  void set_size(double points);
  void set_bold(bool on);
  void set_italic(bool on);
  void set_underline(bool on);
  double points() const { return points_; }
  // A new drawing (a sheet, a printed page) begins.
  void start_drawing() { families_.start_drawing(); }

  // The font at the reference size, and its metrics.
  const QFont& font();
  const QFontMetricsF& metrics();
  // The same font shaped by the text engine (combining marks placed on
  // their letter), and its metrics.
  const QFont& shaped_font();
  const QFontMetricsF& shaped_metrics();
  // The font's glyphs for plain text, laid out without the text engine.
  QtGlyphLayout& glyphs();
  bool underline() const { return underline_; }
  // The scale from the reference size to the font's size on a device with
  // dpi device units per inch.
  double scale_for(double dpi) const { return points_ * dpi / 72.0 / kReferencePixels; }
  // Differs for every face.
  unsigned serial();

  static constexpr size_t kFaces = 32;

 private:
  struct Face;
  Face& face();

  std::string name_ = "Arial";
  double points_ = 10;
  bool bold_ = false, italic_ = false, underline_ = false;
  bool dirty_ = true;
  QtFontFamilies families_;
  std::vector<std::unique_ptr<Face>> faces_;  // the last used at the back
  unsigned next_serial_ = 0;
};

}  // namespace vurna
