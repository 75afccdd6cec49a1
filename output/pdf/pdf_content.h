// The content stream of one page: text runs, lines and boxes as PDF
// operators. Text stays in one text object until a path interrupts it;
// positions go as moves relative to the previous run, font and size only
// when they change.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "output/pdf/pdf_font.h"

namespace vurna::pdf {

// How a text run's glyphs are made when the font lacks the style asked for:
// slanted by the text matrix, emboldened by stroking the outlines as well
// as filling them.
struct TextLook {
  bool slant = false;
  // The outline's line width as a fraction of the font size; 0: filled only.
  double stroke = 0;
  // Not shown, only there to be found and copied: its shapes are drawn as
  // paths (text too large for viewers to draw as glyphs).
  bool hidden = false;
};

// A piece of a path: a move to the point (x[0], y[0]), a line to it, or a
// cubic curve through the control points 0 and 1 to the point 2.
struct PathPiece {
  enum Kind : uint8_t { Move, Line, Curve } kind = Move;
  double x[3] = {}, y[3] = {};
};

// The slant of a made-up italic: the tangent of 12 degrees, as the font
// engine slants a face on the screen.
inline constexpr double kSlant = 0.2126;

// A colour, each part 0 .. 1.
struct Rgb {
  double r = 0, g = 0, b = 0;
};

class Content {
 public:
  explicit Content(std::vector<std::unique_ptr<Font>>& fonts) : fonts_(fonts) {}

  // Starts an empty page.
  void clear();
  const std::string& bytes() const { return out_; }

  // The glyphs in order from (x, y) on the baseline, each advancing by its
  // width, in font number font at size points, made as look says.
  void text(int font, double size, double x, double y, const Glyph* glyphs, size_t count,
            const TextLook& look = {});
  // Straight line from (x1, y1) to (x2, y2), with round ends.
  void line(double x1, double y1, double x2, double y2);
  // Outline of the rectangle with corner (x, y), width w and height h.
  void box(double x, double y, double w, double h);
  // The rectangle filled.
  void fill(double x, double y, double w, double h);
  void set_line_width(double w);
  // Image number image stretched over the rectangle with corner (x, y),
  // width w and height h, only what lies within the clip rectangle showing.
  struct Rect {
    double x, y, w, h;
  };
  void image(int image, const Rect& place, const Rect& clip);
  // The path filled (nonzero winding).
  void fill_path(const std::vector<PathPiece>& pieces);
  // The rectangle filled and outlined.
  void filled_box(double x, double y, double w, double h);
  // Drawing between begin_group and end_group shows only within clip, and
  // the colours set there end with it (black before and after).
  void begin_group(const Rect& clip);
  void end_group();
  void set_colors(Rgb fill, Rgb stroke);

 private:
  void number(double v);
  void end_text();
  void begin_path();
  void rect(double x, double y, double w, double h, const char* paint);
  // Sets the text matrix, render mode and stroke width that look asks for.
  void apply_look(const TextLook& look, double size, double x, double y);

  std::vector<std::unique_ptr<Font>>& fonts_;
  std::string out_;
  bool in_text_ = false;
  double tx_ = 0, ty_ = 0;  // start of the last run, as written
  int font_ = -1;
  double size_ = -1;
  double line_width_ = 1;  // PDF's initial line width
  bool round_ends_ = false;
  bool slanted_ = false;   // the text matrix is slanted
  int render_ = 0;         // text render mode: 0 fill, 2 fill and stroke, 3 none
  struct Saved {
    double line_width;
    bool round_ends;
    int render;
  } saved_{};
};

// v with at most three decimals and no trailing zeros.
void append_number(std::string& out, double v);

}  // namespace vurna::pdf
