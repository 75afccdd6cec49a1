#include "output/qt/pdf_printer_device.h"

#include <unistd.h>

#include <QMarginsF>
#include <cerrno>

#include "output/output_file.h"
#include "output/pdf/pdf_writer.h"
#include "output/qt/qt_picture.h"
#include "output/qt/qt_sheet_surface.h"
#include "vurna_version.h"

namespace vurna {

namespace {

constexpr double kTwipsPerMillimetre = 1440.0 / 25.4;

}  // namespace

QSizeF paper_twips(const QPageSize& paper, int orientation) {
  QSizeF size(kA4WidthTwips, kA4HeightTwips);
  if (paper.id() != QPageSize::A4) size = paper.size(QPageSize::Millimeter) * kTwipsPerMillimetre;
  return orientation == kLandscape ? size.transposed() : size;
}

PdfPrinterDevice::PdfPrinterDevice(PictureLoader* pictures)
    : pictures_(pictures != nullptr ? pictures : &own_pictures_) {
  set_orientation(kPortrait);
}

PdfPrinterDevice::~PdfPrinterDevice() { finish_document(false); }

void PdfPrinterDevice::print_to_pdf(const std::string& path, QPageSize::PageSizeId paper) {
  const QPageLayout portrait(QPageSize(paper), QPageLayout::Portrait, QMarginsF());
  const QPageLayout landscape(QPageSize(paper), QPageLayout::Landscape, QMarginsF());
  print_to_file(path, portrait, landscape);
}

void PdfPrinterDevice::print_to_file(const std::string& path, const QPageLayout& portrait,
                                     const QPageLayout& landscape) {
  if (document_open()) return;
  path_ = path;
  to_queue_ = false;
  set_layouts(portrait, landscape);
}

void PdfPrinterDevice::print_to_queue(const std::string& queue, SpoolOptions options,
                                      const QPageLayout& portrait, const QPageLayout& landscape) {
  if (document_open()) return;
  path_.clear();
  to_queue_ = true;
  queue_ = queue;
  options_ = std::move(options);
  set_layouts(portrait, landscape);
}

void PdfPrinterDevice::set_layouts(const QPageLayout& portrait, const QPageLayout& landscape) {
  layouts_[0] = portrait;
  layouts_[1] = landscape;
  set_orientation(orientation_);
}

void PdfPrinterDevice::set_orientation(int o) {
  const int wanted = o == kLandscape ? kLandscape : kPortrait;
  if (document_open()) {
    pending_orientation_ = wanted;  // a document keeps the orientation it began with
    return;
  }
  pending_orientation_ = 0;
  orientation_ = wanted;
  const QPageLayout& l = layouts_[wanted == kLandscape ? 1 : 0];
  const QRect dots = l.paintRectPixels(static_cast<int>(kDpi));
  width_dots_ = dots.width();
  height_dots_ = dots.height();
  left_dots_ = dots.left();
  top_dots_ = dots.top();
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
  return paper_twips(layouts_[0].pageSize(), orientation()).width();
}

double PdfPrinterDevice::page_height_twips() const {
  return paper_twips(layouts_[0].pageSize(), orientation()).height();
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

std::string PdfPrinterDevice::target() const { return to_queue_ ? "the print job" : path_; }

// Writes all of data to the descriptor.
static bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool PdfPrinterDevice::open_sink(pdf::Sink& sink) {
  if (to_queue_) {
    job_fd_ = open_job_file(error_);
    if (job_fd_ < 0) return false;
    const int fd = job_fd_;
    sink = [fd](const char* data, size_t size) { return write_all(fd, data, size); };
    return true;
  }
  if (path_.empty()) {
    error_ = "No printer is available";
    return false;
  }
  file_ = std::make_unique<OutputFile>(path_);
  if (file_->failed()) {
    error_ = "cannot write " + file_->error();
    return false;
  }
  OutputFile* file = file_.get();
  sink = [file](const char* data, size_t size) { return file->write(data, size); };
  return true;
}

void PdfPrinterDevice::begin_document() {
  error_.clear();
  last_job_.clear();
  pdf::Sink sink;
  if (!open_sink(sink)) return;
  writer_ = std::make_unique<pdf::Writer>(std::move(sink));
  writer_->set_title(name_);
  writer_->set_creator(VURNA_NAME_VERSION);
  fonts_.new_document();
  images_.new_document();
  pictures_->start_drawing();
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
    if (dx < width_dots_ && dy > -kTextReach && dy < height_dots_)
      draw_text(*content, font, to_qstring(text), dx, dy + fm.ascent() * k);
  }
  x_ = 0;
  y_ += scale().logical_len_y(fm.lineSpacing() * k);
}

void PdfPrinterDevice::draw_text(pdf::Content& content, PdfFont& font, const QString& text,
                                 double dx, double baseline) {
  if (!font.glyphs(text, glyphs_)) {
    fail("cannot write " + target() + ": text that needs the text engine");
    return;
  }
  const int number = fonts_.pdf_number(font, *writer_);
  if (number < 0) {
    fail("cannot write " + target() + ": a font that cannot be embedded");
    return;
  }
  QtFontState& state = font.state();
  // Only the glyphs that reach the drawable area (give or take an em) are
  // written: a line may start far left of the page or run far beyond it.
  const double dots = state.points() / 1000 / kPointsPerDot;  // a glyph width unit in dots
  const double em = 1000 * dots;
  size_t first = 0, last = glyphs_.size();
  double x = dx;
  while (first < last && x + glyphs_[first].width * dots < -em) x += glyphs_[first++].width * dots;
  double end = x;
  for (last = first; last < glyphs_.size() && end < width_dots_ + em; ++last)
    end += glyphs_[last].width * dots;
  if (first == last) return;
  content.text(number, state.points(), pt_x(x), pt_y(baseline), glyphs_.data() + first, last - first);
  if (!state.underline()) return;
  // The underline as the font describes it, below the baseline, as long as
  // the text's advance.
  const QFontMetricsF& fm = state.metrics();
  const double k = state.scale_for(kDpi);
  const double thickness = fm.lineWidth() * k;
  const double top = baseline + fm.underlinePos() * k - thickness / 2;
  content.fill(pt_x(x), pt_y(top + thickness), (end - x) * kPointsPerDot, thickness * kPointsPerDot);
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
  page();  // a page's pictures are counted from its start
  picture_path_ = path;
  // A bitmap keeps the size it has on the screen.
  return pictures_->load(path, 1440.0 / screen_logical_dpi());
}

void PdfPrinterDevice::paint_picture(const Picture& picture, double x, double y) {
  pdf::Content* content = page();
  if (content == nullptr) return;
  const auto* qt = dynamic_cast<const QtPicture*>(&picture);
  const DecodedPicture* decoded = qt != nullptr ? qt->decoded() : nullptr;
  if (decoded == nullptr) {
    // A frame that says why a picture is missing is drawn by the Qt printer
    // only (see pdf_writer_refusal): the paper would lack it, so the
    // document fails.
    fail("cannot write " + target() + ": a picture that cannot be drawn");
    return;
  }
  const double k = kDpi / 1440.0;
  const double left = to_dev_x(x), top = to_dev_y(y);
  const double right = left + picture.width_twips() * k, bottom = top + picture.height_twips() * k;
  const Bounds r = bounds();
  const double cl = std::max(left, r.left), ct = std::max(top, r.top);
  const double cr = std::min(right, r.right), cb = std::min(bottom, r.bottom);
  if (cl >= cr || ct >= cb || decoded->image.isNull()) return;
  const int image = images_.number(*decoded, picture_path_, *writer_);
  content->image(image,
                 {pt_x(left), pt_y(bottom), (right - left) * kPointsPerDot, (bottom - top) * kPointsPerDot},
                 {pt_x(cl), pt_y(cb), (cr - cl) * kPointsPerDot, (cb - ct) * kPointsPerDot});
}

void PdfPrinterDevice::new_page() {
  page();
  if (writer_) content_ = &writer_->begin_page(page_width_pt_, page_height_pt_);
  pictures_->start_drawing();
  x_ = y_ = 0;
}

void PdfPrinterDevice::finish_document(bool hand_over) {
  if (writer_) {
    const bool written = writer_->finish();
    if (hand_over && error_.empty()) {
      if (file_ && file_->failed()) error_ = "cannot write " + file_->error();
      else if (!written) error_ = "cannot write " + target() + ": " + writer_->error();
      else if (file_ && !file_->commit()) error_ = "cannot write " + file_->error();
      else if (to_queue_) hand_to_spooler();
    }
  }
  content_ = nullptr;
  writer_.reset();
  file_.reset();  // discards the file unless it was committed
  if (job_fd_ >= 0) ::close(job_fd_);
  job_fd_ = -1;
  started_ = false;
  choice_ = PrintChoice{};
  x_ = y_ = 0;
  if (pending_orientation_ != 0) set_orientation(pending_orientation_);
}

void PdfPrinterDevice::hand_to_spooler() {
  if (queue_.empty()) {
    error_ = "no printer was chosen";
    return;
  }
  const SpoolAnswer answer = submit_pdf(queue_, job_fd_, name_, options_);
  if (answer.job_id == 0) {
    error_ = answer.error;
    return;
  }
  last_job_ = queue_ + "-" + std::to_string(answer.job_id);
}

Delivery PdfPrinterDevice::last_delivery() const {
  if (!error_.empty()) return {};
  if (!to_queue_) return {{}, {}, path_};
  if (last_job_.empty()) return {};
  return {queue_, last_job_, {}};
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
