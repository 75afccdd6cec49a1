#include "output/qt/pdf_printer_device.h"

#include <QMarginsF>

#include "output/output_file.h"
#include "output/pdf/pdf_writer.h"
#include "output/qt/qt_picture.h"
#include "output/qt/qt_sheet_surface.h"

namespace vurna {

namespace {

constexpr double kTwipsPerMillimetre = 1440.0 / 25.4;

// Text further than this outside the drawable area cannot show (as on the
// Qt printer, which leaves it out).
constexpr double kTextReach = 100000;

QString to_qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PdfPrinterDevice::PdfPrinterDevice() { set_orientation(kPortrait); }

PdfPrinterDevice::~PdfPrinterDevice() { finish_document(false); }

void PdfPrinterDevice::print_to_pdf(const std::string& path, QPageSize::PageSizeId paper) {
  if (document_open()) return;
  path_ = path;
  paper_ = paper;
  set_orientation(orientation_);
}

QPageLayout PdfPrinterDevice::layout() const {
  return QPageLayout(QPageSize(paper_),
                     orientation_ == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF());
}

void PdfPrinterDevice::set_orientation(int o) {
  const int wanted = o == kLandscape ? kLandscape : kPortrait;
  if (document_open()) {
    pending_orientation_ = wanted;  // a document keeps the orientation it began with
    return;
  }
  pending_orientation_ = 0;
  orientation_ = wanted;
  const QPageLayout l = layout();
  const QSize dots = l.paintRectPixels(static_cast<int>(kDpi)).size();
  width_dots_ = dots.width();
  height_dots_ = dots.height();
  // The paper in whole points (A4 is 595 by 842), as the Qt printer gives it.
  const QRect points = l.fullRectPoints();
  page_width_pt_ = points.width();
  page_height_pt_ = points.height();
  map_valid_ = false;
}

int PdfPrinterDevice::orientation() const {
  return pending_orientation_ != 0 ? pending_orientation_ : orientation_;
}

double PdfPrinterDevice::page_width_twips() const {
  if (paper_ == QPageSize::A4) return orientation() == kLandscape ? kA4HeightTwips : kA4WidthTwips;
  const QSizeF mm = QPageSize(paper_).size(QPageSize::Millimeter);
  return (orientation() == kLandscape ? mm.height() : mm.width()) * kTwipsPerMillimetre;
}

double PdfPrinterDevice::page_height_twips() const {
  if (paper_ == QPageSize::A4) return orientation() == kLandscape ? kA4WidthTwips : kA4HeightTwips;
  const QSizeF mm = QPageSize(paper_).size(QPageSize::Millimeter);
  return (orientation() == kLandscape ? mm.width() : mm.height()) * kTwipsPerMillimetre;
}

void PdfPrinterDevice::set_scale(double x1, double y1, double x2, double y2) {
  has_scale_ = true;
  sx1_ = x1;
  sy1_ = y1;
  sx2_ = x2;
  sy2_ = y2;
  map_valid_ = false;
}

const ScaleMap& PdfPrinterDevice::scale() const {
  if (!map_valid_) {
    map_ = has_scale_ ? area_scale(width_dots_, height_dots_, sx1_, sy1_, sx2_, sy2_, kDpi)
                      : twip_scale(kDpi);
    map_valid_ = true;
  }
  return map_;
}

double PdfPrinterDevice::to_dev_x(double x) const { return clamp_device(scale().dev_x(x)); }
double PdfPrinterDevice::to_dev_y(double y) const { return clamp_device(scale().dev_y(y)); }

void PdfPrinterDevice::fail(const std::string& why) {
  if (error_.empty()) error_ = why;
}

void PdfPrinterDevice::begin_document() {
  error_.clear();
  if (path_.empty()) {
    error_ = "No printer is available";
    return;
  }
  file_ = std::make_unique<OutputFile>(path_);
  if (file_->failed()) {
    error_ = "cannot write " + file_->error();
    return;
  }
  OutputFile* file = file_.get();
  writer_ = std::make_unique<pdf::Writer>(
      [file](const char* data, size_t size) { return file->write(data, size); });
  writer_->set_title(name_);
  writer_->set_creator("VURNA 1.0");
  fonts_.new_document();
  content_ = &writer_->begin_page(page_width_pt_, page_height_pt_);
}

pdf::Content* PdfPrinterDevice::page() {
  if (!started_) {
    started_ = true;
    begin_document();
  }
  return content_;
}

void PdfPrinterDevice::print_line(std::string_view text) {
  pdf::Content* content = page();
  PdfFont& font = fonts_.current();
  QtFontState& state = font.state();
  const QFontMetricsF& fm = state.metrics();
  const double k = state.scale_for(kDpi);
  if (!text.empty() && content != nullptr) {
    const double dx = to_dev_x(x_), dy = to_dev_y(y_);
    if (dx > -kTextReach && dx < width_dots_ && dy > -kTextReach && dy < height_dots_)
      draw_text(*content, font, to_qstring(text), dx, dy + fm.ascent() * k);
  }
  x_ = 0;
  y_ += scale().logical_len_y(fm.lineSpacing() * k);
}

void PdfPrinterDevice::draw_text(pdf::Content& content, PdfFont& font, const QString& text,
                                 double dx, double baseline) {
  if (!font.glyphs(text, glyphs_)) {
    fail("cannot write " + path_ + ": text that needs the text engine");
    return;
  }
  const int number = fonts_.pdf_number(font, *writer_);
  if (number < 0) {
    fail("cannot write " + path_ + ": a font that cannot be embedded");
    return;
  }
  QtFontState& state = font.state();
  content.text(number, state.points(), pt_x(dx), pt_y(baseline), glyphs_.data(), glyphs_.size());
  if (!state.underline()) return;
  // The underline as the font describes it, below the baseline, as long as
  // the text's advance.
  const QFontMetricsF& fm = state.metrics();
  const double k = state.scale_for(kDpi);
  double width = 0;
  for (const pdf::Glyph& g : glyphs_) width += g.width;
  const double thickness = fm.lineWidth() * k;
  const double top = baseline + fm.underlinePos() * k - thickness / 2;
  content.fill(pt_x(dx), pt_y(top + thickness), width * state.points() / 1000,
               thickness * kPointsPerDot);
}

double PdfPrinterDevice::text_width(std::string_view text) {
  QtFontState& state = fonts_.current().state();
  const QString s = to_qstring(text);
  double w = 0;
  if (!state.glyphs().width(s, w)) w = state.metrics().horizontalAdvance(s);
  return scale().logical_len_x(w * state.scale_for(kDpi));
}

double PdfPrinterDevice::text_height(std::string_view) {
  QtFontState& state = fonts_.current().state();
  return scale().logical_len_y(state.metrics().lineSpacing() * state.scale_for(kDpi));
}

// Painting is clipped to the drawable area grown by a margin, as on the Qt
// printer.
PdfPrinterDevice::Bounds PdfPrinterDevice::bounds() const {
  const double margin = line_width_ + 2.0;
  return {-margin, -margin, width_dots_ + margin, height_dots_ + margin};
}

void PdfPrinterDevice::line_to(double x, double y) {
  pdf::Content* content = page();
  Segment s{to_dev_x(x_), to_dev_y(y_), to_dev_x(x), to_dev_y(y)};
  x_ = x;
  y_ = y;
  if (content == nullptr) return;
  const Bounds r = bounds();
  if (!clip_segment(s, r.left, r.top, r.right, r.bottom)) return;
  content->set_line_width(line_width_ * kPointsPerDot);
  content->line(pt_x(s.ax), pt_y(s.ay), pt_x(s.bx), pt_y(s.by));
}

void PdfPrinterDevice::set_line_width(int n) { line_width_ = std::clamp(n, 1, 32767); }

void PdfPrinterDevice::box_corners(double x1, double y1, double x2, double y2) {
  pdf::Content* content = page();
  const double ax = to_dev_x(x1), ay = to_dev_y(y1), bx = to_dev_x(x2), by = to_dev_y(y2);
  set_current_x(x2);
  set_current_y(y2);
  if (content == nullptr) return;
  const Bounds r = bounds();
  const double left = std::min(ax, bx), right = std::max(ax, bx);
  const double top = std::min(ay, by), bottom = std::max(ay, by);
  if (right < r.left || left > r.right || bottom < r.top || top > r.bottom) return;
  // Edges beyond the bounds land outside the drawable area, where they
  // cannot show.
  const double l = std::max(left, r.left), t = std::max(top, r.top);
  const double rr = std::min(right, r.right), b = std::min(bottom, r.bottom);
  content->set_line_width(line_width_ * kPointsPerDot);
  content->box(pt_x(l), pt_y(b), (rr - l) * kPointsPerDot, (b - t) * kPointsPerDot);
}

std::unique_ptr<Picture> PdfPrinterDevice::load_picture(const std::string& path) {
  // A bitmap keeps the size it has on the screen.
  return load_qt_picture(path, 1440.0 / screen_logical_dpi());
}

void PdfPrinterDevice::paint_picture(const Picture&, double, double) {
  // Reports with pictures go to the Qt printer (see pdf_writer_refusal):
  // a picture here would be missing from the paper, so the document fails.
  page();
  fail("cannot write " + path_ + ": this PDF writer draws no pictures");
}

void PdfPrinterDevice::new_page() {
  page();
  if (writer_) content_ = &writer_->begin_page(page_width_pt_, page_height_pt_);
  x_ = y_ = 0;
}

void PdfPrinterDevice::finish_document(bool hand_over) {
  if (writer_) {
    const bool written = writer_->finish();
    if (hand_over && error_.empty()) {
      if (file_->failed()) error_ = "cannot write " + file_->error();
      else if (!written) error_ = "cannot write " + path_ + ": " + writer_->error();
      else if (!file_->commit()) error_ = "cannot write " + file_->error();
    }
  }
  content_ = nullptr;
  writer_.reset();
  file_.reset();  // discards the file unless it was committed
  started_ = false;
  choice_ = PrintChoice{};
  x_ = y_ = 0;
  if (pending_orientation_ != 0) set_orientation(pending_orientation_);
}

void PdfPrinterDevice::end_document() {
  if (!started_) error_.clear();  // nothing was drawn: nothing to hand over, nothing failed
  finish_document(started_);
}

void PdfPrinterDevice::abandon_document() {
  finish_document(false);
  error_.clear();
}

}  // namespace vurna
