// What a drawing surface offers: the preview's sheet and the hint box.
//
// Coordinates are logical units of the surface's scale. Until set_scale is
// called the unit is the twip (1/1440 inch) with (0, 0) at the top-left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vurna {

// The widest line in device pixels: a line width is held within 16 bits
// signed, on the sheet and on paper alike.
inline constexpr int kMaxLineWidth = 32767;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A loaded picture with its natural size in twips.
class Picture {
 public:
  virtual ~Picture() = default;
  virtual double width_twips() const = 0;
  virtual double height_twips() const = 0;
};

// Operations shared by the sheet, the hint box and the printer.
class DrawingTarget {
 public:
  virtual ~DrawingTarget() = default;

  // (x1, y1) becomes the top-left corner of the drawable area and (x2, y2)
  // its bottom-right corner.
  virtual void set_scale(double x1, double y1, double x2, double y2) = 0;

  virtual double current_x() const = 0;
  virtual double current_y() const = 0;
  virtual void set_current_x(double x) = 0;
  virtual void set_current_y(double y) = 0;

  // Draws text with the top-left of its first character cell at the
  // position; then x becomes 0 and y moves down one line of the font.
  virtual void print_line(std::string_view text) = 0;
  virtual double text_width(std::string_view text) = 0;
  virtual double text_height(std::string_view text) = 0;

  virtual void line_to(double x, double y) = 0;
  virtual void set_line_width(int n) = 0;  // 1 .. kMaxLineWidth

  virtual void set_font_name(std::string_view name) = 0;
  virtual void set_font_size(double points) = 0;
  virtual void set_bold(bool on) = 0;
  virtual void set_italic(bool on) = 0;
  virtual void set_underline(bool on) = 0;

  // Reads a picture file; nullptr when it is missing or cannot be read.
  virtual std::unique_ptr<Picture> load_picture(const std::string& path) = 0;
};

class DrawingSurface : public DrawingTarget {
 public:
  // Fills the surface with its background colour; the position becomes (0, 0).
  virtual void clear() = 0;
  // Outline of the rectangle from the position to (x, y); the position
  // becomes (x, y).
  virtual void box_to(double x, double y) = 0;
  virtual void set_fore_color(Rgb color) = 0;
  // Draws the picture with its top-left at (x, y), stretched to w by h
  // logical units; the position stays.
  virtual void paint_picture(const Picture& picture, double x, double y, double w, double h) = 0;
  // A length in twips as logical units of the current scale, and back.
  virtual double to_logical_x(double twips) const = 0;
  virtual double to_logical_y(double twips) const = 0;
  virtual double to_twips_x(double v) const = 0;
  virtual double to_twips_y(double v) const = 0;
};

}  // namespace vurna
