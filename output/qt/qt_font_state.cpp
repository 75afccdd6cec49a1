#include "output/qt/qt_font_state.h"

#include <QPaintDevice>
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
  if (p == points_) return;
  points_ = p;
  dirty_ = true;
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

void QtFontState::refresh(const QPaintDevice& device) {
  const int dpi = device.logicalDpiY();
  if (!dirty_ && dpi == built_dpi_) return;
  QFont f(QString::fromUtf8(name_.data(), static_cast<qsizetype>(name_.size())));
  f.setPointSizeF(points_);
  f.setBold(bold_);
  f.setItalic(italic_);
  f.setUnderline(underline_);
  // Plain advances, glyph by glyph, as the report's author measured them:
  // no kerning, no ligatures, and outlines scaled without hinting.
  f.setKerning(false);
  f.setStyleStrategy(QFont::PreferNoShaping);
  f.setHintingPreference(QFont::PreferNoHinting);
  font_ = f;
  metrics_.emplace(font_, &device);
  built_dpi_ = dpi;
  dirty_ = false;
  ++serial_;
}

const QFont& QtFontState::font(const QPaintDevice& device) {
  refresh(device);
  return font_;
}

const QFontMetricsF& QtFontState::metrics(const QPaintDevice& device) {
  refresh(device);
  return *metrics_;
}

}  // namespace vurna
