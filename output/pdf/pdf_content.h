// The content stream of one page: text runs, lines and boxes as PDF
// operators. Text stays in one text object until a path interrupts it;
// positions go as moves relative to the previous run, font and size only
// when they change. Glyphs that do not stand one for one for the text they
// show (a ligature, a letter with its marks, a right-to-left word) are
// wrapped in a span that carries the text as written (ActualText), which
// is what a reader copies or searches.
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
  // The stream so far, its text object (and any span) closed.
  const std::string& bytes() {
    end_text();
    return out_;
  }

  // The glyphs in order from (x, y) on the baseline, each advancing by its
  // width, in font number font at size points, made as look says.
  void text(int font, double size, double x, double y, const Glyph* glyphs, size_t count,
            const TextLook& look = {});
  // Glyphs each at a place of its own (points), in font number font at
  // size points, made as look says: the pen moves by the glyphs' widths
  // and is set again where a glyph stands elsewhere.
  struct PlacedGlyph {
    Glyph glyph;
    double x, y;
  };
  void placed_text(int font, double size, const PlacedGlyph* glyphs, size_t count,
                   const TextLook& look = {});
  // The text drawn until end_actual_text reads as text (UTF-16).
  void begin_actual_text(const char16_t* text, size_t length);
  void end_actual_text();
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
  void begin_text();
  void set_font(int font, double size);
  // Sets the render mode and stroke width that look asks for, and whether
  // the lines that follow are slanted.
  void apply_look(const TextLook& look, double size);
  // Moves the start of the line to (x, y), as rounded when written: by the
  // whole text matrix while it is slanted or was just made upright again.
  void move_to(double x, double y);

  std::vector<std::unique_ptr<Font>>& fonts_;
  std::string out_;
  bool in_text_ = false;
  double tx_ = 0, ty_ = 0;  // start of the last run, as written
  int font_ = -1;
  double size_ = -1;
  double line_width_ = 1;  // PDF's initial line width
  bool round_ends_ = false;
  bool in_span_ = false;
  bool slanted_ = false;   // the text matrix is slanted
  bool matrix_set_ = false;  // a text matrix was set in this text object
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
