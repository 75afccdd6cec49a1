// The printer dialog over Qt's print dialog: the whole report by default,
// or a page range or the page on show, copies and collation, and printing to
// a PDF file. Cancel comes back distinctly. Each window's dialog starts on
// what the window's person chose last (the queue, with its Properties, or
// the file), else on the default queue, else on Print to File.
#pragma once

#include "output/dialog_types.h"

class QWidget;

namespace vurna {

class QtPrinterDevice;

class QtPrinterDialog : public PrinterDialog {
 public:
  // Sets up printer, which outlives the dialog.
  QtPrinterDialog(QtPrinterDevice& printer, QWidget* parent) : printer_(printer), parent_(parent) {}
  DialogOutcome run() override;

 private:
  QtPrinterDevice& printer_;
  QWidget* parent_;
};

}  // namespace vurna
