#include "output/qt/qt_printer_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QTimer>

#include "output/qt/cups_queue.h"
#include "output/qt/qt_printer_device.h"

namespace vurna {

namespace {

// Where Qt's print dialog keeps the spooler's options on the printer's
// engine (see QtPrinterDevice).
constexpr auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The pages, copies and collation that the dialog left on the QPrinter.
PrintChoice choice_of(const QPrinter& printer, int32_t current_page) {
  PrintChoice c;
  c.copies = std::max(printer.copyCount(), 1);
  c.collate = printer.collateCopies();
  switch (printer.printRange()) {
    case QPrinter::CurrentPage: c.pages.push_back({current_page, current_page}); break;
    case QPrinter::PageRange:
      for (const QPageRanges::Range& r : printer.pageRanges().toRangeList())
        c.pages.push_back({r.from, r.to});
      break;
    default: break;
  }
  return c;
}

// A PDF file gets the pages in their own order: the spooler reverses them
// for a queue, nothing does for a file. So "Reverse" is offered for a queue
// only. (Qt's dialog itself offers the page set for a queue only.)
void offer_reverse_for_queues_only(QPrintDialog& dialog) {
  auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
  auto* reverse = dialog.findChild<QCheckBox*>(QStringLiteral("reverse"));
  if (printers == nullptr || reverse == nullptr) return;
  const QStringList queues = QPrinterInfo::availablePrinterNames();
  const auto follow = [printers, reverse, queues] {
    const bool to_file = !queues.contains(printers->currentText());
    if (to_file) reverse->setChecked(false);
    reverse->setEnabled(!to_file);
  };
  QObject::connect(printers, &QComboBox::currentIndexChanged, reverse, follow);
  // The dialog adds "Print to File" and picks its entry when it shows.
  QTimer::singleShot(0, reverse, follow);
}

// Qt's dialog puts its own first pick (the default queue, else the first
// queue) on the printer as it is made. The last destination is put back so
// that the dialog offers it again: the file, or the queue, chosen last.
// Without a default and with no queue chosen yet, that is "Print to File",
// never whichever queue comes first.
void offer_last_destination(QPrintDialog& dialog, QPrinter& chosen, bool to_file,
                            const QString& queue, const QString& file) {
  if (to_file) {
    chosen.setOutputFormat(QPrinter::PdfFormat);
    if (!file.isEmpty()) chosen.setOutputFileName(file);
    // Qt's dialog may have put its first queue on the printer as it was
    // made; "Print to File", the list's last entry, is there once it shows.
    QTimer::singleShot(0, &dialog, [&dialog, file] {
      auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
      if (printers != nullptr && printers->count() > 0) printers->setCurrentIndex(printers->count() - 1);
      auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
      if (name != nullptr && !file.isEmpty()) name->setText(file);
    });
    return;
  }
  auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
  const int at = printers == nullptr ? -1 : printers->findText(queue);
  if (at >= 0) printers->setCurrentIndex(at);
}

// Qt's dialog turns the page set it hands the spooler over (odd for even)
// when the first page chosen is even, for a spooler that counts the pages
// drawn; VURNA draws only the report's odd or even pages itself (see
// chosen_pages), so it is given the set as the person
// chose it.
void keep_page_set_as_chosen(QPrintDialog& dialog, QPrinter& chosen) {
  auto* set = dialog.findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
  QStringList options = chosen.printEngine()->property(kCupsOptionsKey).toStringList();
  const qsizetype at = options.indexOf(QLatin1String("page-set"));
  if (at >= 0 && at % 2 == 0 && at + 1 < options.size()) options.remove(at, 2);
  const int index = set != nullptr && set->isEnabled() && set->count() == 3 ? set->currentIndex() : 0;
  if (index == 1 || index == 2) options << QStringLiteral("page-set") << (index == 1 ? "odd" : "even");
  chosen.printEngine()->setProperty(kCupsOptionsKey, options);
}

// What a window's person chose last in its printer dialog, kept on the
// window: the queue or the file, and the queue's Properties.
constexpr const char* kLastQueue = "vurna_print_queue";
constexpr const char* kLastFile = "vurna_print_file";
constexpr const char* kLastOptions = "vurna_print_options";

// Puts on the printer the destination that the window's dialog starts on:
// the queue its person chose last (while it is there) with its Properties,
// or the file chosen last; else the default queue; else Print to File.
// Never a queue nobody chose, nor another window's choice.
void start_on_windows_choice(QtPrinterDevice& printer, const QObject& window) {
  QPrinter& p = printer.qprinter();
  const QString queue = window.property(kLastQueue).toString();
  const QVariant file = window.property(kLastFile);
  QStringList options;
  if (!queue.isEmpty() && printer.select_printer(queue)) {
    options = window.property(kLastOptions).toStringList();
  } else if (!file.isValid() && !printer.default_name().empty() &&
             printer.select_printer(QString::fromStdString(printer.default_name()))) {
    // The default, as it stands.
  } else {
    // An empty name would turn the printer back to the first queue.
    p.setOutputFormat(QPrinter::PdfFormat);
    if (!file.toString().isEmpty()) p.setOutputFileName(file.toString());
  }
  p.printEngine()->setProperty(kCupsOptionsKey, options);
}

void remember_windows_choice(QObject& window, QPrinter& chosen) {
  const bool to_file = chosen.outputFormat() == QPrinter::PdfFormat;
  window.setProperty(kLastQueue, to_file ? QVariant() : QVariant(chosen.printerName()));
  window.setProperty(kLastFile, to_file ? QVariant(chosen.outputFileName()) : QVariant());
  window.setProperty(kLastOptions, chosen.printEngine()->property(kCupsOptionsKey));
}

}  // namespace

DialogOutcome QtPrinterDialog::run() {
  if (printer_.document_open()) return {DialogOutcome::Failed, "The printer is busy"};
  // Qt's dialog asks the print server for its queues without a limit: only
  // once the server answered.
  if (const std::string silence = print_server_silence(); !silence.empty())
    return {DialogOutcome::Failed, silence + "; nothing was printed"};
  QPrinter& chosen = printer_.qprinter();
  if (parent_ != nullptr) start_on_windows_choice(printer_, *parent_);
  chosen.setPrintRange(QPrinter::AllPages);
  chosen.setPageRanges(QPageRanges());
  const bool to_file = chosen.outputFormat() == QPrinter::PdfFormat || chosen.printerName().isEmpty();
  const QString queue = chosen.printerName(), file = chosen.outputFileName();
  QPrintDialog dialog(&chosen, parent_);
  offer_last_destination(dialog, chosen, to_file, queue, file);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  dialog.setMinMax(1, std::max(printer_.page_count(), 1));
  dialog.setFromTo(1, std::max(printer_.page_count(), 1));
  offer_reverse_for_queues_only(dialog);
  if (dialog.exec() != QDialog::Accepted) return {DialogOutcome::Cancelled, {}};
  if (chosen.outputFormat() == QPrinter::PdfFormat && chosen.outputFileName().isEmpty())
    return {DialogOutcome::Failed, "No printer is available"};
  keep_page_set_as_chosen(dialog, chosen);
  if (parent_ != nullptr) remember_windows_choice(*parent_, chosen);
  printer_.set_print_choice(choice_of(chosen, printer_.current_page()));
  chosen.setPrintRange(QPrinter::AllPages);
  return {DialogOutcome::Accepted, {}};
}

}  // namespace vurna
