/*
 * Draws one report page on a sheet. For each item of the page it sets the item's font at the zoom
 * divisor, tints tagged items, and runs the item's drawing step. Font, size, style and page items
 * draw nothing, because their effect arrives through each item's stored font.
 */
#include "output/sheet_renderer.h"

#include <algorithm>
#include <memory>

#include "output/skip_lines.h"
#include "report/number.h"
#include "report/text.h"

namespace vurna {

std::string page_label(int32_t p, int32_t page_count) {
  return "  Page " + std::to_string(p) + "/" + std::to_string(page_count);
}

// At zoom divisor 2, a 12-point item is set at 6 points.
void apply_item_font(const ReportItem& item, double zoom_divisor, DrawingSurface& sheet) {
  sheet.set_font_name(item.font_name);
  sheet.set_font_size(item.font_size / zoom_divisor);
  sheet.set_bold(item.bold);
  sheet.set_italic(item.italic);
  sheet.set_underline(item.underline);
}

namespace {

void draw_picture(const ReportItem& item, double zoom_divisor, DrawingSurface& sheet) {
  // The file may have gone since the command arrived: then the page is drawn
  // without it.
  const std::unique_ptr<Picture> picture = sheet.load_picture(std::string(item.arg1));
  if (!picture) return;
  // The picture's twip size is divided by the zoom divisor, as font sizes are, then turned into
  // the sheet's logical units.
  const double w = sheet.to_logical_x(picture->width_twips() / zoom_divisor);
  const double h = sheet.to_logical_y(picture->height_twips() / zoom_divisor);
  sheet.paint_picture(*picture, sheet.current_x(), sheet.current_y(), w, h);
}

void draw_item(const ReportItem& item, double zoom_divisor, DrawingSurface& sheet) {
  switch (item.kind) {
    case ItemKind::GotoXY:
      sheet.set_current_x(real_value(item.arg1));
      sheet.set_current_y(real_value(item.arg2));
      break;
    case ItemKind::Print:
      sheet.print_line(item.arg1);
      break;
    case ItemKind::PrintAt:
      sheet.set_current_x(whole_value(item.arg2));
      sheet.print_line(item.arg1);
      break;
    case ItemKind::PrintTo:
      // Right-aligns the text at arg2: with arg2 at 5000 and a text 1200 wide, printing starts at
      // 3800.
      sheet.set_current_x(whole_value(item.arg2) - sheet.text_width(item.arg1));
      sheet.print_line(item.arg1);
      break;
    case ItemKind::Skip:
      skip_lines(sheet, whole_value(item.arg1));
      break;
    case ItemKind::Line:
      sheet.line_to(whole_value(item.arg1), whole_value(item.arg2));
      break;
    case ItemKind::Box:
      sheet.box_to(whole_value(item.arg1), whole_value(item.arg2));
      break;
    case ItemKind::LineWidth:
      // The sheet holds at most the largest 16-bit width.
      sheet.set_line_width(std::clamp(whole_value(item.arg1), 1, kMaxLineWidth));
      break;
    case ItemKind::Picture:
      draw_picture(item, zoom_divisor, sheet);
      break;
    case ItemKind::Page: case ItemKind::Font: case ItemKind::Size:
    case ItemKind::Bold: case ItemKind::Italic: case ItemKind::Underline:
      break;
  }
}

}  // namespace

std::string PVW_printpag(const Report& report, int32_t p, double zoom_divisor,
                         DrawingSurface& sheet) {
  p = std::clamp(p, 1, report.page_count());
  sheet.clear();
  // Items are numbered from 1; the page's items run from page_start(p) up to the first item of a
  // later page.
  for (int32_t i = report.page_start(p); i <= report.item_count(); ++i) {
    const ReportItem item = report.item(i);
    if (item.page > p) break;
    apply_item_font(item, zoom_divisor, sheet);
    const bool tagged = item.tagged();
    // Tagged items draw in kTagColor, and the colour goes back to black before the next item.
    if (tagged) sheet.set_fore_color(kTagColor);
    draw_item(item, zoom_divisor, sheet);
    if (tagged) sheet.set_fore_color(kBlack);
  }
  return page_label(p, report.page_count());
}

}  // namespace vurna

