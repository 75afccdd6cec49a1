// The report printer: each report item as the printer routines print it,
// and the whole report as one document.
#pragma once

#include "output/dialog_types.h"
#include "output/printer_device.h"
#include "report/report.h"

namespace vurna {

// Shows the dialog and, unless it was cancelled or failed, prints the
// report as one document in the report's own orientation: every page,
// unless the dialog left a choice of pages or copies on the printer. It is
// print_job (output/print_job.h) without progress: the one print loop.
// A document that the printer could not produce comes back as Failed with
// the printer's description.
DialogOutcome RPT_printall(const Report& report, PrinterDevice& printer, PrinterDialog& diag);

// One item as a print prints it: its font, then its routine.
void RPT_printitem(const ReportItem& item, PrinterDevice& printer);
// Only the item's font, at full size.
void RPT_printfont(const ReportItem& item, PrinterDevice& printer);

}  // namespace vurna
