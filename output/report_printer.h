// Prints a whole report on the printer, through the printer dialog.
#pragma once

#include <string>

#include "output/printer_device.h"
#include "report/report.h"

namespace vurna {

struct DialogOutcome {
  enum Kind { Accepted, Cancelled, Failed };
  Kind kind = Cancelled;
  std::string description;  // what went wrong, for Failed
};

// The printer dialog: modal; offers neither a selection nor a page range.
// On Accepted the chosen printer (and its set-up) is in force on the
// printer device for the output that follows.
class PrinterDialog {
 public:
  virtual ~PrinterDialog() = default;
  virtual DialogOutcome run(PrinterDevice& printer) = 0;
};

// Shows the dialog and, unless it was cancelled or failed, replays every
// item of the report on the printer as one document in the report's own
// orientation. Returns the dialog's outcome so that the caller can report a
// failure.
DialogOutcome RPT_printall(const Report& report, PrinterDevice& printer, PrinterDialog& diag);

}  // namespace vurna
