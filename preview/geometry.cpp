/*
 * Turns window, paper and click sizes into twip rectangles and scroll settings for the preview
 * window. layout_window places the frame first, then hangs the page buttons and scroll bars off
 * its right and bottom edges. size_sheet and place_shadows size the sheet and its shadows.
 * set_scrolling combines the maxima and scroll_position into one setting, and sheet_offset maps a
 * chosen position back to the sheet's edge.
 */
#include "preview/geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "report/number.h"

namespace vurna::geom {

double twips_per_pixel(double logical_dpi) {
  // A NaN, infinite, zero or negative DPI falls back to 96, giving 1440 / 96 = 15 twips per pixel.
  if (!std::isfinite(logical_dpi) || logical_dpi <= 0) logical_dpi = 96;
  return kTwipsPerInch / logical_dpi;
}

double screen_zoom(double screen_height_twips) {
  // Only these exact heights change the divisor; a height of 9001 gives 2.
  if (screen_height_twips == 9000) return 2.5;
  if (screen_height_twips == 7200) return 3.5;
  return 2;
}

double outer_width(double client_width) { return client_width + kNonClientWidth; }
double outer_height(double client_height) { return client_height + kNonClientHeight; }

WindowLayout layout_window(double W, double H) {
  constexpr double kButton = kNavButtonHeight;
  constexpr double kMinFrame = 2 * kButton + 1;
  WindowLayout l;
  // The frame is inset 800 in width and 1800 in height. The designed 7440 x 5940 window gives 6640
  // x 4140; any smaller size floors at 511 (two buttons plus one).
  l.frame = {240, 700, std::max(kMinFrame, W - 800), std::max(kMinFrame, H - 1800)};
  const double x = l.frame.right();
  const double bottom = l.frame.bottom();
  // The four buttons stack upward from the frame's bottom-right corner, with b_last lowest.
  l.b_last = {x, bottom - kButton, kButton, kButton};
  l.b_down = {x, bottom - 2 * kButton, kButton, kButton};
  l.b_up = {x, bottom - 3 * kButton, kButton, kButton};
  l.b_first = {x, bottom - 4 * kButton, kButton, kButton};
  // The scroll bar fills the frame's height above the buttons; the minimum frame of 511 is shorter
  // than four buttons (1020), so the height is held at 0.
  l.vbar = {x, l.frame.top, kButton, std::max(0.0, l.frame.height - 4 * kButton)};
  l.hbar = {l.frame.left, bottom, l.frame.width, kButton};
  return l;
}

Rect size_sheet(double paper_width, double paper_height, double zoom_divisor) {
  return {kSheetHome, kSheetHome, paper_width / zoom_divisor, paper_height / zoom_divisor};
}

Shadows place_shadows(const Rect& sheet) {
  Shadows s;
  s.sombrah = {sheet.left + 40, sheet.bottom() - 10, sheet.width, kShadowHHeight};
  s.sombrav = {sheet.right(), sheet.top + 50, kShadowVWidth, sheet.height};
  return s;
}

int nearest(double v) { return round_half_even_i32(v); }

namespace {
int scroll_maximum(double sheet_extent, double frame_extent, int extra) {
  // The negated test also sends NaN to 1, like a sheet that fits.
  if (!(sheet_extent > frame_extent)) return 1;
  // One step per 400 twips of overhang, guarded against int overflow. A sheet of 12000 in a frame
  // of 4000 gives 20 steps, and 22 as a vertical maximum.
  const int steps = nearest((sheet_extent - frame_extent) / 400);
  return steps > INT_MAX - extra ? INT_MAX : steps + extra;
}
}  // namespace

int vertical_maximum(double sheet_height, double frame_height) {
  return scroll_maximum(sheet_height, frame_height, 2);
}

int horizontal_maximum(double sheet_width, double frame_width) {
  return scroll_maximum(sheet_width, frame_width, 3);
}

int scroll_position(double click_twips, int maximum, double sheet_extent) {
  maximum = std::max(1, maximum);
  // An empty or NaN extent would divide by zero, so it gives position 1.
  if (!(sheet_extent > 0)) return 1;
  // A click at 3000 on a 12000 sheet with maximum 22 gives 5.5, which rounds half-even to 6.
  const double share = click_twips * maximum / sheet_extent;
  return std::clamp(nearest(share), 1, maximum);
}

// Position 1 gives 200, the kSheetHome place; each further step moves the sheet 400 toward
// negative.
double sheet_offset(int position) { return 600 - 400 * static_cast<double>(position); }

ScrollSetting set_scrolling(const Rect& sheet, const Rect& frame, double click_x_twips,
                            double click_y_twips) {
  ScrollSetting s;
  s.v_max = vertical_maximum(sheet.height, frame.height);
  s.h_max = horizontal_maximum(sheet.width, frame.width);
  s.h_pos = scroll_position(click_x_twips, s.h_max, sheet.width);
  s.v_pos = scroll_position(click_y_twips, s.v_max, sheet.height);
  return s;
}

Rect place_hint(const Rect& button, double text_width, double text_height) {
  return {button.left + 50, button.bottom() + 50, 1.5 * text_width, 1.5 * text_height};
}

}  // namespace vurna::geom
