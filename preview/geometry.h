// The preview window's geometry rules as plain functions of numbers.
//
// Everything here is in twips (1/1440 inch) unless a name says otherwise.
// The window applies these results to its widgets; nothing here knows about
// widgets, so each rule can be checked on its own.
#pragma once

namespace vurna::geom {

struct Rect {
  double left = 0, top = 0, width = 0, height = 0;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// --- screen ---------------------------------------------------------------

inline constexpr double kTwipsPerInch = 1440;

// Twips per logical pixel at a logical DPI (15 at 96 DPI); 96 DPI when the
// value given is not a usable DPI.
double twips_per_pixel(double logical_dpi);

// The zoom divisor of the reduced view for a screen height in twips: 9000
// gives 2.5, 7200 gives 3.5, any other height 2.
double screen_zoom(double screen_height_twips);

// --- window layout --------------------------------------------------------

inline constexpr double kNavButtonHeight = 255;

// The designed outer size of the preview window.
inline constexpr double kDesignWindowWidth = 7440;
inline constexpr double kDesignWindowHeight = 5940;
// What the designed outer size holds besides the client area: the window's
// borders, and in height also its caption and menu bar.
inline constexpr double kNonClientWidth = 120;
inline constexpr double kNonClientHeight = 690;

// The outer size the layout counts with, from the size of the client area
// below the menu bar.
double outer_width(double client_width);
double outer_height(double client_height);

struct WindowLayout {
  Rect frame;
  Rect b_first, b_up, b_down, b_last;
  Rect vbar, hbar;
};

// Places the frame, the four page buttons and the two scroll bars for a
// window of outer size W x H. The frame never shrinks below the height of
// two page buttons plus one.
WindowLayout layout_window(double W, double H);

// --- sheet ----------------------------------------------------------------

// Where the sheet stands in the frame right after it is sized.
inline constexpr double kSheetHome = 200;

// The sheet's size: the paper size reduced by the zoom divisor.
Rect size_sheet(double paper_width, double paper_height, double zoom_divisor);

struct Shadows {
  Rect sombrah;  // below the sheet, 60 high
  Rect sombrav;  // right of the sheet, 50 wide
};
inline constexpr double kShadowHHeight = 60;
inline constexpr double kShadowVWidth = 50;

// The shadow strips for a sheet at its current place and size.
Shadows place_shadows(const Rect& sheet);

// --- scrolling ------------------------------------------------------------

// Nearest whole number, an exact half going to the even neighbour; values
// beyond the int range are clamped, and a value that is not a number is 0.
int nearest(double v);

// Scroll ranges run from 1 to these maxima.
int vertical_maximum(double sheet_height, double frame_height);
int horizontal_maximum(double sheet_width, double frame_width);

// The scroll position that puts a point at click_twips (a length from the
// sheet's edge) in view: nearest(click_twips * maximum / sheet_extent),
// brought into 1 .. maximum.
int scroll_position(double click_twips, int maximum, double sheet_extent);

// The sheet's left (or top) edge for a scroll position: 600 - 400 * position.
double sheet_offset(int position);

struct ScrollSetting {
  int h_max = 1, v_max = 1;
  int h_pos = 1, v_pos = 1;
};

// Both scroll bars' ranges and positions for a sheet in a frame, with the
// last click's point as lengths in twips from the sheet's top-left corner.
ScrollSetting set_scrolling(const Rect& sheet, const Rect& frame, double click_x_twips,
                            double click_y_twips);

// --- hint box -------------------------------------------------------------

// The hint box for a text extent w x h under a button: 1.5 times the text's
// size, 50 twips below the button and 50 right of its left edge.
Rect place_hint(const Rect& button, double text_width, double text_height);

}  // namespace vurna::geom
