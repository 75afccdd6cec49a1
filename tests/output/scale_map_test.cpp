// Logical-to-device mapping and the clipping that keeps huge coordinates
// away from the painting code.
#include <gtest/gtest.h>

#include <cfloat>

#include "output/scale_map.h"

using namespace vurna;

TEST(ScaleMap, AreaScalePutsTheCornersOnTheArea) {
  // (1, 1)-(80, 60) over 790 by 590 device units: 10 units per report unit.
  const ScaleMap m = area_scale(790, 590, 1, 1, 80, 60, 96);
  EXPECT_DOUBLE_EQ(m.dev_x(1), 0);
  EXPECT_DOUBLE_EQ(m.dev_y(1), 0);
  EXPECT_DOUBLE_EQ(m.dev_x(80), 790);
  EXPECT_DOUBLE_EQ(m.dev_y(60), 590);
  EXPECT_DOUBLE_EQ(m.dev_x(0), -10);  // x = 0 lies one unit left of the area
  EXPECT_DOUBLE_EQ(m.logical_len_y(25), 2.5);
}

TEST(ScaleMap, TwipsUntilAScaleAndForEmptySpans) {
  const ScaleMap twips = twip_scale(96);
  EXPECT_DOUBLE_EQ(twips.dev_x(1440), 96);
  EXPECT_DOUBLE_EQ(twips.dev_y(720), 48);
  // A page set-up of 0 by 0 (a window before its first report) keeps twips.
  const ScaleMap empty = area_scale(400, 300, 1, 1, 1, 1, 96);
  EXPECT_DOUBLE_EQ(empty.dev_x(1440), 96);
  EXPECT_DOUBLE_EQ(empty.dev_y(1440), 96);
}

TEST(ClipSegment, Cases) {
  struct Case {
    const char* name;
    Segment in;
    bool visible;
    Segment out;
  } cases[] = {
      {"inside stays", {10, 10, 20, 30}, true, {10, 10, 20, 30}},
      {"crossing the right edge", {50, 50, 150, 50}, true, {50, 50, 100, 50}},
      {"wholly outside", {150, 10, 200, 90}, false, {}},
      {"huge end point", {0, 0, 1e300, 0}, true, {0, 0, 100, 0}},
      {"diagonal through the corner", {-100, -100, 200, 200}, true, {0, 0, 100, 100}},
      {"a point inside", {5, 5, 5, 5}, true, {5, 5, 5, 5}},
      {"a point outside", {-5, 5, -5, 5}, false, {}},
  };
  for (const Case& c : cases) {
    Segment s = c.in;
    ASSERT_EQ(clip_segment(s, 0, 0, 100, 100), c.visible) << c.name;
    if (!c.visible) continue;
    EXPECT_NEAR(s.ax, c.out.ax, 1e-9) << c.name;
    EXPECT_NEAR(s.ay, c.out.ay, 1e-9) << c.name;
    EXPECT_NEAR(s.bx, c.out.bx, 1e-9) << c.name;
    EXPECT_NEAR(s.by, c.out.by, 1e-9) << c.name;
  }
  EXPECT_EQ(clamp_device(DBL_MAX), 1e9);
  EXPECT_EQ(clamp_device(-DBL_MAX), -1e9);
}
