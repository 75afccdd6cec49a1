#include "output/qt/qt_printer_dialog.h"

#include <QPrintDialog>

#include "output/qt/qt_printer_device.h"

namespace vurna {

DialogOutcome QtPrinterDialog::run(PrinterDevice& printer) {
  auto* device = dynamic_cast<QtPrinterDevice*>(&printer);
  if (device == nullptr) return {DialogOutcome::Failed, "The printer cannot be set up here"};
  if (device->document_open()) return {DialogOutcome::Failed, "The printer is busy"};
  QPrintDialog dialog(&device->qprinter(), parent_);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  if (dialog.exec() != QDialog::Accepted) return {DialogOutcome::Cancelled, {}};
  QPrinter& chosen = device->qprinter();
  if (chosen.outputFormat() == QPrinter::PdfFormat && chosen.outputFileName().isEmpty())
    return {DialogOutcome::Failed, "No printer is available"};
  chosen.setPrintRange(QPrinter::AllPages);
  return {DialogOutcome::Accepted, {}};
}

}  // namespace vurna
