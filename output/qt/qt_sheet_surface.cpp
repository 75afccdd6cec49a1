/*
 * Keeps the sheet as a persistent RGB image sized in twips, drawn through a painter that opens on
 * first use and is closed before the image is read, resized or refilled. Lengths go from twips to
 * logical pixels by twips_per_pixel, then to device pixels by dpr_, and the base class's scale map
 * sits on top of that.
 */
#include "output/qt/qt_sheet_surface.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "output/qt/qt_picture.h"

namespace vurna {

namespace {

constexpr double kMetresPerInch = 0.0254;
// No sheet grows past this many logical pixels a side (a few metres of
// paper at screen resolution).
constexpr double kMaxSidePixels = 32000;

// Rounds to whole logical pixels between 1 and kMaxSidePixels; the negated test also sends NaN to
// 1. At 96 DPI, 14400 twips / 15 gives 960.
int side_pixels(double twips, double twips_per_pixel) {
  const double px = std::round(twips / twips_per_pixel);
  if (!(px >= 1)) return 1;
  return static_cast<int>(std::min(px, kMaxSidePixels));
}

}  // namespace

double screen_logical_dpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY()
                                                                : 96.0;
}

double screen_device_pixel_ratio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
}

// A DPI or ratio that is not positive falls back to 96 or 1, and resizing to nothing leaves a
// cleared 1×1 image.
QtSheetSurface::QtSheetSurface(double logical_dpi, double device_pixel_ratio)
    : logical_dpi_(logical_dpi > 0 ? logical_dpi : 96.0),
      dpr_(device_pixel_ratio > 0 ? device_pixel_ratio : 1.0) {
  resize_twips(0, 0);
}

QtSheetSurface::~QtSheetSurface() { end_painting(); }

void QtSheetSurface::resize_twips(double width_twips, double height_twips) {
  // An open painter would keep drawing on the image being replaced, so it is ended first.
  end_painting();
  const int w = side_pixels(width_twips, twips_per_pixel());
  const int h = side_pixels(height_twips, twips_per_pixel());
  // Device pixels are w × dpr rounded up: 960 logical pixels at ratio 1.5 make 1440.
  image_ = QImage(static_cast<int>(std::ceil(w * dpr_)), static_cast<int>(std::ceil(h * dpr_)),
                  QImage::Format_RGB32);
  image_.setDevicePixelRatio(dpr_);
  // Fonts take their point size from the device's resolution: a point is
  // logical_dpi / 72 logical pixels, as on the screen.
  const int dpm = static_cast<int>(std::lround(logical_dpi_ / kMetresPerInch));
  // At 96 DPI this is round(96 / 0.0254) = 3780 dots per metre.
  image_.setDotsPerMeterX(dpm);
  image_.setDotsPerMeterY(dpm);
  clear();
}

QSize QtSheetSurface::size_pixels() const { return image_.deviceIndependentSize().toSize(); }

QSizeF QtSheetSurface::drawable_size() const { return image_.deviceIndependentSize(); }

const QImage& QtSheetSurface::image() const {
  end_painting();
  return image_;
}

void QtSheetSurface::end_painting() const {
  if (painter_) painter_->end();
  painter_.reset();
}

// Opens the painter on first use and reports it through painter_started(); later calls reuse it
// until end_painting().
QPainter& QtSheetSurface::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_started();
  }
  return *painter_;
}

void QtSheetSurface::clear() {
  end_painting();
  image_.fill(QColor(background_.r, background_.g, background_.b));
  reset_position();
  drawing_started();
}

void QtSheetSurface::set_fore_color(Rgb color) { set_pen_color(QColor(color.r, color.g, color.b)); }

// The box's opposite corners are the current position and (x, y), and the position then stays at
// (x, y) for the next item.
void QtSheetSurface::box_to(double x, double y) {
  draw_box(to_device(current_x(), current_y()), to_device(x, y));
  set_current_x(x);
  set_current_y(y);
}

void QtSheetSurface::paint_picture(const Picture& picture, double x, double y, double w, double h) {
  QPainter& p = ready_painter();
  const ScaleMap& m = scale();
  const QPointF at = to_device(x, y);
  const QRectF target(at, QSizeF(clamp_device(m.len_x(w)), clamp_device(m.len_y(h))));
  draw_picture_clipped(p, picture, target, paint_bounds(), PictureScaling::Smooth);
}

// twips / twips_per_pixel gives logical pixels, which the scale map turns into logical units;
// to_twips_x and to_twips_y reverse the two steps.
double QtSheetSurface::to_logical_x(double twips) const {
  return scale().logical_len_x(twips / twips_per_pixel());
}

double QtSheetSurface::to_logical_y(double twips) const {
  return scale().logical_len_y(twips / twips_per_pixel());
}

double QtSheetSurface::to_twips_x(double v) const {
  return scale().len_x(v) * twips_per_pixel();
}

double QtSheetSurface::to_twips_y(double v) const {
  return scale().len_y(v) * twips_per_pixel();
}

std::unique_ptr<Picture> QtSheetSurface::load_picture(const std::string& path) {
  // A file that has gone since the command arrived gives nothing; one that
  // is there but cannot be drawn says so where the picture goes.
  return pictures().load(path, twips_per_pixel());
}

}  // namespace vurna
