// The printer for PDF files made by VURNA's own PDF writer (output/pdf/):
// every document of the application's printer (QtPrinterDevice), for a
// file and for a queue alike, is drawn here.
//
// The page is the whole paper at 1200 dots an inch; fonts are resolved and
// measured by the same QtFontState as on the sheet. A line of plain
// characters (pdf_font_table.h) is laid out from the font's table of
// characters; any other is drawn piece by piece as the sheet draws it
// (QtTextLine), each piece shaped by the text engine in the fonts it picks
// (pdf_text.h), every one embedded as a subset; tabs are positions. Fonts
// go in as subsets of their TrueType or CFF outlines; a style the font
// lacks is made as the sheet makes it (slanted, emboldened); text larger
// than viewers draw as glyphs goes in as outlines. Pictures are read by
// the PictureLoader rules the sheet follows (the page's budgets, the
// problems noted), each embedded once (PdfPictureTable), or the frame that
// says why one cannot be drawn.
//
// A file appears only when every byte of it reached the disk (see
// OutputFile); a failure leaves an earlier file as it was. A document for a
// spooler's queue is written into an unnamed file (open_job_file) and
// handed over through libcups with the options given.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/pdf/pdf_content.h"
#include "output/printer_device.h"
#include "output/qt/cups_queue.h"
#include "output/qt/pdf_font_table.h"
#include "output/qt/pdf_picture_table.h"
#include "output/qt/pdf_text.h"
#include "output/qt/qt_picture.h"
#include "output/qt/qt_picture_cache.h"
#include "output/scale_map.h"

namespace vurna {

class OutputFile;
namespace pdf {
class Writer;
using Sink = std::function<bool(const char* data, size_t size)>;
}  // namespace pdf

// The paper's width and height in twips in the orientation; A4 exactly as
// the page set-up's own constants give it.
QSizeF paper_twips(const QPageSize& paper, int orientation);

class PdfPrinterDevice : public PrinterDevice {
 public:
  // Pictures are read through pictures when given (a printer that hands its
  // documents to this one), else through a loader of its own.
  explicit PdfPrinterDevice(PictureLoader* pictures = nullptr);
  ~PdfPrinterDevice() override;

  // Writes the following documents to a PDF file ("-": standard output) on
  // the given paper, the whole page drawable.
  void print_to_pdf(const std::string& path, QPageSize::PageSizeId paper = QPageSize::A4);
  // The same on the paper and drawable area of the layouts (one for each
  // orientation).
  void print_to_file(const std::string& path, const QPageLayout& portrait, const QPageLayout& landscape);
  // Hands the following documents to the spooler's queue with the options.
  void print_to_queue(const std::string& queue, SpoolOptions options, const QPageLayout& portrait,
                      const QPageLayout& landscape);
  void set_print_choice(const PrintChoice& choice) { choice_ = choice; }
  bool document_open() const { return started_; }
  // The pictures that could not be drawn, one line each: what and why.
  const std::vector<std::string>& picture_problems() const { return pictures_->problems(); }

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
  bool makes_copies() const override { return to_queue_; }
  Delivery last_delivery() const override;
  void set_document_name(const std::string& name) override { name_ = name; }

 private:
  void set_layouts(const QPageLayout& portrait, const QPageLayout& landscape);
  const ScaleMap& scale() const;
  // Device dots to PDF points, y up from the page's foot.
  double pt_x(double dots) const { return (left_dots_ + dots) * kPointsPerDot; }
  double pt_y(double dots) const { return page_height_pt_ - (top_dots_ + dots) * kPointsPerDot; }
  double to_dev_x(double x) const;
  double to_dev_y(double y) const;
  // The page under way, opening the document when none is; nullptr when
  // the document could not be opened.
  pdf::Content* page();
  // Text from dx (dots) on the baseline: a plain line from the font's
  // table of characters, any other as the sheet draws it (draw_piece).
  void draw_text(pdf::Content& content, PdfFont& font, const QString& text, double dx,
                 double baseline);
  void draw_plain(pdf::Content& content, PdfFont& font, const QString& text, double dx,
                  double baseline);
  // A piece of text drawn by the sheet in qfont, shaped by the text engine.
  void draw_piece(pdf::Content& content, PdfFont& font, const QFont& qfont, const QString& piece,
                  double dx, double baseline);
  // The glyphs of shaped text, cluster by cluster: run_of(r) gives run r's
  // PDF font, size and placed glyphs, made as look says.
  template <typename RunOf>
  void draw_clusters(pdf::Content& content, const ShapedText& shaped, std::u16string_view written,
                     const pdf::TextLook& look, size_t run_count, RunOf&& run_of);
  void underline(pdf::Content& content, QtFontState& state, double from, double to, double baseline);
  // Calls f(x, width) for each segment between tabs of a plain text, its
  // glyphs in glyphs_ (reference pixels from the line's start) until f
  // returns false; the advance up to there.
  template <typename F>
  double each_plain_segment(PdfFont& font, QStringView text, F&& f);
  struct Bounds {
    double left, top, right, bottom;
  };
  Bounds bounds() const;
  // The outlines of glyphs_ first to last from x on the baseline, filled;
  // false when the font gives none.
  bool draw_outlines(pdf::Content& content, PdfFont& font, double x, double baseline, size_t first,
                     size_t last);
  // A rectangle of dots in PDF points.
  pdf::Content::Rect rect_pt(const Bounds& b) const;
  void paint_frame(pdf::Content& content, const QtPicture::Frame& frame, const Bounds& place,
                   const Bounds& visible);
  void begin_document();
  // Where the bytes go: the file, or the job's unnamed file; false with
  // error_ set when neither could be opened.
  bool open_sink(pdf::Sink& sink);
  void finish_document(bool hand_over);
  void hand_to_spooler();
  // The file, or the print job, in error texts.
  std::string target() const;
  void fail(const std::string& why);

  static constexpr double kDpi = 1200;
  static constexpr double kPointsPerDot = 72.0 / kDpi;

  std::string path_;
  bool to_queue_ = false;
  std::string queue_;
  SpoolOptions options_;
  int job_fd_ = -1;
  std::string last_job_;
  QPageLayout layouts_[2];  // portrait, landscape
  int orientation_ = kPortrait;
  int pending_orientation_ = 0;  // set while a document was open

  double x_ = 0, y_ = 0;
  bool has_scale_ = false;
  double sx1_ = 0, sy1_ = 0, sx2_ = 0, sy2_ = 0;
  mutable ScaleMap map_;
  mutable bool map_valid_ = false;
  double width_dots_ = 0, height_dots_ = 0;  // the drawable area
  double left_dots_ = 0, top_dots_ = 0;      // its place on the paper
  double page_width_pt_ = 0, page_height_pt_ = 0;
  int line_width_ = 1;

  PdfFontTable fonts_;
  PictureLoader own_pictures_;
  PictureLoader* pictures_;
  PdfPictureTable images_;
  std::string picture_path_;  // of the picture loaded last
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<pdf::Writer> writer_;
  pdf::Content* content_ = nullptr;
  bool started_ = false;  // a drawing operation opened the document
  std::vector<pdf::Glyph> glyphs_;
  std::vector<pdf::Content::PlacedGlyph> placed_;
  PrintChoice choice_;
  std::string name_;
  std::string error_;
};

}  // namespace vurna
