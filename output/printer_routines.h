// The printer routines: one for each kind of report item, acting on the
// printer. Positions, line counts and font sizes are 16-bit whole numbers,
// as the printer takes them; callers clamp larger values into that range.
#pragma once

#include <cstdint>
#include <string_view>

#include "output/dialog_types.h"
#include "output/printer_device.h"

namespace vurna {

// Shows the printer dialog (the printer's own); unless it was cancelled or failed, turns the
// printer to the orientation word (landscape for "HORIZONTAL" in any letter
// case, portrait otherwise), sets the scale (1, 1)-(width, height) and
// transparent fill. On Cancelled or Failed nothing on the printer changes.
DialogOutcome prn_start(PrinterDevice& printer, int16_t width, int16_t height,
                        std::string_view orientation, PrinterDialog& diag);

void prn_orientation(PrinterDevice& printer, std::string_view m);  // "ON" landscape, "OFF" portrait
void prn_font_name(PrinterDevice& printer, std::string_view name);
void prn_font_size(PrinterDevice& printer, int16_t n);
void prn_bold(PrinterDevice& printer, std::string_view m);  // exactly "ON" or "OFF"
void prn_italic(PrinterDevice& printer, std::string_view m);
void prn_underline(PrinterDevice& printer, std::string_view m);
void prn_goto(PrinterDevice& printer, int16_t x, int16_t y);
void prn_print(PrinterDevice& printer, std::string_view text);
void prn_print_at(PrinterDevice& printer, std::string_view text, int16_t x);
void prn_print_to(PrinterDevice& printer, std::string_view text, int16_t x);
void prn_skip(PrinterDevice& printer, int16_t n);  // n + 1 lines; none when negative
void prn_line(PrinterDevice& printer, int16_t x, int16_t y);
void prn_box(PrinterDevice& printer, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void prn_line_width(PrinterDevice& printer, int32_t n);  // below 1 gives 1
void prn_new_page(PrinterDevice& printer);
void prn_picture(PrinterDevice& printer, std::string_view file);  // skipped when unreadable
void prn_end(PrinterDevice& printer);

}  // namespace vurna
