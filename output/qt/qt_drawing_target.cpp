#include "output/qt/qt_drawing_target.h"

#include <QPaintDevice>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "output/qt/qt_text_line.h"

namespace vurna {

template <class Base>
void QtDrawingTarget<Base>::set_scale(double x1, double y1, double x2, double y2) {
  has_scale_ = true;
  sx1_ = x1;
  sy1_ = y1;
  sx2_ = x2;
  sy2_ = y2;
  map_dpi_ = -1;
}

template <class Base>
const ScaleMap& QtDrawingTarget<Base>::scale() const {
  const QSizeF size = drawable_size();
  const double dpi = device_dpi();
  if (size != map_size_ || dpi != map_dpi_) {
    map_ = has_scale_ ? area_scale(size.width(), size.height(), sx1_, sy1_, sx2_, sy2_, dpi)
                      : twip_scale(dpi);
    map_size_ = size;
    map_dpi_ = dpi;
  }
  return map_;
}

template <class Base>
QPointF QtDrawingTarget<Base>::to_device(double x, double y) const {
  const ScaleMap& m = scale();
  return QPointF(clamp_device(m.dev_x(x)), clamp_device(m.dev_y(y)));
}

template <class Base>
QRectF QtDrawingTarget<Base>::paint_bounds() const {
  const QSizeF size = drawable_size();
  const double margin = line_width_ + 2.0;
  return QRectF(-margin, -margin, size.width() + 2 * margin, size.height() + 2 * margin);
}

template <class Base>
void QtDrawingTarget<Base>::painter_started() {
  painter_font_valid_ = false;
  pen_valid_ = false;
}

template <class Base>
void QtDrawingTarget<Base>::apply_font(QPainter& p) {
  const QFont& f = font_.font();
  if (painter_font_valid_ && painter_font_serial_ == font_.serial()) return;
  p.setFont(f);
  painter_font_serial_ = font_.serial();
  painter_font_valid_ = true;
}

template <class Base>
void QtDrawingTarget<Base>::apply_pen(QPainter& p) {
  if (pen_valid_) return;
  p.setPen(QPen(color_, line_width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  pen_valid_ = true;
}

template <class Base>
QPainter& QtDrawingTarget<Base>::ready_painter() {
  QPainter& p = painter();
  if (p.isActive()) {
    apply_font(p);
    apply_pen(p);
  }
  return p;
}

template <class Base>
void QtDrawingTarget<Base>::set_pen_color(const QColor& c) {
  if (c == color_) return;
  color_ = c;
  pen_valid_ = false;
}

template <class Base>
void QtDrawingTarget<Base>::set_line_width(int n) {
  const int w = std::clamp(n, 1, kMaxLineWidth);
  if (w == line_width_) return;
  line_width_ = w;
  pen_valid_ = false;
}

// Text is drawn with the font at its reference size under a painter scaled
// down (or up) to the size asked for, so that its start, width and line
// advance are the same fraction of the page on every device.
template <class Base>
void QtDrawingTarget<Base>::print_line(std::string_view text) {
  QPainter& p = ready_painter();
  const QFontMetricsF& fm = font_.metrics();
  const double k = font_scale();
  if (!text.empty() && p.isActive()) {
    const QPointF at = to_device(x_, y_);
    const QSizeF size = drawable_size();
    // A line may start far left of the page and still reach it: only the
    // part that reaches the drawable area is laid out.
    if (at.x() < size.width() && at.y() > -kTextReach && at.y() < size.height()) {
      const QTransform saved = p.worldTransform();
      p.translate(at);
      p.scale(k, k);
      draw_text(p, to_qstring(text), fm.ascent(), -at.x() / k - kReferencePixels,
                (size.width() - at.x()) / k + kReferencePixels);
      p.setWorldTransform(saved);
    }
  }
  x_ = 0;
  y_ += scale().logical_len_y(fm.lineSpacing() * k);
}

// Draws the part of the text that reaches from left to right (reference
// pixels from its start): plain text as glyphs at the positions that the
// text engine would give it; text larger than kOutlineAbovePoints as
// filled outlines.
template <class Base>
void QtDrawingTarget<Base>::draw_text(QPainter& p, const QString& text, double baseline,
                                      double left, double right) {
  const bool outline = font_.points() > kOutlineAbovePoints;
  QtTextLine::Sink sink;
  sink.glyphs = [&](const QGlyphRun& run) { p.drawGlyphRun(QPointF(0, 0), run); };
  sink.text = [&](QPointF at, const QFont& font, const QString& piece) {
    if (outline) {
      QPainterPath path;
      path.addText(at, font, piece);
      p.fillPath(path, color_);
      return;
    }
    if (p.font() != font) {
      p.setFont(font);
      painter_font_valid_ = false;
    }
    p.drawText(at, piece);
  };
  QtTextLine(font_, text).draw(baseline, left, right, sink, outline);
}

template <class Base>
double QtDrawingTarget<Base>::text_width(std::string_view text) {
  const QString s = to_qstring(text);
  return scale().logical_len_x(QtTextLine(font_, s).width() * font_scale());
}

template <class Base>
double QtDrawingTarget<Base>::text_height(std::string_view) {
  return scale().logical_len_y(font_.metrics().lineSpacing() * font_scale());
}

template <class Base>
void QtDrawingTarget<Base>::line_to(double x, double y) {
  QPainter& p = ready_painter();
  const QPointF a = to_device(x_, y_), b = to_device(x, y);
  x_ = x;
  y_ = y;
  if (!p.isActive()) return;
  Segment s{a.x(), a.y(), b.x(), b.y()};
  const QRectF r = paint_bounds();
  if (clip_segment(s, r.left(), r.top(), r.right(), r.bottom()))
    p.drawLine(QLineF(s.ax, s.ay, s.bx, s.by));
}

template <class Base>
void QtDrawingTarget<Base>::draw_box(QPointF a, QPointF b) {
  QPainter& p = ready_painter();
  if (!p.isActive()) return;
  const QRectF r = paint_bounds();
  const double left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
  const double top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
  if (right < r.left() || left > r.right() || bottom < r.top() || top > r.bottom()) return;
  // Edges beyond the bounds land outside the drawable area, where they
  // cannot show.
  const QPointF tl(std::max(left, r.left()), std::max(top, r.top()));
  const QPointF br(std::min(right, r.right()), std::min(bottom, r.bottom()));
  p.drawRect(QRectF(tl, br));
}

template <class Base>
void QtDrawingTarget<Base>::drawing_started() {
  font_.start_drawing();
  pictures_.start_drawing();
}

template class QtDrawingTarget<DrawingSurface>;
template class QtDrawingTarget<PrinterDevice>;

}  // namespace vurna
