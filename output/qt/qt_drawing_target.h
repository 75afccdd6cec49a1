// What the sheet and the printer share on Qt: the scale, the position, the
// font, the pen, text and lines. The two derive from this with their own
// interface (DrawingSurface or PrinterDevice) as Base and supply the painter
// and the drawable area.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <memory>
#include <string>
#include <vector>

#include "output/drawing_surface.h"
#include "output/printer_device.h"
#include "output/qt/qt_font_state.h"
#include "output/qt/qt_picture_cache.h"
#include "output/scale_map.h"

class QPaintDevice;

namespace vurna {

// A report's text (UTF-8) as Qt takes it.
inline QString to_qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Text starting further than this outside the drawable area cannot show:
// the sheet and the PDF writer both leave it out, and
// drawing it would only strain the rasteriser's fixed-point range.
inline constexpr double kTextReach = 100000;

template <class Base>
class QtDrawingTarget : public Base {
 public:
  void set_scale(double x1, double y1, double x2, double y2) override;

  double current_x() const override { return x_; }
  double current_y() const override { return y_; }
  void set_current_x(double x) override { x_ = x; }
  void set_current_y(double y) override { y_ = y; }

  void print_line(std::string_view text) override;
  double text_width(std::string_view text) override;
  double text_height(std::string_view text) override;

  void line_to(double x, double y) override;
  void set_line_width(int n) override;
  int line_width() const { return line_width_; }

  void set_font_name(std::string_view name) override { font_.set_name(name); }
  void set_font_size(double points) override { font_.set_size(points); }
  void set_bold(bool on) override { font_.set_bold(on); }
  void set_italic(bool on) override { font_.set_italic(on); }
  void set_underline(bool on) override { font_.set_underline(on); }
  // The font as the device resolves it (for checks of font matching), at
  // the reference size.
  QFont resolved_font() { return font_.font(); }
  // The pictures that could not be drawn since this target was made, one
  // line each: what and why.
  const std::vector<std::string>& picture_problems() const { return pictures_.problems(); }

 protected:
  // The painter, open on the device; derived classes open it on demand and
  // call painter_started() each time they open it.
  virtual QPainter& painter() = 0;
  virtual QPaintDevice& paint_device() = 0;
  // The drawable area in painter units, with its top-left at (0, 0).
  virtual QSizeF drawable_size() const = 0;
  // Painter units per inch.
  virtual double device_dpi() const = 0;

  void painter_started();
  void set_pen_color(const QColor& c);
  void reset_position() { x_ = y_ = 0; }
  const ScaleMap& scale() const;
  QPointF to_device(double x, double y) const;
  // Outline of the rectangle with device corners a and b.
  void draw_box(QPointF a, QPointF b);
  // The drawable area grown by a margin, where painting is clipped.
  QRectF paint_bounds() const;
  QPainter& ready_painter();
  // A new drawing (a sheet, a printed page) begins: picture files are read
  // again and the page's budgets of font names and picture pixels start over.
  void drawing_started();
  PictureLoader& pictures() { return pictures_; }

 private:
  void apply_font(QPainter& p);
  void draw_text(QPainter& p, const QString& text, double baseline, double left, double right);
  // Device units per reference-font pixel.
  double font_scale() const { return font_.scale_for(device_dpi()); }
  void apply_pen(QPainter& p);

  double x_ = 0, y_ = 0;
  bool has_scale_ = false;
  double sx1_ = 0, sy1_ = 0, sx2_ = 0, sy2_ = 0;
  mutable ScaleMap map_;
  mutable QSizeF map_size_{-1, -1};
  mutable double map_dpi_ = -1;

  QtFontState font_;
  PictureLoader pictures_;
  unsigned painter_font_serial_ = 0;
  bool painter_font_valid_ = false;
  int line_width_ = 1;
  QColor color_{0, 0, 0};
  bool pen_valid_ = false;
};

extern template class QtDrawingTarget<DrawingSurface>;
extern template class QtDrawingTarget<PrinterDevice>;

}  // namespace vurna
