#include "output/qt/qt_printer_device.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinterInfo>

#include "output/qt/qt_picture.h"
#include "output/qt/qt_sheet_surface.h"

namespace vurna {

namespace {

constexpr double kTwipsPerMillimetre = 1440.0 / 25.4;

QPageLayout::Orientation qt_orientation(int o) {
  return o == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

}  // namespace

QtPrinterDevice::QtPrinterDevice() : printer_(QPrinter::HighResolution) {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    if (!all.isEmpty()) info = all.first();
  }
  has_printer_ = !info.isNull();
  if (has_printer_) {
    printer_.setPrinterName(info.printerName());
  } else {
    printer_.setPageSize(QPageSize(QPageSize::A4));
  }
  printer_.setFullPage(false);
  printer_.setPageOrientation(QPageLayout::Portrait);
}

QtPrinterDevice::~QtPrinterDevice() {
  if (painter_ && painter_->isActive()) painter_->end();
}

bool QtPrinterDevice::printer_available() const {
  return !QPrinterInfo::availablePrinters().isEmpty();
}

bool QtPrinterDevice::select_printer(const QString& name) {
  if (document_open() || QPrinterInfo::printerInfo(name).isNull()) return false;
  printer_.setOutputFileName(QString());
  printer_.setOutputFormat(QPrinter::NativeFormat);
  printer_.setPrinterName(name);
  has_printer_ = true;
  return true;
}

void QtPrinterDevice::print_to_pdf(const QString& path) {
  if (document_open()) return;
  printer_.setOutputFormat(QPrinter::PdfFormat);
  printer_.setOutputFileName(path);
  printer_.setPageSize(QPageSize(QPageSize::A4));
  printer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  has_printer_ = false;
}

bool QtPrinterDevice::document_open() const { return painter_ && painter_->isActive(); }

void QtPrinterDevice::set_orientation(int o) {
  const int wanted = o == kLandscape ? kLandscape : kPortrait;
  if (document_open()) {
    pending_orientation_ = wanted;  // a document keeps the orientation it began with
    return;
  }
  pending_orientation_ = 0;
  printer_.setPageOrientation(qt_orientation(wanted));
}

int QtPrinterDevice::orientation() const {
  if (pending_orientation_ != 0) return pending_orientation_;
  return printer_.pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
}

double QtPrinterDevice::page_width_twips() const {
  if (printer_.pageLayout().pageSize().id() == QPageSize::A4)
    return orientation() == kLandscape ? kA4HeightTwips : kA4WidthTwips;
  const QSizeF mm = printer_.pageLayout().pageSize().size(QPageSize::Millimeter);
  return (orientation() == kLandscape ? mm.height() : mm.width()) * kTwipsPerMillimetre;
}

double QtPrinterDevice::page_height_twips() const {
  if (printer_.pageLayout().pageSize().id() == QPageSize::A4)
    return orientation() == kLandscape ? kA4WidthTwips : kA4HeightTwips;
  const QSizeF mm = printer_.pageLayout().pageSize().size(QPageSize::Millimeter);
  return (orientation() == kLandscape ? mm.width() : mm.height()) * kTwipsPerMillimetre;
}

QPainter& QtPrinterDevice::painter() {
  if (!painter_) {
    error_.clear();
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) error_ = start_failure_text();
    painter_started();
  }
  return *painter_;
}

std::string QtPrinterDevice::start_failure_text() const {
  if (printer_.outputFormat() == QPrinter::PdfFormat) {
    const QString file = printer_.outputFileName();
    if (file.isEmpty()) return "No printer is available";
    return "Cannot write the file '" + file.toStdString() + "'";
  }
  return "Cannot print on '" + printer_.printerName().toStdString() + "'";
}

QSizeF QtPrinterDevice::drawable_size() const {
  return printer_.pageRect(QPrinter::DevicePixel).size();
}

double QtPrinterDevice::device_dpi() const { return printer_.resolution(); }

// Boxes are drawn as outlines in any case: there is no fill to switch off.
void QtPrinterDevice::set_fill_transparent() {}

void QtPrinterDevice::box_corners(double x1, double y1, double x2, double y2) {
  draw_box(to_device(x1, y1), to_device(x2, y2));
  set_current_x(x2);
  set_current_y(y2);
}

void QtPrinterDevice::paint_picture(const Picture& picture, double x, double y) {
  QPainter& p = ready_painter();
  if (!p.isActive()) return;
  const double dots_per_twip = device_dpi() / 1440.0;
  const QRectF target(to_device(x, y), QSizeF(picture.width_twips() * dots_per_twip,
                                               picture.height_twips() * dots_per_twip));
  draw_picture_clipped(p, picture, target, paint_bounds());
}

void QtPrinterDevice::new_page() {
  QPainter& p = painter();
  if (p.isActive() && !printer_.newPage()) error_ = "Cannot start a new page";
  reset_position();
}

void QtPrinterDevice::end_document() {
  if (!painter_)
    error_.clear();  // nothing was drawn: nothing to hand over, nothing failed
  else if (painter_->isActive() && !painter_->end() && error_.empty())
    error_ = start_failure_text();
  painter_.reset();
  reset_position();
  if (pending_orientation_ != 0) set_orientation(pending_orientation_);
}

std::string QtPrinterDevice::output_error() const { return error_; }

std::unique_ptr<Picture> QtPrinterDevice::load_picture(const std::string& path) {
  // A bitmap keeps the size it has on the screen.
  return load_qt_picture(path, 1440.0 / screen_logical_dpi());
}

}  // namespace vurna
