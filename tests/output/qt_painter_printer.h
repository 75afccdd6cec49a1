// A printer for the tests only: Qt's painter, the one the sheet draws with,
// drawing the report into a PDF through Qt's own writer at the printer's
// resolution, the whole page drawable. It is the measure VURNA's PDF writer
// is held to (where text, lines, boxes and pictures land), not a way any
// document of VURNA's is made.
#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <memory>

#include "output/qt/qt_drawing_target.h"
#include "output/qt/qt_picture.h"
#include "output/qt/qt_sheet_surface.h"

namespace vurna::test {

class QtPainterPrinter : public QtDrawingTarget<PrinterDevice> {
 public:
  QtPainterPrinter(const QString& path, QPageSize::PageSizeId paper) : path_(path), paper_(paper) {}
  ~QtPainterPrinter() override { end_document(); }

  void set_orientation(int o) override {
    if (!painter_) orientation_ = o == kLandscape ? kLandscape : kPortrait;
  }
  int orientation() const override { return orientation_; }
  double page_width_twips() const override { return layout().fullRectPoints().width() * 20.0; }
  double page_height_twips() const override { return layout().fullRectPoints().height() * 20.0; }

  void set_fill_transparent() override {}
  void box_corners(double x1, double y1, double x2, double y2) override {
    draw_box(to_device(x1, y1), to_device(x2, y2));
    set_current_x(x2);
    set_current_y(y2);
  }
  void paint_picture(const Picture& picture, double x, double y) override {
    QPainter& p = ready_painter();
    const double k = kDpi / 1440.0;
    const QRectF target(to_device(x, y), QSizeF(picture.width_twips() * k, picture.height_twips() * k));
    draw_picture_clipped(p, picture, target, paint_bounds(), PictureScaling::Device);
  }
  std::unique_ptr<Picture> load_picture(const std::string& path) override {
    return pictures().load(path, 1440.0 / screen_logical_dpi());
  }
  void open_document() override { painter(); }
  void new_page() override {
    painter();
    writer_->newPage();
    drawing_started();
    reset_position();
  }
  void end_document() override {
    if (painter_) painter_->end();
    painter_.reset();
    writer_.reset();
    reset_position();
  }

 protected:
  QPainter& painter() override {
    if (!painter_) {
      writer_ = std::make_unique<QPdfWriter>(path_);
      writer_->setResolution(kDpi);
      writer_->setPageLayout(layout());
      painter_ = std::make_unique<QPainter>(writer_.get());
      painter_started();
      drawing_started();
    }
    return *painter_;
  }
  QPaintDevice& paint_device() override { return *writer_; }
  QSizeF drawable_size() const override { return layout().fullRectPixels(kDpi).size(); }
  double device_dpi() const override { return kDpi; }

 private:
  static constexpr int kDpi = 1200;
  QPageLayout layout() const {
    return QPageLayout(QPageSize(paper_),
                       orientation_ == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF());
  }

  QString path_;
  QPageSize::PageSizeId paper_;
  int orientation_ = kPortrait;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
};

}  // namespace vurna::test
