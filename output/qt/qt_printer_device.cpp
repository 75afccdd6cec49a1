#include "output/qt/qt_printer_device.h"

#include <unistd.h>

#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <atomic>

#include "output/output_file.h"
#include "output/qt/cups_queue.h"
#include "output/qt/output_file_device.h"
#include "output/qt/qt_picture.h"
#include "output/qt/qt_sheet_surface.h"
#include "vurna_version.h"

namespace vurna {

namespace {

constexpr double kTwipsPerMillimetre = 1440.0 / 25.4;

QPageLayout::Orientation qt_orientation(int o) {
  return o == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A fresh name for the temporary PDF of a spooler job.
std::string spool_file_name() {
  static std::atomic<unsigned> serial{0};
  return (QDir::tempPath() + "/vurna-job-" + QString::number(::getpid()) + "-" +
          QString::number(serial++) + ".pdf")
      .toStdString();
}

// The spooler's options for the dialog's choices.
SpoolOptions spool_options(const QPrinter& printer, const PrintChoice& choice) {
  SpoolOptions o;
  o.emplace_back("copies", std::to_string(std::max(choice.copies, 1)));
  o.emplace_back("collate", choice.collate ? "true" : "false");
  o.emplace_back("multiple-document-handling", choice.collate
                                                   ? "separate-documents-collated-copies"
                                                   : "separate-documents-uncollated-copies");
  switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: o.emplace_back("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: o.emplace_back("sides", "two-sided-short-edge"); break;
    case QPrinter::DuplexNone: o.emplace_back("sides", "one-sided"); break;
    default: break;
  }
  // The document is drawn for the printer's paper and margins already.
  o.emplace_back("print-scaling", "none");
  return o;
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

QtPrinterDevice::~QtPrinterDevice() { finish_document(false); }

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

void QtPrinterDevice::print_to_pdf(const QString& path, QPageSize::PageSizeId paper) {
  if (document_open()) return;
  printer_.setOutputFormat(QPrinter::PdfFormat);
  printer_.setOutputFileName(path);
  printer_.setPageSize(QPageSize(paper));
  printer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  has_printer_ = false;
}

bool QtPrinterDevice::document_open() const { return painter_ && painter_->isActive(); }

bool QtPrinterDevice::to_file() const { return printer_.outputFormat() == QPrinter::PdfFormat; }

bool QtPrinterDevice::makes_copies() const { return !to_file(); }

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

// The paper and orientation of the set-up; a file uses the whole page, a
// queue the page within the printer's own minimum margins.
QPageLayout QtPrinterDevice::document_layout() const {
  QPageLayout layout = printer_.pageLayout();
  if (to_file()) {
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF());
  } else {
    layout.setMargins(layout.minimumMargins());
  }
  return layout;
}

bool QtPrinterDevice::begin_document() {
  error_.clear();
  last_job_.clear();
  const std::string path =
      to_file() ? printer_.outputFileName().toStdString() : (spool_path_ = spool_file_name());
  if (to_file() && path.empty()) {
    error_ = "No printer is available";
    return false;
  }
  file_ = std::make_unique<OutputFile>(path);
  if (file_->failed()) {
    error_ = "cannot write " + file_->error();
    return false;
  }
  file_device_ = std::make_unique<OutputFileDevice>(*file_);
  writer_ = std::make_unique<QPdfWriter>(file_device_.get());
  writer_->setResolution(printer_.resolution());
  writer_->setPageLayout(document_layout());
  writer_->setTitle(QString::fromStdString(name_));
  writer_->setCreator(QStringLiteral(VURNA_NAME_VERSION));
  return painter_->begin(writer_.get());
}

QPainter& QtPrinterDevice::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>();
    if (!begin_document() && error_.empty()) error_ = "cannot start the document";
    painter_started();
  }
  return *painter_;
}

QPaintDevice& QtPrinterDevice::paint_device() { return printer_; }

QSizeF QtPrinterDevice::drawable_size() const {
  if (writer_) return writer_->pageLayout().paintRectPixels(writer_->resolution()).size();
  return document_layout().paintRectPixels(printer_.resolution()).size();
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
  if (p.isActive() && !writer_->newPage() && error_.empty()) error_ = "cannot start a new page";
  reset_position();
}

void QtPrinterDevice::finish_document(bool hand_over) {
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
  writer_.reset();
  file_device_.reset();
  if (file_) {
    if (hand_over && error_.empty() && !file_->commit()) error_ = "cannot write " + file_->error();
    file_.reset();  // discards the file unless it was committed
  }
  if (!spool_path_.empty()) {
    if (hand_over && error_.empty()) hand_to_spooler(spool_path_);
    ::unlink(spool_path_.c_str());
    spool_path_.clear();
  }
  choice_ = PrintChoice{};
  reset_position();
  if (pending_orientation_ != 0) set_orientation(pending_orientation_);
}

void QtPrinterDevice::hand_to_spooler(const std::string& pdf) {
  const std::string queue = printer_.printerName().toStdString();
  const SpoolAnswer answer = submit_pdf(queue, pdf, name_, spool_options(printer_, choice_));
  if (answer.job_id == 0) {
    error_ = answer.error;
    return;
  }
  last_job_ = queue + "-" + std::to_string(answer.job_id);
}

void QtPrinterDevice::end_document() {
  if (!painter_) error_.clear();  // nothing was drawn: nothing to hand over, nothing failed
  finish_document(painter_ != nullptr);
}

void QtPrinterDevice::abandon_document() {
  finish_document(false);
  error_.clear();
  last_job_.clear();
}

std::string QtPrinterDevice::output_error() const { return error_; }

std::unique_ptr<Picture> QtPrinterDevice::load_picture(const std::string& path) {
  // A bitmap keeps the size it has on the screen.
  return load_qt_picture(path, 1440.0 / screen_logical_dpi());
}

}  // namespace vurna
