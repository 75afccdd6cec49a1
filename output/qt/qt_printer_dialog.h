// The printer dialog over Qt's print dialog: the whole report by default,
// or a page range or the page on show, copies and collation, and printing to
// a PDF file. Cancel comes back distinctly.
#pragma once

#include "output/report_printer.h"

class QWidget;

namespace vurna {


class QtPrinterDialog : public PrinterDialog {
 public:
  explicit QtPrinterDialog(QWidget* parent) : parent_(parent) {}
  // printer must be a QtPrinterDevice; anything else comes back as Failed.
  DialogOutcome run(PrinterDevice& printer) override;

 private:
  QWidget* parent_;
};

}  // namespace vurna
