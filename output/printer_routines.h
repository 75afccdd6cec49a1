// The printer routines: one for each kind of report item, acting on the
// printer. Positions, line counts, font sizes and the page size are 32-bit
// whole numbers, the range the sheet draws in, so that the paper puts every
// item where the sheet shows it at any page size.
#pragma once

#include <cstdint>
#include <string_view>

#include "output/dialog_types.h"
#include "output/printer_device.h"

namespace vurna {

// Sets the printer up for a document, after its dialog was accepted: turns
// it to the orientation word (landscape for "HORIZONTAL" in any letter
// case, portrait otherwise), sets the scale (1, 1)-(width, height) and
// transparent fill.
void prn_start(PrinterDevice& printer, int32_t width, int32_t height, std::string_view orientation);

void prn_orientation(PrinterDevice& printer, std::string_view m);  // "ON" landscape, "OFF" portrait
void prn_font_name(PrinterDevice& printer, std::string_view name);
void prn_font_size(PrinterDevice& printer, int32_t n);
void prn_bold(PrinterDevice& printer, std::string_view m);  // exactly "ON" or "OFF"
void prn_italic(PrinterDevice& printer, std::string_view m);
void prn_underline(PrinterDevice& printer, std::string_view m);
void prn_goto(PrinterDevice& printer, int32_t x, int32_t y);
void prn_print(PrinterDevice& printer, std::string_view text);
void prn_print_at(PrinterDevice& printer, std::string_view text, int32_t x);
void prn_print_to(PrinterDevice& printer, std::string_view text, int32_t x);
void prn_skip(PrinterDevice& printer, int32_t n);  // n + 1 lines; none when negative
void prn_line(PrinterDevice& printer, int32_t x, int32_t y);
void prn_box(PrinterDevice& printer, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void prn_line_width(PrinterDevice& printer, int32_t n);  // below 1 gives 1
void prn_new_page(PrinterDevice& printer);  // new_page, then prn_page_blank
// What begins every page after the first: a single blank, so that the page
// has output of its own, then the position (0, 0).
void prn_page_blank(PrinterDevice& printer);
void prn_picture(PrinterDevice& printer, std::string_view file);  // skipped when unreadable
void prn_end(PrinterDevice& printer);

}  // namespace vurna
