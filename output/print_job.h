// The one print loop: the report's chosen pages (every page by default), in
// the chosen number of copies, collated or not, as one document, with
// progress and Cancel between pages. The window, vurna-render and
// RPT_printall all print through print_job.
//
// Each page is replayed from its first item on its own and comes out exactly
// as in a print of the whole report: a page after the first begins with the
// PAGE item that ends the page before (its single blank, in that item's
// font), every page at (0, 0), and lines take the width of the last
// LINEWIDTH before the page (1 when there was none: a document does not
// inherit the width of an earlier print). Every page chosen comes out, blank
// when nothing is drawn on it, so an empty report prints one blank page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "output/printer_device.h"
#include "output/report_printer.h"
#include "report/report.h"

namespace vurna {

// Told the pages done and the pages in all after each page; returns false
// to cancel the job.
using PageProgress = std::function<bool(int64_t done, int64_t total)>;

// The report's pages that the choice selects (its spans, then its odd or
// even pages), in ascending order, each once.
std::vector<int32_t> chosen_pages(const PrintChoice& choice, int32_t page_count);

// The pages in the order they go onto paper, copies included.
std::vector<int32_t> page_sequence(const std::vector<int32_t>& pages, int copies, bool collate);

// Parses "2-5,9" (also "3", "4-", "-2"); false with the reason in error for
// anything else. Pages count from 1.
bool parse_page_spans(const std::string& text, std::vector<PageSpan>& spans, std::string& error);

// Shows the dialog; unless it is cancelled or fails, prints the pages and
// copies that the printer's print_choice() holds as one document in the
// report's own orientation. progress is told after each page, never before
// the dialog was accepted. Cancel from progress abandons the document: no
// job reaches the printer and no file is written. Returns Accepted when the
// document was handed over, Cancelled, or Failed with the printer's reason.
DialogOutcome print_job(const Report& report, PrinterDevice& printer, PrinterDialog& diag,
                        const PageProgress& progress = {});

}  // namespace vurna
