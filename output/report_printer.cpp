#include "output/report_printer.h"

#include "output/printer_routines.h"
#include "report/number.h"

namespace vurna {

namespace {

int16_t whole16(std::string_view text) { return round_half_even_i16(real_value(text)); }

void apply_item_font(const ReportItem& item, PrinterDevice& printer) {
  printer.set_font_name(item.font_name);
  printer.set_font_size(item.font_size);  // whole points, at full size
  printer.set_bold(item.bold);
  printer.set_italic(item.italic);
  printer.set_underline(item.underline);
}

void print_item(const ReportItem& item, PrinterDevice& printer) {
  switch (item.kind) {
    case ItemKind::GotoXY: prn_goto(printer, whole16(item.arg1), whole16(item.arg2)); break;
    case ItemKind::Print: prn_print(printer, item.arg1); break;
    case ItemKind::PrintAt: prn_print_at(printer, item.arg1, whole16(item.arg2)); break;
    case ItemKind::PrintTo: prn_print_to(printer, item.arg1, whole16(item.arg2)); break;
    case ItemKind::Skip: prn_skip(printer, whole16(item.arg1)); break;
    case ItemKind::Line: prn_line(printer, whole16(item.arg1), whole16(item.arg2)); break;
    case ItemKind::LineWidth: prn_line_width(printer, whole_value(item.arg1)); break;
    case ItemKind::Box:
      prn_box(printer, round_half_even_i16(printer.current_x()),
              round_half_even_i16(printer.current_y()), whole16(item.arg1), whole16(item.arg2));
      break;
    case ItemKind::Page: prn_new_page(printer); break;
    case ItemKind::Font: prn_font_name(printer, item.arg1); break;
    case ItemKind::Size: prn_font_size(printer, whole16(item.arg1)); break;
    case ItemKind::Bold: prn_bold(printer, item.arg1); break;
    case ItemKind::Italic: prn_italic(printer, item.arg1); break;
    case ItemKind::Underline: prn_underline(printer, item.arg1); break;
    case ItemKind::Picture: prn_picture(printer, item.arg1); break;
  }
}

}  // namespace

void RPT_printitem(const ReportItem& item, PrinterDevice& printer) {
  apply_item_font(item, printer);
  print_item(item, printer);
}

DialogOutcome RPT_printall(const Report& report, PrinterDevice& printer, PrinterDialog& diag) {
  return RPT_printall(report, printer, diag, {});
}

DialogOutcome RPT_printall(const Report& report, PrinterDevice& printer, PrinterDialog& diag,
                           const PrintProgress& progress) {
  DialogOutcome outcome =
      prn_start(printer, round_half_even_i16(report.page_width()),
                round_half_even_i16(report.page_height()), report.orientation(), diag);
  if (outcome.kind != DialogOutcome::Accepted) return outcome;
  const int32_t count = report.item_count();
  for (int32_t i = 1; i <= count; ++i) {
    if (progress) progress(i, count);
    const ReportItem item = report.item(i);
    apply_item_font(item, printer);
    print_item(item, printer);
  }
  prn_end(printer);
  const std::string error = printer.output_error();
  if (!error.empty()) return {DialogOutcome::Failed, error};
  return outcome;
}

}  // namespace vurna
