/*
 * Tests the pure geometry helpers, which work in twips. Covered are: the window's control layout
 * and its minimum sizes, the screen zoom chosen by height, twips per pixel from DPI, the sheet's
 * size and shadows, scroll maxima, positions and offsets, and hint placement. Rounding goes
 * through nearest, which rounds half to even and clamps to int. Each test compares exact Rects or
 * ints.
 */
#include "preview/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vurna::geom {
namespace {

// The frame is W-800 by H-1800, starting at (240,700); its bottom is 4840. The four 255-square
// buttons stack up from that bottom (4585, 4330, 4075, 3820). The vertical bar fills 700 to 3820,
// and the horizontal bar sits under the frame at its width.
TEST(WindowLayout, DesignWindowPlacesEveryControl) {
  const WindowLayout l = layout_window(7440, 5940);
  EXPECT_EQ(l.frame, (Rect{240, 700, 6640, 4140}));
  EXPECT_EQ(l.b_last, (Rect{6880, 4585, 255, 255}));
  EXPECT_EQ(l.b_down, (Rect{6880, 4330, 255, 255}));
  EXPECT_EQ(l.b_up, (Rect{6880, 4075, 255, 255}));
  EXPECT_EQ(l.b_first, (Rect{6880, 3820, 255, 255}));
  EXPECT_EQ(l.vbar, (Rect{6880, 700, 255, 3120}));
  EXPECT_EQ(l.hbar, (Rect{240, 4840, 6640, 255}));
}

// The frame never gets smaller than 511 each way: 2311-1800 = 511, and 100 clamps to 511. The
// vertical bar is the frame height minus four buttons (1020), floored at 0, so 1021 gives 1.
TEST(WindowLayout, SmallWindowsKeepTheTwoButtonMinimum) {
  struct Case { double W, H, frame_w, frame_h, vbar_h; };
  const Case cases[] = {
      {7440, 2311, 6640, 511, 0},   // height at the limit
      {7440, 2312, 6640, 512, 0},
      {7440, 100, 6640, 511, 0},
      {7440, 2820, 6640, 1020, 0},  // four buttons exactly: bar of height 0
      {7440, 2821, 6640, 1021, 1},
      {1311, 5940, 511, 4140, 3120},
      {1312, 5940, 512, 4140, 3120},
      {0, 0, 511, 511, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
    const WindowLayout l = layout_window(c.W, c.H);
    EXPECT_EQ(l.frame.width, c.frame_w);
    EXPECT_EQ(l.frame.height, c.frame_h);
    EXPECT_EQ(l.vbar.height, c.vbar_h);
    EXPECT_EQ(l.b_last.bottom(), l.frame.bottom());
    EXPECT_EQ(l.hbar.top, l.frame.bottom());
    EXPECT_EQ(l.hbar.width, l.frame.width);
  }
  // At the minimum the upper page buttons stand above the frame's top.
  const WindowLayout tiny = layout_window(7440, 1000);
  EXPECT_LT(tiny.b_first.top, tiny.frame.top);
}

// outer_width and outer_height add the non-client size back onto a client size.
TEST(WindowLayout, OuterSizeCountsTheDesignedNonClientArea) {
  EXPECT_EQ(outer_width(kDesignWindowWidth - kNonClientWidth), kDesignWindowWidth);
  EXPECT_EQ(outer_height(kDesignWindowHeight - kNonClientHeight), kDesignWindowHeight);
}

// Only exactly 9000 gives 2.5 and exactly 7200 gives 3.5; any other height, even 8999.5, gives 2.
TEST(ScreenZoom, ComparesTheHeightExactly) {
  EXPECT_EQ(screen_zoom(9000), 2.5);
  EXPECT_EQ(screen_zoom(7200), 3.5);
  EXPECT_EQ(screen_zoom(9001), 2);
  EXPECT_EQ(screen_zoom(8999.5), 2);
  EXPECT_EQ(screen_zoom(15360), 2);
  EXPECT_EQ(screen_zoom(0), 2);
}

// 1440 divided by DPI: 96 gives 15 and 144 gives 10. Zero and NaN fall back to 15.
TEST(ScreenZoom, TwipsPerPixel) {
  EXPECT_EQ(twips_per_pixel(96), 15);
  EXPECT_EQ(twips_per_pixel(144), 10);
  EXPECT_EQ(twips_per_pixel(0), 15);
  EXPECT_EQ(twips_per_pixel(std::numeric_limits<double>::quiet_NaN()), 15);
}

// The paper size is divided by the zoom and placed at (200,200): 11906/2 = 5953, and 9000/2.5 =
// 3600.
TEST(Sheet, SizedByPaperAndZoomAtHome) {
  EXPECT_EQ(size_sheet(11906, 16838, 2), (Rect{200, 200, 5953, 8419}));
  EXPECT_EQ(size_sheet(12240, 15840, 1), (Rect{200, 200, 12240, 15840}));
  EXPECT_EQ(size_sheet(9000, 7000, 2.5), (Rect{200, 200, 3600, 2800}));
}

// The horizontal shadow is at (x+40, bottom-10) with height 60, e.g. 4190 = 200+4000-10. The
// vertical shadow is at (right, y+50) with width 50.
TEST(Sheet, ShadowsHangBelowAndRight) {
  const Shadows s = place_shadows(Rect{200, 200, 3000, 4000});
  EXPECT_EQ(s.sombrah, (Rect{240, 4190, 3000, 60}));
  EXPECT_EQ(s.sombrav, (Rect{3200, 250, 50, 4000}));
  const Shadows moved = place_shadows(Rect{-200, -39400, 100, 50});
  EXPECT_EQ(moved.sombrah, (Rect{-160, -39360, 100, 60}));
  EXPECT_EQ(moved.sombrav, (Rect{-100, -39350, 50, 50}));
}

// The vertical maximum is nearest((sheet-frame)/400)+2 and the horizontal one is +3, or 1 when the
// sheet fits. For example, 3780/400 = 9.45 gives 9, so 11 and 12.
TEST(Scrolling, MaximaRoundHalfToEven) {
  struct Case { double sheet, frame; int v_max, h_max; };
  const Case cases[] = {
      {4140, 4140, 1, 1},   // no larger than the frame
      {100, 4140, 1, 1},
      {7920, 4140, 11, 12},  // 3780 / 400 = 9.45
      {5140, 4140, 4, 5},    // 1000 / 400 = 2.5 -> 2
      {5540, 4140, 6, 7},    // 1400 / 400 = 3.5 -> 4
      {4141, 4140, 2, 3},    // a hair taller: 0 steps, still scrollable
      {4340, 4140, 2, 3},    // 0.5 -> 0
      {4740, 4140, 4, 5},    // 1.5 -> 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sheet << " in " << c.frame);
    EXPECT_EQ(vertical_maximum(c.sheet, c.frame), c.v_max);
    EXPECT_EQ(horizontal_maximum(c.sheet, c.frame), c.h_max);
  }
}

// The result is nearest(click*max/extent) clamped to 1..max. For example, 2700*4/7200 = 1.5 gives
// 2 and 4500*4/7200 = 2.5 gives 2. NaN and a zero extent give 1; infinity gives max.
TEST(Scrolling, PositionTakesTheClickedShareIntoRange) {
  struct Case { double click; int max; double extent; int pos; };
  const Case cases[] = {
      {0, 11, 7920, 1},        // before any click
      {3960, 11, 7920, 6},     // half way: 5.5 -> 6
      {7920, 11, 7920, 11},
      {9000, 11, 7920, 11},    // past the edge
      {-500, 11, 7920, 1},
      {1800, 4, 7200, 1},      // exactly 1
      {2700, 4, 7200, 2},      // 1.5 -> 2
      {4500, 4, 7200, 2},      // 2.5 -> 2
      {6300, 4, 7200, 4},      // 3.5 -> 4
      {500, 1, 100, 1},
      {500, 11, 0, 1},         // no sheet
      {std::numeric_limits<double>::quiet_NaN(), 11, 7920, 1},
      {std::numeric_limits<double>::infinity(), 11, 7920, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.click << " of " << c.extent << " max " << c.max);
    EXPECT_EQ(scroll_position(c.click, c.max, c.extent), c.pos);
  }
}

// The offset is 600 minus 400 times the position: 1 gives 200 and 100 gives -39400.
TEST(Scrolling, OffsetIs600Minus400PerPosition) {
  EXPECT_EQ(sheet_offset(1), 200);
  EXPECT_EQ(sheet_offset(2), -200);
  EXPECT_EQ(sheet_offset(100), -39400);
}

// A sheet 7920 tall scrolls with a maximum of 11, but at width 6120 it fits the 6640 frame, so its
// horizontal maximum is 1. A sheet that fits both ways keeps every value at 1.
TEST(Scrolling, SetScrollingForAPortraitSheet) {
  const Rect frame{240, 700, 6640, 4140};
  const ScrollSetting none = set_scrolling(Rect{200, 200, 6120, 7920}, frame, 0, 0);
  EXPECT_EQ(none.v_max, 11);
  EXPECT_EQ(none.h_max, 1);
  EXPECT_EQ(none.v_pos, 1);
  EXPECT_EQ(none.h_pos, 1);
  const ScrollSetting low = set_scrolling(Rect{200, 200, 6120, 7920}, frame, 3000, 7000);
  EXPECT_EQ(low.v_pos, 10);  // 7000 * 11 / 7920 = 9.72
  EXPECT_EQ(low.h_pos, 1);
  const ScrollSetting small = set_scrolling(Rect{200, 200, 3000, 3000}, frame, 2000, 2000);
  EXPECT_EQ(small.v_max, 1);
  EXPECT_EQ(small.h_max, 1);
  EXPECT_EQ(small.v_pos, 1);
  EXPECT_EQ(small.h_pos, 1);
}

// The hint sits 50 right of the button's left and 50 below its bottom (240+375+50 = 665), and is
// 1.5 times the text's 1000 x 200.
TEST(Hint, HangsBelowTheButtonAtOneAndAHalfTimesTheText) {
  const Rect box = place_hint(Rect{240, 240, 375, 375}, 1000, 200);
  EXPECT_EQ(box, (Rect{290, 665, 1500, 300}));
}

// NaN gives 0, and values beyond the int range clamp to its limits.
TEST(Nearest, HalfToEvenAndClamped) {
  EXPECT_EQ(nearest(2.5), 2);
  EXPECT_EQ(nearest(3.5), 4);
  EXPECT_EQ(nearest(-1.5), -2);
  EXPECT_EQ(nearest(9.45), 9);
  EXPECT_EQ(nearest(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(nearest(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(nearest(-1e300), std::numeric_limits<int>::min());
}

}  // namespace
}  // namespace vurna::geom
