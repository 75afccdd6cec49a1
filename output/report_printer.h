// Prints a whole report on the printer, through the printer dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "output/printer_device.h"
#include "report/report.h"

namespace vurna {

struct [[nodiscard]] DialogOutcome {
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

// A dialog that accepts at once, for printing without asking anyone (a PDF
// file or a named queue chosen beforehand).
class AcceptingPrinterDialog : public PrinterDialog {
 public:
  DialogOutcome run(PrinterDevice&) override { return {DialogOutcome::Accepted, {}}; }
};

// Told the index of each item before it is printed, and the item count.
using PrintProgress = std::function<void(int32_t item, int32_t item_count)>;

// Shows the dialog and, unless it was cancelled or failed, replays every
// item of the report on the printer as one document in the report's own
// orientation. Returns the dialog's outcome so that the caller can report a
// failure; a document that the printer could not produce comes back as
// Failed with the printer's description.
DialogOutcome RPT_printall(const Report& report, PrinterDevice& printer, PrinterDialog& diag);
DialogOutcome RPT_printall(const Report& report, PrinterDevice& printer, PrinterDialog& diag,
                           const PrintProgress& progress);

// One item as RPT_printall prints it: its font, then its routine.
void RPT_printitem(const ReportItem& item, PrinterDevice& printer);

}  // namespace vurna
