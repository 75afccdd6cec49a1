#include "output/qt/qt_printer_dialog.h"

#include <QPageRanges>
#include <QPrintDialog>

#include "output/qt/qt_printer_device.h"

namespace vurna {

namespace {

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

}  // namespace

DialogOutcome QtPrinterDialog::run() {
  if (printer_.document_open()) return {DialogOutcome::Failed, "The printer is busy"};
  QPrinter& chosen = printer_.qprinter();
  chosen.setPrintRange(QPrinter::AllPages);
  chosen.setPageRanges(QPageRanges());
  QPrintDialog dialog(&chosen, parent_);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  dialog.setMinMax(1, std::max(printer_.page_count(), 1));
  dialog.setFromTo(1, std::max(printer_.page_count(), 1));
  if (dialog.exec() != QDialog::Accepted) return {DialogOutcome::Cancelled, {}};
  if (chosen.outputFormat() == QPrinter::PdfFormat && chosen.outputFileName().isEmpty())
    return {DialogOutcome::Failed, "No printer is available"};
  printer_.set_print_choice(choice_of(chosen, printer_.current_page()));
  chosen.setPrintRange(QPrinter::AllPages);
  return {DialogOutcome::Accepted, {}};
}

}  // namespace vurna
