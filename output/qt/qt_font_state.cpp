#include "output/qt/qt_font_state.h"

#include <algorithm>
#include <cmath>

namespace vurna {

void QtFontState::set_name(std::string_view name) {
  if (name == name_) return;
  name_.assign(name);
  dirty_ = true;
}

void QtFontState::set_size(double points) {
  const double p = std::isnan(points) ? kMinFontPoints
                                      : std::clamp(points, kMinFontPoints, kMaxFontPoints);
  points_ = p;  // the reference font stays: only the scale changes
}

void QtFontState::set_bold(bool on) {
  if (on == bold_) return;
  bold_ = on;
  dirty_ = true;
}

void QtFontState::set_italic(bool on) {
  if (on == italic_) return;
  italic_ = on;
  dirty_ = true;
}

void QtFontState::set_underline(bool on) {
  if (on == underline_) return;
  underline_ = on;
  dirty_ = true;
}

void QtFontState::refresh() {
  if (!dirty_) return;
  QFont f(QString::fromUtf8(name_.data(), static_cast<qsizetype>(name_.size())));
  f.setPixelSize(kReferencePixels);
  f.setBold(bold_);
  f.setItalic(italic_);
  f.setUnderline(underline_);
  // Plain advances, glyph by glyph, as the report's author measured them:
  // no kerning, no ligatures, and outlines scaled without hinting.
  f.setKerning(false);
  f.setStyleStrategy(QFont::PreferNoShaping);
  f.setHintingPreference(QFont::PreferNoHinting);
  font_ = f;
  metrics_.emplace(font_);
  glyphs_.reset(font_);
  dirty_ = false;
  ++serial_;
}

const QFont& QtFontState::font() {
  refresh();
  return font_;
}

QtGlyphLayout& QtFontState::glyphs() {
  refresh();
  return glyphs_;
}

const QFontMetricsF& QtFontState::metrics() {
  refresh();
  return *metrics_;
}

}  // namespace vurna
