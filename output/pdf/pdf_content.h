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
  // width, in font number font at size points.
  void text(int font, double size, double x, double y, const Glyph* glyphs, size_t count);
  // Glyphs each at a place of its own (points), in font number font at
  // size points: the pen moves by the glyphs' widths and is set again
  // where a glyph stands elsewhere.
  struct PlacedGlyph {
    Glyph glyph;
    double x, y;
  };
  void placed_text(int font, double size, const PlacedGlyph* glyphs, size_t count);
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

 private:
  void number(double v);
  void begin_text();
  void set_font(int font, double size);
  // Moves the start of the line to (x, y), as rounded when written.
  void move_to(double x, double y);
  void end_text();
  void begin_path();
  void rect(double x, double y, double w, double h, const char* paint);

  std::vector<std::unique_ptr<Font>>& fonts_;
  std::string out_;
  bool in_text_ = false;
  bool in_span_ = false;
  double tx_ = 0, ty_ = 0;  // start of the last run, as written
  int font_ = -1;
  double size_ = -1;
  double line_width_ = 1;  // PDF's initial line width
  bool round_ends_ = false;
};

// v with at most three decimals and no trailing zeros.
void append_number(std::string& out, double v);

}  // namespace vurna::pdf
