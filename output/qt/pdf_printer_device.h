// The printer for PDF files made by VURNA's own PDF writer (output/pdf/).
//
// It draws as QtPrinterDevice draws into a PDF file: the same page (the
// whole paper, 1200 dots an inch), the same scale, fonts resolved and
// measured by the same QtFontState and laid out glyph by glyph by the same
// QtGlyphLayout, so that text, lines and boxes land where the Qt printer
// puts them. What it cannot draw yet (pictures, text the text engine must
// shape, fonts without TrueType outlines, text above 1000 points) is found
// by pdf_writer_refusal() (pdf_report_scan.h) before a report is printed; such a report goes
// to QtPrinterDevice instead.
//
// The file appears only when every byte of it reached the disk (see
// OutputFile); a failure leaves an earlier file as it was.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <memory>
#include <string>
#include <vector>

#include "output/printer_device.h"
#include "output/qt/pdf_font_table.h"
#include "output/scale_map.h"

namespace vurna {

class OutputFile;
namespace pdf {
class Writer;
class Content;
}  // namespace pdf

class PdfPrinterDevice : public PrinterDevice {
 public:
  PdfPrinterDevice();
  ~PdfPrinterDevice() override;

  // Writes the following documents to a PDF file ("-": standard output) on
  // the given paper.
  void print_to_pdf(const std::string& path, QPageSize::PageSizeId paper = QPageSize::A4);
  void set_print_choice(const PrintChoice& choice) { choice_ = choice; }
  bool document_open() const { return started_; }

  // Page set-up
  void set_orientation(int o) override;
  int orientation() const override;
  double page_width_twips() const override;
  double page_height_twips() const override;

  // Drawing
  void set_scale(double x1, double y1, double x2, double y2) override;
  double current_x() const override { return x_; }
  double current_y() const override { return y_; }
  void set_current_x(double x) override { x_ = x; }
  void set_current_y(double y) override { y_ = y; }
  void print_line(std::string_view text) override;
  double text_width(std::string_view text) override;
  double text_height(std::string_view text) override;
  void line_to(double x, double y) override;
  void set_line_width(int n) override;
  void set_font_name(std::string_view name) override { fonts_.set_name(name); }
  void set_font_size(double points) override { fonts_.set_size(points); }
  void set_bold(bool on) override { fonts_.set_bold(on); }
  void set_italic(bool on) override { fonts_.set_italic(on); }
  void set_underline(bool on) override { fonts_.set_underline(on); }
  std::unique_ptr<Picture> load_picture(const std::string& path) override;

  // Printer operations
  void set_fill_transparent() override {}  // boxes are outlines in any case
  void box_corners(double x1, double y1, double x2, double y2) override;
  void paint_picture(const Picture& picture, double x, double y) override;
  void open_document() override { page(); }
  void new_page() override;
  void end_document() override;
  void abandon_document() override;
  std::string output_error() const override { return error_; }
  PrintChoice print_choice() const override { return choice_; }
  void set_document_name(const std::string& name) override { name_ = name; }

 private:
  QPageLayout layout() const;
  const ScaleMap& scale() const;
  // Device dots to PDF points, y up from the page's foot.
  double pt_x(double dots) const { return dots * kPointsPerDot; }
  double pt_y(double dots) const { return page_height_pt_ - dots * kPointsPerDot; }
  double to_dev_x(double x) const;
  double to_dev_y(double y) const;
  // The page under way, opening the document when none is; nullptr when
  // the document could not be opened.
  pdf::Content* page();
  void draw_text(pdf::Content& content, PdfFont& font, const QString& text, double dx,
                 double baseline);
  struct Bounds {
    double left, top, right, bottom;
  };
  Bounds bounds() const;
  void begin_document();
  void finish_document(bool hand_over);
  void fail(const std::string& why);

  static constexpr double kDpi = 1200;
  static constexpr double kPointsPerDot = 72.0 / kDpi;

  std::string path_;
  QPageSize::PageSizeId paper_ = QPageSize::A4;
  int orientation_ = kPortrait;
  int pending_orientation_ = 0;  // set while a document was open

  double x_ = 0, y_ = 0;
  bool has_scale_ = false;
  double sx1_ = 0, sy1_ = 0, sx2_ = 0, sy2_ = 0;
  mutable ScaleMap map_;
  mutable bool map_valid_ = false;
  double width_dots_ = 0, height_dots_ = 0;  // the drawable area
  double page_width_pt_ = 0, page_height_pt_ = 0;
  int line_width_ = 1;

  PdfFontTable fonts_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<pdf::Writer> writer_;
  pdf::Content* content_ = nullptr;
  bool started_ = false;  // a drawing operation opened the document
  std::vector<pdf::Glyph> glyphs_;
  PrintChoice choice_;
  std::string name_;
  std::string error_;
};

}  // namespace vurna
