// Test doubles for the output rules: a sheet and a printer that record every
// drawing call with the state it was made in, and measure text with simple
// made-up metrics (width: characters x size / 10; line height: size / 5).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/drawing_surface.h"
#include "output/printer_device.h"
#include "output/report_printer.h"

namespace vurna::test {

struct FontState {
  std::string name = "Arial";
  double size = 10;
  bool bold = false, italic = false, underline = false;
};

// One recorded drawing call.
struct Call {
  std::string op;  // "text", "line", "box", "picture", "clear", "new_page", "end_document"
  std::string text;
  double x = 0, y = 0;    // position before the call (or first corner)
  double x2 = 0, y2 = 0;  // end point, second corner, or picture extent
  FontState font;
  Rgb color;
  int width = 1;
  int page = 0;  // printer: page of the document, from 1
};

class FakePicture : public Picture {
 public:
  FakePicture(double w, double h) : w_(w), h_(h) {}
  double width_twips() const override { return w_; }
  double height_twips() const override { return h_; }

 private:
  double w_, h_;
};

template <class Base>
class RecordingTarget : public Base {
 public:
  std::vector<Call> calls;
  // Pictures that load_picture finds, by path, with their size in twips.
  std::map<std::string, std::pair<double, double>> pictures;
  double scale_x1 = 0, scale_y1 = 0, scale_x2 = 0, scale_y2 = 0;
  bool scale_set = false;
  int line_width = 1;
  FontState font;
  Rgb color{1, 2, 3};  // the system's window-text colour, distinct from black

  static double line_height(double size) { return size / 5; }

  void set_scale(double x1, double y1, double x2, double y2) override {
    scale_x1 = x1, scale_y1 = y1, scale_x2 = x2, scale_y2 = y2;
    scale_set = true;
  }
  double current_x() const override { return x_; }
  double current_y() const override { return y_; }
  void set_current_x(double x) override { x_ = x; }
  void set_current_y(double y) override { y_ = y; }

  void print_line(std::string_view text) override {
    record("text", std::string(text), x_, y_, 0, 0);
    x_ = 0;
    y_ += line_height(font.size);
  }
  double text_width(std::string_view text) override {
    return static_cast<double>(text.size()) * font.size / 10;
  }
  double text_height(std::string_view) override { return line_height(font.size); }

  void line_to(double x, double y) override {
    record("line", {}, x_, y_, x, y);
    x_ = x, y_ = y;
  }
  void set_line_width(int n) override { line_width = n; }
  void set_font_name(std::string_view name) override { font.name = name; }
  void set_font_size(double points) override { font.size = points; }
  void set_bold(bool on) override { font.bold = on; }
  void set_italic(bool on) override { font.italic = on; }
  void set_underline(bool on) override { font.underline = on; }

  std::unique_ptr<Picture> load_picture(const std::string& path) override {
    const auto it = pictures.find(path);
    if (it == pictures.end()) return nullptr;
    return std::make_unique<FakePicture>(it->second.first, it->second.second);
  }

  // The calls of one kind, in order.
  std::vector<Call> of(const std::string& op) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }

 protected:
  void record(std::string op, std::string text, double x, double y, double x2, double y2) {
    calls.push_back(Call{std::move(op), std::move(text), x, y, x2, y2, font, color, line_width,
                         page_});
  }
  void set_position(double x, double y) { x_ = x, y_ = y; }
  int page_ = 0;

 private:
  double x_ = 0, y_ = 0;
};

// The sheet: one logical unit is 10 twips (so to_logical(t) = t / 10).
class RecordingSurface : public RecordingTarget<DrawingSurface> {
 public:
  void clear() override {
    record("clear", {}, 0, 0, 0, 0);
    set_position(0, 0);
  }
  void box_to(double x, double y) override {
    record("box", {}, current_x(), current_y(), x, y);
    set_position(x, y);
  }
  void set_fore_color(Rgb c) override { color = c; }
  void paint_picture(const Picture&, double x, double y, double w, double h) override {
    record("picture", {}, x, y, w, h);
  }
  double to_logical_x(double twips) const override { return twips / 10; }
  double to_logical_y(double twips) const override { return twips / 10; }
  double to_twips_x(double v) const override { return v * 10; }
  double to_twips_y(double v) const override { return v * 10; }
};

// The printer: A4 (swapped for landscape); a document opens with the first
// drawing call; pages count from 1.
class RecordingPrinter : public RecordingTarget<PrinterDevice> {
 public:
  int orientation_value = kPortrait;
  bool fill_transparent = false;
  int documents = 0;  // documents handed over
  int pages_in_last_document = 0;

  void set_orientation(int o) override { orientation_value = o; }
  int orientation() const override { return orientation_value; }
  double page_width_twips() const override {
    return orientation_value == kLandscape ? kA4HeightTwips : kA4WidthTwips;
  }
  double page_height_twips() const override {
    return orientation_value == kLandscape ? kA4WidthTwips : kA4HeightTwips;
  }
  void set_fill_transparent() override { fill_transparent = true; }
  void box_corners(double x1, double y1, double x2, double y2) override {
    open();
    record("box", {}, x1, y1, x2, y2);
    set_position(x2, y2);
  }
  void paint_picture(const Picture& p, double x, double y) override {
    open();
    record("picture", {}, x, y, p.width_twips(), p.height_twips());
  }
  void print_line(std::string_view text) override {
    open();
    RecordingTarget::print_line(text);
  }
  void line_to(double x, double y) override {
    open();
    RecordingTarget::line_to(x, y);
  }
  void open_document() override { open(); }
  void new_page() override {
    open();
    ++page_;
    record("new_page", {}, 0, 0, 0, 0);
    set_position(0, 0);
  }
  void end_document() override {
    if (page_ > 0) {
      ++documents;
      pages_in_last_document = page_;
      record("end_document", {}, 0, 0, 0, 0);
    }
    page_ = 0;
    set_position(0, 0);
  }

 private:
  void open() {
    if (page_ == 0) page_ = 1;
  }
};

// A printer dialog that answers as told and counts how often it was shown.
class ScriptedDialog : public PrinterDialog {
 public:
  explicit ScriptedDialog(DialogOutcome answer) : answer_(std::move(answer)) {}
  // The user picks the orientation turn_to on printer in the dialog.
  ScriptedDialog(DialogOutcome answer, PrinterDevice& printer, int turn_to)
      : answer_(std::move(answer)), printer_(&printer), turn_to_(turn_to) {}
  int shown = 0;
  DialogOutcome run() override {
    ++shown;
    if (printer_ != nullptr && turn_to_ != 0 && answer_.kind == DialogOutcome::Accepted)
      printer_->set_orientation(turn_to_);
    return answer_;
  }

 private:
  DialogOutcome answer_;
  PrinterDevice* printer_ = nullptr;
  int turn_to_ = 0;
};

}  // namespace vurna::test
