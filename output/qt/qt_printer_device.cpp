#include "output/qt/qt_printer_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <cerrno>
#include <cstring>

#include "output/output_file.h"
#include "output/print_job.h"
#include "output/qt/cups_queue.h"
#include "output/qt/output_file_device.h"
#include "output/qt/pdf_printer_device.h"
#include "output/qt/pdf_report_scan.h"
#include "output/qt/qt_picture.h"
#include "output/qt/qt_sheet_surface.h"
#include "vurna_version.h"

namespace vurna {

namespace {

constexpr double kTwipsPerMillimetre = 1440.0 / 25.4;

QPageLayout::Orientation qt_orientation(int o) {
  return o == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Qt's print dialog keeps the CUPS options it sets (page set, pages per
// sheet and their layout, job options, the printer's own options from
// Properties) on the printer's engine under this key, as name, value, ...
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The options of the dialog's that VURNA carries out itself, by drawing
// only the pages chosen: the spooler is not told them, or it would choose
// again among the pages drawn.
bool drawn_by_vurna(const QString& option) {
  return option == QLatin1String("page-ranges") || option == QLatin1String("page-set");
}

QStringList dialog_options(const QPrinter& printer) {
  return printer.printEngine()->property(kCupsOptions).toStringList();
}

// The pages the choice selects, only the odd or the even report pages among
// them when the dialog's page set says so.
PrintChoice with_page_set(PrintChoice choice, const QStringList& dialog, int32_t page_count) {
  const qsizetype at = dialog.indexOf(QLatin1String("page-set"));
  if (at < 0 || at % 2 != 0 || at + 1 >= dialog.size()) return choice;
  const QString set = dialog[at + 1];
  if (set != QLatin1String("odd") && set != QLatin1String("even")) return choice;
  const int32_t parity = set == QLatin1String("odd") ? 1 : 0;
  std::vector<PageSpan> pages;
  for (int32_t p : chosen_pages(choice, page_count))
    if (p % 2 == parity) pages.push_back({p, p});
  // Pages chosen of which none is odd (or even): nothing is drawn rather
  // than every page.
  if (pages.empty()) pages.push_back({page_count + 1, page_count + 1});
  choice.pages = std::move(pages);
  return choice;
}

// The spooler's options for every choice the dialog stores, but the pages
// (see drawn_by_vurna). Where the dialog's options name the same option,
// the later one holds.
SpoolOptions spool_options(const QPrinter& printer, const PrintChoice& choice) {
  SpoolOptions o;
  const QStringList dialog = dialog_options(printer);
  for (qsizetype i = 0; i + 1 < dialog.size(); i += 2)
    if (!drawn_by_vurna(dialog[i])) o.emplace_back(dialog[i].toStdString(), dialog[i + 1].toStdString());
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
  if (printer.pageOrder() == QPrinter::LastPageFirst) o.emplace_back("outputorder", "reverse");
  const QPageSize paper = printer.pageLayout().pageSize();
  if (paper.isValid() && !paper.key().isEmpty()) o.emplace_back("media", paper.key().toStdString());
  // The document is drawn for the printer's paper and margins already.
  o.emplace_back("print-scaling", "none");
  return o;
}

// The paper of the locale: Letter where it measures in inches, else A4.
QPageSize::PageSizeId locale_paper() {
  return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                             : QPageSize::A4;
}

}  // namespace

// A QPrinter asks the print server for its default printer as it is made,
// without a limit; made without one, it starts writing PDF.
QtPrinterDevice::QtPrinterDevice() : printer_((NoPrintServer(), QPrinter::HighResolution)) {
  printer_.setPageSize(QPageSize(locale_paper()));
  printer_.setFullPage(false);
  printer_.setPageOrientation(QPageLayout::Portrait);
}

QtPrinterDevice::~QtPrinterDevice() { finish_document(false); }

bool QtPrinterDevice::printer_available() const { return !queue_names().empty(); }

std::string QtPrinterDevice::use_default_printer() {
  take_default(default_queue());
  return default_.refusal;
}

void QtPrinterDevice::use_default_printer_later() {
  default_lookup_ = std::make_unique<DefaultQueueLookup>([this](const DefaultQueue& found) {
    // A destination chosen meanwhile stays.
    if (printer_.printerName().isEmpty() && printer_.outputFileName().isEmpty()) take_default(found);
  });
}

// Only a default that the user or the administrator set is taken: with
// none, nothing prints until a printer is named.
void QtPrinterDevice::take_default(const DefaultQueue& found) {
  default_ = found;
  if (found.name.empty() || select_printer(QString::fromStdString(found.name))) return;
  default_.refusal = selection_refusal_;
}

bool QtPrinterDevice::select_printer(const QString& name) {
  if (document_open()) {
    selection_refusal_ = "the printer is busy";
    return false;
  }
  // Qt asks the server without a limit: only once it answered.
  selection_refusal_ = print_server_silence();
  if (selection_refusal_.empty() && QPrinterInfo::printerInfo(name).isNull())
    selection_refusal_ = "there is no printer named '" + name.toStdString() + "'";
  if (!selection_refusal_.empty()) return false;
  printer_.setOutputFileName(QString());
  printer_.setOutputFormat(QPrinter::NativeFormat);
  printer_.setPrinterName(name);
  return true;
}

void QtPrinterDevice::print_to_pdf(const QString& path, QPageSize::PageSizeId paper) {
  if (document_open()) return;
  printer_.setOutputFormat(QPrinter::PdfFormat);
  printer_.setOutputFileName(path);
  printer_.setPageSize(QPageSize(paper));
  printer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool QtPrinterDevice::document_open() const {
  return (painter_ && painter_->isActive()) || (own_ && own_->document_open());
}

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

QSizeF paper_twips(const QPageSize& paper, int orientation) {
  QSizeF size(kA4WidthTwips, kA4HeightTwips);
  if (paper.id() != QPageSize::A4) size = paper.size(QPageSize::Millimeter) * kTwipsPerMillimetre;
  return orientation == kLandscape ? size.transposed() : size;
}

double QtPrinterDevice::page_width_twips() const {
  return paper_twips(printer_.pageLayout().pageSize(), orientation()).width();
}

double QtPrinterDevice::page_height_twips() const {
  return paper_twips(printer_.pageLayout().pageSize(), orientation()).height();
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

// Where the document's bytes go: the chosen file, or an unnamed file that
// end_document() hands to the spooler. Null with error_ set on failure.
QIODevice* QtPrinterDevice::open_sink() {
  if (!to_file()) {
    spool_fd_ = open_job_file(error_);
    if (spool_fd_ < 0) return nullptr;
    spool_file_ = std::make_unique<QFile>();
    if (!spool_file_->open(spool_fd_, QIODevice::ReadWrite, QFileDevice::DontCloseHandle)) {
      error_ = "cannot write the print job: " + spool_file_->errorString().toStdString();
      return nullptr;
    }
    return spool_file_.get();
  }
  const std::string path = printer_.outputFileName().toStdString();
  if (path.empty()) {
    error_ = "No printer is available";
    return nullptr;
  }
  file_ = std::make_unique<OutputFile>(path);
  if (file_->failed()) {
    error_ = "cannot write " + file_->error();
    return nullptr;
  }
  file_device_ = std::make_unique<OutputFileDevice>(*file_);
  return file_device_.get();
}

bool QtPrinterDevice::begin_document() {
  error_.clear();
  last_job_.clear();
  QIODevice* sink = open_sink();
  if (sink == nullptr) return false;
  writer_ = std::make_unique<QPdfWriter>(sink);
  writer_->setResolution(printer_.resolution());
  writer_->setPageLayout(document_layout());
  writer_->setTitle(QString::fromStdString(name_));
  writer_->setCreator(QStringLiteral(VURNA_NAME_VERSION));
  return painter_->begin(writer_.get());
}

QPageLayout QtPrinterDevice::document_layout(int orientation) {
  const QPageLayout::Orientation was = printer_.pageLayout().orientation();
  printer_.setPageOrientation(qt_orientation(orientation));
  const QPageLayout layout = document_layout();
  printer_.setPageOrientation(was);
  return layout;
}

PrinterDevice& QtPrinterDevice::document_device(const Report& report,
                                                const std::function<bool()>& go_on) {
  if (!to_file()) choice_ = with_page_set(choice_, dialog_options(printer_), report.page_count());
  own_.reset();
  if (document_open() || !pdf_writer_refusal(report, go_on).empty()) return *this;
  own_ = std::make_unique<PdfPrinterDevice>(&pictures());
  const QPageLayout portrait = document_layout(kPortrait), landscape = document_layout(kLandscape);
  if (to_file())
    own_->print_to_file(printer_.outputFileName().toStdString(), portrait, landscape);
  else
    own_->print_to_queue(printer_.printerName().toStdString(), spool_options(printer_, choice_),
                         portrait, landscape);
  own_->set_orientation(orientation());
  own_->set_print_choice(choice_);
  own_->set_document_name(name_);
  choice_ = PrintChoice{};  // handed over with the document
  error_.clear();
  last_job_.clear();
  return *own_;
}

QPainter& QtPrinterDevice::painter() {
  if (!painter_) {
    own_.reset();  // this document is drawn here
    painter_ = std::make_unique<QPainter>();
    if (!begin_document() && error_.empty()) error_ = "cannot start the document";
    painter_started();
    drawing_started();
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
  draw_picture_clipped(p, picture, target, paint_bounds(), PictureScaling::Device);
}

void QtPrinterDevice::new_page() {
  QPainter& p = painter();
  if (p.isActive() && !writer_->newPage() && error_.empty()) error_ = "cannot start a new page";
  drawing_started();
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
  if (spool_file_) {
    if (!spool_file_->flush() && error_.empty())
      error_ = "cannot write the print job: " + spool_file_->errorString().toStdString();
    spool_file_.reset();
  }
  if (spool_fd_ >= 0) {
    if (hand_over && error_.empty()) hand_to_spooler(spool_fd_);
    ::close(spool_fd_);
    spool_fd_ = -1;
  }
  choice_ = PrintChoice{};
  drawing_started();
  reset_position();
  if (pending_orientation_ != 0) set_orientation(pending_orientation_);
}

void QtPrinterDevice::hand_to_spooler(int pdf) {
  const std::string queue = printer_.printerName().toStdString();
  if (queue.empty()) {
    error_ = "no printer was chosen";
    return;
  }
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

std::string QtPrinterDevice::output_error() const { return own_ ? own_->output_error() : error_; }

Delivery QtPrinterDevice::last_delivery() const {
  if (own_) return own_->last_delivery();
  if (!error_.empty()) return {};
  if (to_file()) return {{}, {}, printer_.outputFileName().toStdString()};
  if (last_job_.empty()) return {};
  return {printer_.printerName().toStdString(), last_job_, {}};
}

std::unique_ptr<Picture> QtPrinterDevice::load_picture(const std::string& path) {
  // A bitmap keeps the size it has on the screen.
  return pictures().load(path, 1440.0 / screen_logical_dpi());
}

}  // namespace vurna
