/*
 * Replays report items on a printer device. Each item's stored font is applied first, then a
 * switch sends the item to its prn_ routine with numeric arguments taken as whole values. Printing
 * the whole report is handed to print_job.
 */
#include "output/report_printer.h"

#include "output/print_job.h"
#include "output/printer_routines.h"
#include "report/number.h"

namespace vurna {

namespace {

void print_item(const ReportItem& item, PrinterDevice& printer) {
  switch (item.kind) {
    case ItemKind::GotoXY: prn_goto(printer, whole_value(item.arg1), whole_value(item.arg2)); break;
    case ItemKind::Print: prn_print(printer, item.arg1); break;
    case ItemKind::PrintAt: prn_print_at(printer, item.arg1, whole_value(item.arg2)); break;
    case ItemKind::PrintTo: prn_print_to(printer, item.arg1, whole_value(item.arg2)); break;
    case ItemKind::Skip: prn_skip(printer, whole_value(item.arg1)); break;
    case ItemKind::Line: prn_line(printer, whole_value(item.arg1), whole_value(item.arg2)); break;
    case ItemKind::LineWidth: prn_line_width(printer, whole_value(item.arg1)); break;
    // A box's first corner is the printer's current position, rounded half to even, and the item's
    // two arguments give the opposite corner.
    case ItemKind::Box:
      prn_box(printer, round_half_even_i32(printer.current_x()),
              round_half_even_i32(printer.current_y()), whole_value(item.arg1),
              whole_value(item.arg2));
      break;
    case ItemKind::Page: prn_new_page(printer); break;
    case ItemKind::Font: prn_font_name(printer, item.arg1); break;
    case ItemKind::Size: prn_font_size(printer, whole_value(item.arg1)); break;
    case ItemKind::Bold: prn_bold(printer, item.arg1); break;
    case ItemKind::Italic: prn_italic(printer, item.arg1); break;
    case ItemKind::Underline: prn_underline(printer, item.arg1); break;
    case ItemKind::Picture: prn_picture(printer, item.arg1); break;
  }
}

}  // namespace

void RPT_printfont(const ReportItem& item, PrinterDevice& printer) {
  printer.set_font_name(item.font_name);
  printer.set_font_size(item.font_size);  // whole points, at full size
  printer.set_bold(item.bold);
  printer.set_italic(item.italic);
  printer.set_underline(item.underline);
}

// The font goes first so that an item always prints in its own recorded font, whatever the
// previous item left set.
void RPT_printitem(const ReportItem& item, PrinterDevice& printer) {
  RPT_printfont(item, printer);
  print_item(item, printer);
}

DialogOutcome RPT_printall(const Report& report, PrinterDevice& printer, PrinterDialog& diag) {
  return print_job(report, printer, diag);
}

}  // namespace vurna
