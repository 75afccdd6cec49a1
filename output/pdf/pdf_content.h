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

class Content {
 public:
  explicit Content(std::vector<std::unique_ptr<Font>>& fonts) : fonts_(fonts) {}

  // Starts an empty page.
  void clear();
  const std::string& bytes() const { return out_; }

  // The glyphs in order from (x, y) on the baseline, each advancing by its
  // width, in font number font at size points.
  void text(int font, double size, double x, double y, const Glyph* glyphs, size_t count);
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
  void end_text();
  void begin_path();
  void rect(double x, double y, double w, double h, const char* paint);

  std::vector<std::unique_ptr<Font>>& fonts_;
  std::string out_;
  bool in_text_ = false;
  double tx_ = 0, ty_ = 0;  // start of the last run, as written
  int font_ = -1;
  double size_ = -1;
  double line_width_ = 1;  // PDF's initial line width
  bool round_ends_ = false;
};

// v with at most three decimals and no trailing zeros.
void append_number(std::string& out, double v);

}  // namespace vurna::pdf
