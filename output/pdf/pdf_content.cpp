#include "output/pdf/pdf_content.h"

#include <charconv>
#include <cmath>

namespace vurna::pdf {

void append_number(std::string& out, double v) {
  double r = std::round(v * 1000) / 1000;
  if (r == 0 || !std::isfinite(r)) r = 0;  // no "-0", no "nan"
  char buf[48];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 3);
  char* end = res.ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  out.append(buf, end);
}

void Content::clear() {
  out_.clear();
  in_text_ = false;
  tx_ = ty_ = 0;
  font_ = -1;
  size_ = -1;
  line_width_ = 1;
  round_ends_ = false;
  slanted_ = false;
  render_ = 0;
}

void Content::number(double v) {
  append_number(out_, v);
  out_ += ' ';
}

void Content::end_text() {
  if (!in_text_) return;
  out_ += "ET\n";
  in_text_ = false;
}

void Content::apply_look(const TextLook& look, double size, double x, double y) {
  const bool stroke = look.stroke > 0;
  if (stroke) {
    const double w = look.stroke * size;
    if (w != line_width_) {
      number(w);
      out_ += "w\n";
      line_width_ = w;
    }
  }
  const int render = look.hidden ? 3 : stroke ? 2 : 0;
  if (render != render_) {
    out_ += std::to_string(render);
    out_ += " Tr\n";
    render_ = render;
  }
  if (!look.slant && !slanted_) return;
  // A slanted run is placed by the whole text matrix; the run after it
  // starts from an upright one.
  const double rx = std::round(x * 1000) / 1000, ry = std::round(y * 1000) / 1000;
  out_ += "1 0 ";
  number(look.slant ? kSlant : 0);
  out_ += "1 ";
  number(rx);
  number(ry);
  out_ += "Tm\n";
  tx_ = rx;
  ty_ = ry;
  slanted_ = look.slant;
}

void Content::text(int font, double size, double x, double y, const Glyph* glyphs, size_t count,
                   const TextLook& look) {
  if (count == 0) return;
  if (!in_text_) {
    out_ += "BT\n";
    in_text_ = true;
    tx_ = ty_ = 0;
    font_ = -1;  // a text object starts without a font
    slanted_ = false;  // nor a text matrix
  }
  if (font != font_ || size != size_) {
    out_ += "/F";
    out_ += std::to_string(font + 1);
    out_ += ' ';
    number(size);
    out_ += "Tf\n";
    font_ = font;
    size_ = size;
  }
  const bool placed = look.slant || slanted_;
  apply_look(look, size, x, y);
  if (placed) {
    out_ += '<';
  } else {
    // Moves are taken between the positions as written, so that rounding
    // does not add up from run to run.
    const double rx = std::round(x * 1000) / 1000, ry = std::round(y * 1000) / 1000;
    number(rx - tx_);
    number(ry - ty_);
    out_ += "Td\n<";
    tx_ = rx;
    ty_ = ry;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  Font& f = *fonts_[static_cast<size_t>(font)];
  const size_t at = out_.size();
  out_.resize(at + 4 * count);
  char* p = out_.data() + at;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t id = f.use(glyphs[i]);
    p[0] = kHex[id >> 12];
    p[1] = kHex[(id >> 8) & 15];
    p[2] = kHex[(id >> 4) & 15];
    p[3] = kHex[id & 15];
    p += 4;
  }
  out_ += "> Tj\n";
}

void Content::begin_path() {
  end_text();
  if (!round_ends_) {
    out_ += "1 J 1 j\n";
    round_ends_ = true;
  }
}

void Content::set_line_width(double w) {
  if (w == line_width_) return;
  end_text();
  number(w);
  out_ += "w\n";
  line_width_ = w;
}

void Content::line(double x1, double y1, double x2, double y2) {
  begin_path();
  number(x1);
  number(y1);
  out_ += "m ";
  number(x2);
  number(y2);
  out_ += "l S\n";
}

void Content::box(double x, double y, double w, double h) {
  begin_path();
  rect(x, y, w, h, "re S\n");
}

void Content::fill(double x, double y, double w, double h) {
  end_text();
  rect(x, y, w, h, "re f\n");
}

void Content::image(int image, const Rect& place, const Rect& clip) {
  end_text();
  out_ += "q ";
  rect(clip.x, clip.y, clip.w, clip.h, "re W n\n");
  number(place.w);
  out_ += "0 0 ";
  number(place.h);
  number(place.x);
  number(place.y);
  out_ += "cm /Im";
  out_ += std::to_string(image + 1);
  out_ += " Do Q\n";
}

void Content::fill_path(const std::vector<PathPiece>& pieces) {
  if (pieces.empty()) return;
  end_text();
  for (const PathPiece& p : pieces) {
    const int points = p.kind == PathPiece::Curve ? 3 : 1;
    for (int i = 0; i < points; ++i) {
      number(p.x[i]);
      number(p.y[i]);
    }
    out_ += p.kind == PathPiece::Move ? "m\n" : p.kind == PathPiece::Line ? "l\n" : "c\n";
  }
  out_ += "f\n";
}

void Content::filled_box(double x, double y, double w, double h) {
  begin_path();
  rect(x, y, w, h, "re B\n");
}

void Content::begin_group(const Rect& clip) {
  end_text();
  saved_ = {line_width_, round_ends_, render_};
  out_ += "q ";
  rect(clip.x, clip.y, clip.w, clip.h, "re W n\n");
}

void Content::end_group() {
  end_text();
  out_ += "Q\n";
  line_width_ = saved_.line_width;
  round_ends_ = saved_.round_ends;
  render_ = saved_.render;
}

void Content::set_colors(Rgb fill, Rgb stroke) {
  end_text();
  for (const double v : {fill.r, fill.g, fill.b}) number(v);
  out_ += "rg ";
  for (const double v : {stroke.r, stroke.g, stroke.b}) number(v);
  out_ += "RG\n";
}

void Content::rect(double x, double y, double w, double h, const char* paint) {
  number(x);
  number(y);
  number(w);
  number(h);
  out_ += paint;
}

}  // namespace vurna::pdf
