// Prints a whole report on the printer, through the printer dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "output/dialog_types.h"
#include "output/printer_device.h"
#include "report/report.h"

namespace vurna {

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
