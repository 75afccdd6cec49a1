#include "output/print_job.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "output/printer_routines.h"
#include "report/number.h"

namespace vurna {

namespace {

// The line width that each page starts with: that of the last LINEWIDTH
// item before the page, 1 before any. Index p - 1 for page p.
std::vector<int32_t> widths_at_page_starts(const Report& report, int32_t last_page) {
  std::vector<int32_t> widths;
  int32_t width = 1;
  int32_t page = 1;
  widths.push_back(width);
  for (int32_t i = 1; i <= report.item_count() && page < last_page; ++i) {
    const ReportItem item = report.item(i);
    while (page < item.page && page < last_page) {
      widths.push_back(width);
      ++page;
    }
    if (item.kind == ItemKind::LineWidth) width = std::clamp(whole_value(item.arg1), 1, kMaxLineWidth);
  }
  while (page < last_page) {
    widths.push_back(width);
    ++page;
  }
  return widths;
}

// The items of page p, without the PAGE item that ends it.
void replay_page(const Report& report, int32_t p, PrinterDevice& printer) {
  for (int32_t i = report.page_start(p); i <= report.item_count(); ++i) {
    const ReportItem item = report.item(i);
    if (item.page > p || item.kind == ItemKind::Page) break;
    RPT_printitem(item, printer);
  }
}

// Opens report page p as the document's first page or as a later one,
// exactly as it opens in a print of the whole report: with the line width
// of the last LINEWIDTH before it, and after the first page through the
// PAGE item that ends the page before (the single blank in that item's
// font, then the position (0, 0)). The document opens even when nothing
// is drawn on the page, so that every page chosen comes out.
void open_page(const Report& report, int32_t p, bool first, int32_t width, PrinterDevice& printer) {
  printer.set_line_width(width);
  if (first) {
    printer.open_document();
    printer.set_current_x(0);  // where a document begins
    printer.set_current_y(0);
  }
  if (p == 1) {
    if (!first) printer.new_page();
    return;
  }
  const ReportItem brk = report.item(report.page_start(p) - 1);
  if (!first) {
    RPT_printitem(brk, printer);  // the page break itself
    return;
  }
  RPT_printfont(brk, printer);
  prn_page_blank(printer);
}

bool read_page_number(std::string_view text, int32_t& page) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), page);
  return ec == std::errc() && end == text.data() + text.size() && page >= 1;
}

}  // namespace

std::vector<int32_t> chosen_pages(const PrintChoice& choice, int32_t page_count) {
  std::vector<bool> wanted(static_cast<size_t>(std::max(page_count, 0)), choice.pages.empty());
  for (const PageSpan& s : choice.pages) {
    const int32_t first = std::max(s.first, 1), last = std::min(s.last, page_count);
    for (int32_t p = first; p <= last; ++p) wanted[static_cast<size_t>(p - 1)] = true;
  }
  using Set = PrintChoice::PageSet;
  std::vector<int32_t> pages;
  for (int32_t p = 1; p <= page_count; ++p)
    if (wanted[static_cast<size_t>(p - 1)] && (choice.page_set == Set::All || (p % 2 == 1) == (choice.page_set == Set::Odd)))
      pages.push_back(p);
  return pages;
}

std::vector<int32_t> page_sequence(const std::vector<int32_t>& pages, int copies, bool collate) {
  std::vector<int32_t> seq;
  copies = std::max(copies, 1);
  seq.reserve(pages.size() * static_cast<size_t>(copies));
  if (collate) {
    for (int c = 0; c < copies; ++c) seq.insert(seq.end(), pages.begin(), pages.end());
  } else {
    for (int32_t p : pages) seq.insert(seq.end(), static_cast<size_t>(copies), p);
  }
  return seq;
}

bool parse_page_spans(const std::string& text, std::vector<PageSpan>& spans, std::string& error) {
  std::vector<PageSpan> out;
  std::string_view rest(text);
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view part = rest.substr(0, comma);
    const size_t dash = part.find('-');
    PageSpan s;
    bool ok;
    if (dash == std::string_view::npos) {
      ok = read_page_number(part, s.first);
      s.last = s.first;
    } else {
      const std::string_view a = part.substr(0, dash), b = part.substr(dash + 1);
      s.first = 1;
      s.last = std::numeric_limits<int32_t>::max();
      ok = (a.empty() || read_page_number(a, s.first)) && (b.empty() || read_page_number(b, s.last)) &&
           !(a.empty() && b.empty()) && s.first <= s.last;
    }
    if (!ok) {
      error = "'" + text + "' is not a list of pages such as 2-5,9";
      return false;
    }
    out.push_back(s);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  spans = std::move(out);
  return true;
}

DialogOutcome print_job(const Report& report, PrinterDevice& printer, PrinterDialog& diag,
                        const PageProgress& progress) {
  const DialogOutcome outcome = diag.run();
  if (outcome.kind != DialogOutcome::Accepted) return outcome;
  prn_start(printer, round_half_even_i32(report.page_width()), round_half_even_i32(report.page_height()),
            report.orientation());
  const PrintChoice choice = printer.print_choice();
  const std::vector<int32_t> pages = chosen_pages(choice, report.page_count());
  const bool by_hand = !printer.makes_copies();
  const std::vector<int32_t> seq =
      page_sequence(pages, by_hand ? choice.copies : 1, choice.collate);
  const std::vector<int32_t> widths =
      widths_at_page_starts(report, pages.empty() ? 1 : pages.back());
  for (size_t n = 0; n < seq.size(); ++n) {
    const int32_t p = seq[n];
    open_page(report, p, n == 0, widths[static_cast<size_t>(p - 1)], printer);
    replay_page(report, p, printer);
    if (progress && !progress(static_cast<int64_t>(n + 1), static_cast<int64_t>(seq.size()))) {
      printer.abandon_document();
      return {DialogOutcome::Cancelled, {}};
    }
  }
  prn_end(printer);
  const std::string error = printer.output_error();
  if (!error.empty()) return {DialogOutcome::Failed, error};
  return outcome;
}

}  // namespace vurna
