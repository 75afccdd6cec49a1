/*
 * Writes a page's PDF operators as text into out_, remembering the state last written so that
 * unchanged fonts, widths, render modes and round caps are not repeated. Text operators open a BT
 * object when needed; paths, fills, images and colours close it, and closing text also closes an
 * open ActualText span. Groups pair q and Q, with the tracked state saved alongside.
 */
#include "output/pdf/pdf_content.h"

#include <charconv>
#include <cmath>

namespace vurna::pdf {

void append_number(std::string& out, double v) {
  // Rounds to thousandths, and -0 and non-finite values become 0, so -0.0004 is written 0 and
  // 12.3456 is written 12.346.
  double r = std::round(v * 1000) / 1000;
  if (r == 0 || !std::isfinite(r)) r = 0;  // no "-0", no "nan"
  char buf[48];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 3);
  // Fixed format always gives three decimals, so the trimming stops at the point at worst: 2.500
  // gives 2.5 and 3.000 gives 3.
  char* end = res.ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  out.append(buf, end);
}

void Content::clear() {
  out_.clear();
  in_text_ = false;
  in_span_ = false;
  tx_ = ty_ = 0;
  font_ = -1;
  size_ = -1;
  line_width_ = 1;
  round_ends_ = false;
  slanted_ = false;
  matrix_set_ = false;
  render_ = 0;
}

void Content::number(double v) {
  append_number(out_, v);
  out_ += ' ';
}

void Content::end_text() {
  end_actual_text();
  if (!in_text_) return;
  out_ += "ET\n";
  in_text_ = false;
}

void Content::begin_text() {
  if (in_text_) return;
  out_ += "BT\n";
  in_text_ = true;
  tx_ = ty_ = 0;
  font_ = -1;  // a text object starts without a font
  slanted_ = matrix_set_ = false;  // and upright
}

void Content::set_font(int font, double size) {
  if (font == font_ && size == size_) return;
  out_ += "/F";
  out_ += std::to_string(font + 1);
  out_ += ' ';
  number(size);
  out_ += "Tf\n";
  font_ = font;
  size_ = size;
}

void Content::move_to(double x, double y) {
  // Moves are taken between the positions as written, so that rounding
  // does not add up from run to run.
  const double rx = std::round(x * 1000) / 1000, ry = std::round(y * 1000) / 1000;
  if (slanted_ || matrix_set_) {
    // A move within a slanted matrix would slant too: the line is placed
    // by the whole matrix, and so is the first upright one after it.
    out_ += "1 0 ";
    number(slanted_ ? kSlant : 0);
    out_ += "1 ";
    number(rx);
    number(ry);
    out_ += "Tm\n";
    // An upright Tm leaves the matrix plain, so later moves can be relative Td again.
    matrix_set_ = slanted_;
  } else {
    // Offsets are taken from the last run's start: moving from (72, 700) to (72, 686) writes 0 -14
    // Td.
    number(rx - tx_);
    number(ry - ty_);
    out_ += "Td\n";
  }
  tx_ = rx;
  ty_ = ry;
}

void Content::apply_look(const TextLook& look, double size) {
  const bool stroke = look.stroke > 0;
  if (stroke) {
    // The outline width scales with the size: stroke 0.03 at 10 points writes 0.3 w. It is tracked
    // in the same line_width_ that paths use.
    const double w = look.stroke * size;
    if (w != line_width_) {
      number(w);
      out_ += "w\n";
      line_width_ = w;
    }
  }
  // Hidden takes precedence over stroking.
  const int render = look.hidden ? 3 : stroke ? 2 : 0;
  if (render != render_) {
    out_ += std::to_string(render);
    out_ += " Tr\n";
    render_ = render;
  }
  // The slant is written by the next move_to. Leaving a slant sets matrix_set_, so that move
  // writes an upright Tm rather than a Td.
  if (look.slant != slanted_) {
    matrix_set_ = matrix_set_ || slanted_;
    slanted_ = look.slant;
  }
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void append_hex(std::string& out, uint16_t v) {
  const char p[4] = {kHexDigits[v >> 12], kHexDigits[(v >> 8) & 15], kHexDigits[(v >> 4) & 15],
                     kHexDigits[v & 15]};
  out.append(p, 4);
}

}  // namespace

void Content::text(int font, double size, double x, double y, const Glyph* glyphs, size_t count,
                   const TextLook& look) {
  if (count == 0) return;
  begin_text();
  set_font(font, size);
  apply_look(look, size);
  move_to(x, y);
  out_ += '<';
  Font& f = *fonts_[static_cast<size_t>(font)];
  const size_t at = out_.size();
  // Each glyph id takes four hex digits, so the string grows once and is filled in place.
  out_.resize(at + 4 * count);
  char* p = out_.data() + at;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t id = f.use(glyphs[i]);
    p[0] = kHexDigits[id >> 12];
    p[1] = kHexDigits[(id >> 8) & 15];
    p[2] = kHexDigits[(id >> 4) & 15];
    p[3] = kHexDigits[id & 15];
    p += 4;
  }
  out_ += "> Tj\n";
}

void Content::placed_text(int font, double size, const PlacedGlyph* glyphs, size_t count,
                          const TextLook& look) {
  if (count == 0 || !(size > 0)) return;
  begin_text();
  set_font(font, size);
  apply_look(look, size);
  Font& f = *fonts_[static_cast<size_t>(font)];
  // Within one baseline a glyph that stands away from where the pen is
  // goes there by a TJ adjustment (thousandths of the size, to the left);
  // another baseline (a mark above or below) starts a new line.
  bool open = false;
  double pen = 0, line_y = 0;
  for (size_t i = 0; i < count; ++i) {
    const PlacedGlyph& g = glyphs[i];
    const uint16_t id = f.use(g.glyph);
    // A different baseline, beyond half a thousandth of a point, closes the TJ array and starts a
    // freshly positioned one.
    if (!open || std::abs(g.y - line_y) > 0.0005) {
      if (open) out_ += "] TJ\n";
      move_to(g.x, g.y);
      out_ += '[';
      open = true;
      pen = tx_;
      line_y = g.y;
    } else if (const double shift = (g.x - pen) * 1000 / size; std::abs(shift) >= 0.001) {
      out_ += ' ';
      append_number(out_, -shift);
      out_ += ' ';
      pen = g.x;
    }
    out_ += '<';
    append_hex(out_, id);
    out_ += '>';
    // A 500-unit glyph at 12 points advances the pen by 6.
    pen += g.glyph.width * size / 1000;
  }
  if (open) out_ += "] TJ\n";
}

void Content::begin_actual_text(const char16_t* text, size_t length) {
  end_actual_text();
  begin_text();
  // FEFF marks UTF-16 big-endian, and each code unit follows as four hex digits.
  out_ += "/Span << /ActualText <FEFF";
  for (size_t i = 0; i < length; ++i) append_hex(out_, static_cast<uint16_t>(text[i]));
  out_ += "> >> BDC\n";
  in_span_ = true;
}

void Content::end_actual_text() {
  if (!in_span_) return;
  out_ += "EMC\n";
  in_span_ = false;
}

void Content::begin_path() {
  end_text();
  // Round caps and joins are written once and stay until end_group restores an earlier state.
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
  // The clip applies through W n, and the matrix maps the image's unit square onto place; Q undoes
  // both.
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
    // Only curves carry three points; moves and lines use x[0] and y[0].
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
  // Only what Q restores is saved. end_text runs first, and the next text object resets the font,
  // position and slant.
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
