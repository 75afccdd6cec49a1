/*
 * Report printing routines: each turns one kind of report item into calls on a PrinterDevice.
 * prn_start sets the device up first and prn_end closes the document. Between them, every routine
 * acts on the device's shared current position, font style and orientation. Text routines move the
 * current x before printing, and a new page resets the position to (0, 0).
 */
#include "output/printer_routines.h"

#include <algorithm>
#include <memory>
#include <string>

#include "output/skip_lines.h"
#include "report/text.h"

namespace vurna {

namespace {

// Exactly "ON" gives true, exactly "OFF" false; anything else nothing.
template <typename Set>
void switch_word(std::string_view m, Set&& set) {
  // Matching is exact and case-sensitive: "on" or " ON" changes nothing, so the previous style
  // stays in force.
  if (m == "ON") set(true);
  else if (m == "OFF") set(false);
}

}  // namespace

void prn_start(PrinterDevice& printer, int32_t width, int32_t height, std::string_view orientation) {
  // After the dialog: the report's own orientation wins over the dialog's.
  prn_orientation(printer, equals_upper(orientation, "HORIZONTAL") ? "ON" : "OFF");
  printer.set_scale(1, 1, width, height);
  printer.set_fill_transparent();
}

void prn_orientation(PrinterDevice& printer, std::string_view m) {
  // Unlike prn_start's case-blind check, only the exact words act here; any other word leaves the
  // orientation as it was.
  if (m == "ON") printer.set_orientation(kLandscape);
  else if (m == "OFF") printer.set_orientation(kPortrait);
}

void prn_font_name(PrinterDevice& printer, std::string_view name) { printer.set_font_name(name); }

void prn_font_size(PrinterDevice& printer, int32_t n) { printer.set_font_size(n); }

void prn_bold(PrinterDevice& printer, std::string_view m) {
  switch_word(m, [&](bool on) { printer.set_bold(on); });
}

void prn_italic(PrinterDevice& printer, std::string_view m) {
  switch_word(m, [&](bool on) { printer.set_italic(on); });
}

void prn_underline(PrinterDevice& printer, std::string_view m) {
  switch_word(m, [&](bool on) { printer.set_underline(on); });
}

void prn_goto(PrinterDevice& printer, int32_t x, int32_t y) {
  printer.set_current_x(x);
  printer.set_current_y(y);
}

void prn_print(PrinterDevice& printer, std::string_view text) { printer.print_line(text); }

void prn_print_at(PrinterDevice& printer, std::string_view text, int32_t x) {
  // Only x moves; y stays wherever the device's current position already is.
  printer.set_current_x(x);
  printer.print_line(text);
}

void prn_print_to(PrinterDevice& printer, std::string_view text, int32_t x) {
  // Right-aligns the text to end at x: text 300 wide with x = 1000 starts at 700, and text wider
  // than x starts at a negative x.
  printer.set_current_x(x - printer.text_width(text));
  printer.print_line(text);
}

void prn_skip(PrinterDevice& printer, int32_t n) { skip_lines(printer, n); }

void prn_line(PrinterDevice& printer, int32_t x, int32_t y) { printer.line_to(x, y); }

void prn_box(PrinterDevice& printer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  printer.box_corners(x1, y1, x2, y2);
}

void prn_line_width(PrinterDevice& printer, int32_t n) {
  // Widths are held within 16 bits, as on the sheet; a larger one prints as
  // wide as it can.
  printer.set_line_width(std::clamp(n, 1, kMaxLineWidth));
}

void prn_new_page(PrinterDevice& printer) {
  printer.new_page();
  prn_page_blank(printer);
}

void prn_page_blank(PrinterDevice& printer) {
  printer.print_line(" ");
  printer.set_current_x(0);
  // The position is set after the blank line, so the page's first item starts at (0, 0) whatever
  // the blank did.
  printer.set_current_y(0);
}

void prn_picture(PrinterDevice& printer, std::string_view file) {
  const std::unique_ptr<Picture> picture = printer.load_picture(std::string(file));
  // A file that does not load gives no picture, so nothing is drawn and the position stays
  // unchanged.
  if (picture) printer.paint_picture(*picture, printer.current_x(), printer.current_y());
}

void prn_end(PrinterDevice& printer) { printer.end_document(); }

}  // namespace vurna
