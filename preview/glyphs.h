// The window's pictures, drawn as vector shapes so that they are crisp at
// any size and device pixel ratio: the toolbar and page-button glyphs, the
// two magnifier pointers of the sheet and the program's icon.
#pragma once

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace vurna {

enum class Glyph {
  OpenFolder,      // b_open: an open folder with an arrow
  FloppyDisk,      // b_save
  Printer,         // b_print
  ArrowUpToBar,    // B_first
  Minus,           // B_up
  Plus,            // b_down
  ArrowDownToBar,  // B_last
  MagnifierPlus,   // the sheet's pointer while zoomed out
  MagnifierMinus,  // the sheet's pointer while zoomed in
  ProgramIcon,
};

// Draws the glyph filling box (a square works best). The page buttons'
// marks (arrows, plus and minus) are drawn in `text`, a button's text
// colour; the other glyphs keep their own colours.
void draw_glyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& text = {});

// An icon that draws the glyph afresh at whatever size and pixel ratio it is
// asked for, the page buttons' marks in the palette's button-text colour in
// force then; its disabled form is a grey silhouette.
QIcon glyph_icon(Glyph glyph);

// The program's icon.
QIcon program_icon();

// The 32 x 32 magnifier pointers, with the hot spot at the lens's centre.
QCursor magnifier_cursor(bool plus, qreal device_pixel_ratio);
// What a pointer's hot spot is multiplied by for the window system in use.
qreal pointer_hot_spot_scale(qreal device_pixel_ratio);
inline constexpr int kPointerSize = 32;

}  // namespace vurna
