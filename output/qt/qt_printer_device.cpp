#include "output/qt/qt_printer_device.h"

#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinterInfo>

#include "output/qt/cups_queue.h"

namespace vurna {

namespace {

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

// The choice with the dialog's page set: only the odd or the even report
// pages of those it selects.
PrintChoice with_page_set(PrintChoice choice, const QStringList& dialog) {
  const qsizetype at = dialog.indexOf(QLatin1String("page-set"));
  if (at < 0 || at % 2 != 0 || at + 1 >= dialog.size()) return choice;
  const QString set = dialog[at + 1];
  if (set == QLatin1String("odd")) choice.page_set = PrintChoice::PageSet::Odd;
  if (set == QLatin1String("even")) choice.page_set = PrintChoice::PageSet::Even;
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

QtPrinterDevice::~QtPrinterDevice() = default;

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
  set_up_ = false;
  return true;
}

void QtPrinterDevice::print_to_pdf(const QString& path, QPageSize::PageSizeId paper) {
  if (document_open()) return;
  printer_.setOutputFormat(QPrinter::PdfFormat);
  printer_.setOutputFileName(path);
  printer_.setPageSize(QPageSize(paper));
  printer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  set_up_ = false;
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
  set_up_ = false;
}

int QtPrinterDevice::orientation() const {
  if (pending_orientation_ != 0) return pending_orientation_;
  return printer_.pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
}

double QtPrinterDevice::page_width_twips() const {
  return paper_twips(printer_.pageLayout().pageSize(), orientation()).width();
}

double QtPrinterDevice::page_height_twips() const {
  return paper_twips(printer_.pageLayout().pageSize(), orientation()).height();
}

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

QPageLayout QtPrinterDevice::document_layout(int orientation) {
  const QPageLayout::Orientation was = printer_.pageLayout().orientation();
  printer_.setPageOrientation(qt_orientation(orientation));
  const QPageLayout layout = document_layout();
  printer_.setPageOrientation(was);
  return layout;
}

PrintChoice QtPrinterDevice::print_choice() const {
  // The dialog's page set (odd or even pages) is carried out by drawing
  // only those pages of the report.
  return to_file() ? choice_ : with_page_set(choice_, dialog_options(printer_));
}

void QtPrinterDevice::set_up_pdf() {
  const QPageLayout portrait = document_layout(kPortrait), landscape = document_layout(kLandscape);
  if (to_file())
    pdf_.print_to_file(printer_.outputFileName().toStdString(), portrait, landscape);
  else
    pdf_.print_to_queue(printer_.printerName().toStdString(), spool_options(printer_, choice_),
                        portrait, landscape);
  pdf_.set_orientation(orientation());
  pdf_.set_print_choice(print_choice());
  pdf_.set_document_name(name_);
  set_up_ = true;
}

PdfPrinterDevice& QtPrinterDevice::pdf() {
  if (!set_up_ && !pdf_.document_open()) set_up_pdf();
  return pdf_;
}

void QtPrinterDevice::end_document() {
  pdf().end_document();
  after_document();
}

void QtPrinterDevice::abandon_document() {
  pdf_.abandon_document();
  after_document();
}

// The choices were the document's; an orientation set while it was open
// holds from now on.
void QtPrinterDevice::after_document() {
  choice_ = PrintChoice{};
  set_up_ = false;
  if (pending_orientation_ != 0) set_orientation(pending_orientation_);
}

}  // namespace vurna
