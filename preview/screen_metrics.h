// Twips on the screen, and twip rectangles as logical pixels: the one rule
// by which every window of the program (the preview, the main window, the
// About box) places its parts. The screen's logical DPI and pixel ratio come
// with the sheet surface.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

#include "output/qt/qt_sheet_surface.h"
#include "preview/geometry.h"

namespace vurna {

// Twips per logical pixel on the primary screen.
double screen_twips_per_pixel();
// The primary screen's height in twips.
double screen_height_twips();

// A length or position in twips as whole logical pixels.
int to_pixels(double twips, double twips_per_pixel);
// A twip rectangle as pixels; its right and bottom edges are rounded on
// their own, so rectangles that touch in twips touch in pixels.
QRect to_pixels(const geom::Rect& r, double twips_per_pixel);

// The same on the primary screen.
int twips_to_px(double twips);
QSize twips_size(double width, double height);
QRect twips_rect(double left, double top, double width, double height);

// Arial at a point size: the lettering of every window's controls.
QFont arial(double points);

}  // namespace vurna
