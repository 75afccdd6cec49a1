// A drawing surface that passes everything on to the sheet and notes where
// found pieces of text land: the renderer hands each text item's own
// text to print_line, so the item is known by its text's address. It notes
// too where every text begins, so that the page's texts are found again
// where they were drawn (selecting and copying, screen readers).
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "output/drawing_surface.h"

namespace vurna {

// Where a piece of text stands, in the sheet's logical units.
struct MarkedArea {
  bool found = false;
  double x = 0, y = 0, width = 0, height = 0;
};

// One piece to mark: an item's text as the report holds it, and the bytes
// [offset, offset + length) of it.
struct WantedMark {
  std::string_view text;
  int offset = 0;
  int length = 0;
};

// Where one text was drawn: its address and size, which tell the item (they
// are compared, never read), and the position print_line started from.
struct PlacedText {
  const char* data = nullptr;
  size_t size = 0;
  double x = 0, y = 0;
};

class MatchMarker : public DrawingSurface {
 public:
  MatchMarker(DrawingSurface& sheet, std::vector<WantedMark> wanted);

  // The areas of the pieces wanted, in their order; found false for a piece
  // the page did not draw.
  const std::vector<MarkedArea>& areas() const { return areas_; }
  // Every text drawn, in the order drawn.
  std::vector<PlacedText>& placed() { return placed_; }

  void print_line(std::string_view text) override;

  void set_scale(double x1, double y1, double x2, double y2) override {
    sheet_.set_scale(x1, y1, x2, y2);
  }
  double current_x() const override { return sheet_.current_x(); }
  double current_y() const override { return sheet_.current_y(); }
  void set_current_x(double x) override { sheet_.set_current_x(x); }
  void set_current_y(double y) override { sheet_.set_current_y(y); }
  double text_width(std::string_view text) override { return sheet_.text_width(text); }
  double text_height(std::string_view text) override { return sheet_.text_height(text); }
  void line_to(double x, double y) override { sheet_.line_to(x, y); }
  void set_line_width(int n) override { sheet_.set_line_width(n); }
  void set_font_name(std::string_view name) override { sheet_.set_font_name(name); }
  void set_font_size(double points) override { sheet_.set_font_size(points); }
  void set_bold(bool on) override { sheet_.set_bold(on); }
  void set_italic(bool on) override { sheet_.set_italic(on); }
  void set_underline(bool on) override { sheet_.set_underline(on); }
  std::unique_ptr<Picture> load_picture(const std::string& path) override {
    return sheet_.load_picture(path);
  }
  void clear() override { sheet_.clear(); }
  void box_to(double x, double y) override { sheet_.box_to(x, y); }
  void set_fore_color(Rgb color) override { sheet_.set_fore_color(color); }
  void paint_picture(const Picture& picture, double x, double y, double w, double h) override {
    sheet_.paint_picture(picture, x, y, w, h);
  }
  double to_logical_x(double twips) const override { return sheet_.to_logical_x(twips); }
  double to_logical_y(double twips) const override { return sheet_.to_logical_y(twips); }
  double to_twips_x(double v) const override { return sheet_.to_twips_x(v); }
  double to_twips_y(double v) const override { return sheet_.to_twips_y(v); }

 private:
  DrawingSurface& sheet_;
  std::vector<WantedMark> wanted_;
  std::vector<MarkedArea> areas_;
  // The pieces wanted, by the address of their text.
  std::unordered_multimap<const char*, size_t> by_text_;
  std::vector<PlacedText> placed_;
};

}  // namespace vurna
