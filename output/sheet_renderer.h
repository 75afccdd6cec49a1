// Draws one page of a report on a preview window's sheet.
#pragma once

#include <cstdint>
#include <string>

#include "output/drawing_surface.h"
#include "report/report.h"

namespace vurna {

inline constexpr Rgb kTagColor{0, 0, 180};
inline constexpr Rgb kBlack{0, 0, 0};

// The page label: "  Page " + p + "/" + page_count.
std::string page_label(int32_t p, int32_t page_count);

// Sets the sheet's font to the one an item is drawn in at the zoom divisor;
// the preview measures a drawn text again through it.
void apply_item_font(const ReportItem& item, double zoom_divisor, DrawingSurface& sheet);

// Clears the sheet and draws page p of the report at the zoom divisor; a
// page outside 1..page_count draws the nearest page that exists. Returns the
// page label of the page drawn.
std::string PVW_printpag(const Report& report, int32_t p, double zoom_divisor,
                         DrawingSurface& sheet);

}  // namespace vurna
