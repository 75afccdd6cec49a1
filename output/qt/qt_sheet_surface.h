// The preview's sheet (and the hint box): a drawing surface that keeps a
// persistent image, painted at the screen's device pixel ratio so that text
// stays crisp on high-density screens.
//
// Twips become logical pixels at 1440 / logical DPI; font sizes are points;
// line widths are screen (logical) pixels and do not follow the scale.
#pragma once

#include <QImage>
#include <QSize>

#include "output/qt/qt_drawing_target.h"

namespace vurna {

// The primary screen's logical DPI (96 when there is no screen) and device
// pixel ratio (1 when there is none).
double screen_logical_dpi();
double screen_device_pixel_ratio();

class QtSheetSurface : public QtDrawingTarget<DrawingSurface> {
 public:
  explicit QtSheetSurface(double logical_dpi = screen_logical_dpi(),
                          double device_pixel_ratio = screen_device_pixel_ratio());
  ~QtSheetSurface() override;

  // Sizes the surface to the given extent in twips and clears it.
  void resize_twips(double width_twips, double height_twips);
  QSize size_pixels() const;  // logical pixels
  // The image in device pixels, with its devicePixelRatio set.
  const QImage& image() const;
  double twips_per_pixel() const { return 1440.0 / logical_dpi_; }
  double device_pixel_ratio() const { return dpr_; }

  // The paper colour that clear() fills with (white by default).
  void set_background(Rgb color) { background_ = color; }

  void clear() override;
  void box_to(double x, double y) override;
  void set_fore_color(Rgb color) override;
  void paint_picture(const Picture& picture, double x, double y, double w, double h) override;
  double to_logical_x(double twips) const override;
  double to_logical_y(double twips) const override;
  double to_twips_x(double v) const override;
  double to_twips_y(double v) const override;
  std::unique_ptr<Picture> load_picture(const std::string& path) override;

 protected:
  QPainter& painter() override;
  QPaintDevice& paint_device() override { return image_; }
  QSizeF drawable_size() const override;
  double device_dpi() const override { return logical_dpi_; }

 private:
  void end_painting() const;

  double logical_dpi_;
  double dpr_;
  Rgb background_{255, 255, 255};
  QImage image_;
  mutable std::unique_ptr<QPainter> painter_;
};

}  // namespace vurna
