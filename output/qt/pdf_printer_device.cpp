/*
 * Drives a pdf::Writer as a PrinterDevice. Drawing calls in logical units pass through the scale
 * map to device dots at 1200 dpi, are clipped to the drawable area grown by a margin, and become
 * PDF points with y up through pt_x and pt_y. The document opens lazily: the first drawing call
 * goes through page(), which opens the sink (output file or spool job descriptor), makes the
 * writer, resets the font and picture tables and begins the first page. end_document finishes the
 * writer and, only when something was drawn and no error was recorded, commits the file or submits
 * the job; abandon_document and the destructor discard it. An orientation asked for while a
 * document is open waits in pending_orientation_ until it ends.
 */
#include "output/qt/pdf_printer_device.h"

#include <unistd.h>

#include <QMarginsF>
#include <QPainterPath>
#include <QRawFont>
#include <cerrno>

#include "output/output_file.h"
#include "output/pdf/pdf_writer.h"
#include "output/qt/qt_picture.h"
#include "output/qt/qt_sheet_surface.h"
#include "vurna_version.h"

namespace vurna {

namespace {

// 1440 twips an inch over 25.4 millimetres an inch, about 56.69 twips a millimetre.
constexpr double kTwipsPerMillimetre = 1440.0 / 25.4;

}  // namespace

QSizeF paper_twips(const QPageSize& paper, int orientation) {
  QSizeF size(kA4WidthTwips, kA4HeightTwips);
  // Other papers come from their millimetre size: Letter is 215.9 mm, times 56.69, giving 12240
  // twips wide.
  if (paper.id() != QPageSize::A4) size = paper.size(QPageSize::Millimeter) * kTwipsPerMillimetre;
  return orientation == kLandscape ? size.transposed() : size;
}

PdfPrinterDevice::PdfPrinterDevice(PictureLoader* pictures)
    : pictures_(pictures != nullptr ? pictures : &own_pictures_) {
  set_orientation(kPortrait);
}

// Not handed over: a document still open at destruction is discarded.
PdfPrinterDevice::~PdfPrinterDevice() { finish_document(false); }

void PdfPrinterDevice::print_to_pdf(const std::string& path, QPageSize::PageSizeId paper) {
  // No margins, so the whole paper is drawable.
  const QPageLayout portrait(QPageSize(paper), QPageLayout::Portrait, QMarginsF());
  const QPageLayout landscape(QPageSize(paper), QPageLayout::Landscape, QMarginsF());
  print_to_file(path, portrait, landscape);
}

void PdfPrinterDevice::print_to_file(const std::string& path, const QPageLayout& portrait,
                                     const QPageLayout& landscape) {
  // The target and layouts cannot change under an open document; the call is ignored.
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
  // Recomputes the geometry in the current orientation from the new layouts.
  set_orientation(orientation_);
}

void PdfPrinterDevice::set_orientation(int o) {
  // Any value other than kLandscape counts as portrait.
  const int wanted = o == kLandscape ? kLandscape : kPortrait;
  if (document_open()) {
    pending_orientation_ = wanted;  // a document keeps the orientation it began with
    return;
  }
  pending_orientation_ = 0;
  orientation_ = wanted;
  const QPageLayout& l = layouts_[wanted == kLandscape ? 1 : 0];
  // The drawable area in dots at 1200 dpi and its offset on the paper; with zero margins the
  // offset is 0.
  const QRect dots = l.paintRectPixels(static_cast<int>(kDpi));
  width_dots_ = dots.width();
  height_dots_ = dots.height();
  left_dots_ = dots.left();
  top_dots_ = dots.top();
  // The paper in whole points (A4 is 595 by 842), as Qt's page layout gives it.
  const QRect points = l.fullRectPoints();
  page_width_pt_ = points.width();
  page_height_pt_ = points.height();
  // The scale map is built from the drawable size, so it must be rebuilt.
  map_valid_ = false;
}

int PdfPrinterDevice::orientation() const {
  // Reports the orientation asked for, though the open document keeps drawing in the old one.
  return pending_orientation_ != 0 ? pending_orientation_ : orientation_;
}

double PdfPrinterDevice::page_width_twips() const {
  // The portrait layout's paper serves both orientations; paper_twips swaps the sides for
  // landscape.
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
  // Only the first failure is kept.
  if (error_.empty()) error_ = why;
}

std::string PdfPrinterDevice::target() const { return to_queue_ ? "the print job" : path_; }

// Writes all of data to the descriptor.
static bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    // A write cut short by a signal is retried; a zero-byte write counts as failure so the loop
    // cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool PdfPrinterDevice::open_sink(pdf::Sink& sink) {
  if (to_queue_) {
    // open_job_file is given error_ to report into.
    job_fd_ = open_job_file(error_);
    if (job_fd_ < 0) return false;
    const int fd = job_fd_;
    // The descriptor is captured by value; job_fd_ stays open after writing, for hand_to_spooler.
    sink = [fd](const char* data, size_t size) { return write_all(fd, data, size); };
    return true;
  }
  // Neither a file nor a queue has been chosen.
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
  // Clears the error and job of the previous document.
  error_.clear();
  last_job_.clear();
  pdf::Sink sink;
  // On failure writer_ and content_ stay null, so page() returns nullptr and drawing calls do
  // nothing until end_document reports error_.
  if (!open_sink(sink)) return;
  writer_ = std::make_unique<pdf::Writer>(std::move(sink));
  writer_->set_title(name_);
  writer_->set_creator(VURNA_NAME_VERSION);
  // Font and picture numbers belonged to the previous writer.
  fonts_.new_document();
  images_.new_document();
  pictures_->start_drawing();
  content_ = &writer_->begin_page(page_width_pt_, page_height_pt_);
}

pdf::Content* PdfPrinterDevice::page() {
  // started_ is set before opening, so a failed open is not retried on each drawing call.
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
    // Skips text starting right of or below the area; kTextReach lets a line starting just above
    // the top still reach down into view.
    if (dx < width_dots_ && dy > -kTextReach && dy < height_dots_)
      draw_text(*content, font, to_qstring(text), dx, dy + fm.ascent() * k);
  }
  // The current point moves to the next line even when nothing was drawn.
  x_ = 0;
  y_ += scale().logical_len_y(fm.lineSpacing() * k);
}

bool PdfPrinterDevice::draw_outlines(pdf::Content& content, PdfFont& font, double x, double baseline,
                                     size_t first, size_t last) {
  QtFontState& state = font.state();
  const QRawFont raw = QRawFont::fromFont(state.font());
  if (!raw.isValid()) return false;
  // Glyph widths are thousandths of the font size: width 500 at 12 pt is 6 pt, which is 100 dots.
  const double k = state.scale_for(kDpi), dots = state.points() / 1000 / kPointsPerDot;
  std::vector<pdf::PathPiece> pieces;
  for (size_t i = first; i < last; ++i) {
    const QPainterPath path = raw.pathForGlyph(glyphs_[i].id);
    // From the font's pixels at the reference size, y down from the
    // baseline, to points on the page; a made-up slant is in the outline.
    const auto at = [&](const QPointF& p, double& px, double& py) {
      px = pt_x(x + p.x() * k);
      py = pt_y(baseline + p.y() * k);
    };
    for (int e = 0; e < path.elementCount(); ++e) {
      const QPainterPath::Element el = path.elementAt(e);
      pdf::PathPiece piece;
      // A cubic curve is one curveTo element followed by two data elements, hence three points and
      // the skip below.
      piece.kind = el.isMoveTo() ? pdf::PathPiece::Move : el.isLineTo() ? pdf::PathPiece::Line : pdf::PathPiece::Curve;
      const int points = piece.kind == pdf::PathPiece::Curve ? 3 : 1;
      for (int j = 0; j < points; ++j) at(path.elementAt(e + j), piece.x[j], piece.y[j]);
      e += points - 1;
      pieces.push_back(piece);
    }
    x += glyphs_[i].width * dots;
  }
  content.fill_path(pieces);
  return true;
}

// One line's spacing whatever the text.
double PdfPrinterDevice::text_height(std::string_view) {
  QtFontState& state = fonts_.current().state();
  return scale().logical_len_y(state.metrics().lineSpacing() * state.scale_for(kDpi));
}

// Painting is clipped to the drawable area grown by a margin, as on the Qt
// printer.
PdfPrinterDevice::Bounds PdfPrinterDevice::bounds() const {
  // The margin grows with the line width: a 3-dot line gives 5 dots.
  const double margin = line_width_ + 2.0;
  return {-margin, -margin, width_dots_ + margin, height_dots_ + margin};
}

void PdfPrinterDevice::line_to(double x, double y) {
  pdf::Content* content = page();
  // The segment is taken from the old current point, which moves even when nothing is drawn.
  Segment s{to_dev_x(x_), to_dev_y(y_), to_dev_x(x), to_dev_y(y)};
  x_ = x;
  y_ = y;
  if (content == nullptr) return;
  const Bounds r = bounds();
  if (!clip_segment(s, r.left, r.top, r.right, r.bottom)) return;
  content->set_line_width(line_width_ * kPointsPerDot);
  content->line(pt_x(s.ax), pt_y(s.ay), pt_x(s.bx), pt_y(s.by));
}

// Widths are held between 1 and kMaxLineWidth dots.
void PdfPrinterDevice::set_line_width(int n) { line_width_ = std::clamp(n, 1, kMaxLineWidth); }

void PdfPrinterDevice::box_corners(double x1, double y1, double x2, double y2) {
  pdf::Content* content = page();
  const double ax = to_dev_x(x1), ay = to_dev_y(y1), bx = to_dev_x(x2), by = to_dev_y(y2);
  // The current point ends at the second corner, drawn or not.
  set_current_x(x2);
  set_current_y(y2);
  if (content == nullptr) return;
  const Bounds r = bounds();
  const double left = std::min(ax, bx), right = std::max(ax, bx);
  const double top = std::min(ay, by), bottom = std::max(ay, by);
  // A box wholly outside the bounds draws nothing.
  if (right < r.left || left > r.right || bottom < r.top || top > r.bottom) return;
  // Edges beyond the bounds land outside the drawable area, where they
  // cannot show.
  const double l = std::max(left, r.left), t = std::max(top, r.top);
  const double rr = std::min(right, r.right), b = std::min(bottom, r.bottom);
  content->set_line_width(line_width_ * kPointsPerDot);
  // PDF rectangles start at their bottom-left corner, hence the bottom edge.
  content->box(pt_x(l), pt_y(b), (rr - l) * kPointsPerDot, (b - t) * kPointsPerDot);
}

std::unique_ptr<Picture> PdfPrinterDevice::load_picture(const std::string& path) {
  // Opening the document first starts the page's picture counting before this load.
  page();  // a page's pictures are counted from its start
  picture_path_ = path;
  // A bitmap keeps the size it has on the screen.
  return pictures_->load(path, 1440.0 / screen_logical_dpi());
}

void PdfPrinterDevice::paint_picture(const Picture& picture, double x, double y) {
  pdf::Content* content = page();
  const auto* qt = dynamic_cast<const QtPicture*>(&picture);
  if (content == nullptr || qt == nullptr) return;
  // Twips to dots: 1200 over 1440.
  const double k = kDpi / 1440.0;
  const double left = to_dev_x(x), top = to_dev_y(y);
  const Bounds place{left, top, left + picture.width_twips() * k, top + picture.height_twips() * k};
  const Bounds r = bounds();
  const Bounds visible{std::max(place.left, r.left), std::max(place.top, r.top),
                       std::min(place.right, r.right), std::min(place.bottom, r.bottom)};
  if (visible.left >= visible.right || visible.top >= visible.bottom) return;
  if (const QtPicture::Frame* frame = qt->frame()) {
    paint_frame(*content, *frame, place, visible);
    return;
  }
  const DecodedPicture* decoded = qt->decoded();
  if (decoded == nullptr || decoded->image.isNull()) return;
  // The file of the picture loaded last, read again only for JPEG pass-through.
  const int image = images_.number(*decoded, picture_path_, *writer_);
  content->image(image, rect_pt(place), rect_pt(visible));
}

pdf::Content::Rect PdfPrinterDevice::rect_pt(const Bounds& b) const {
  // y of the bottom edge, since PDF measures up from the page's foot.
  return {pt_x(b.left), pt_y(b.bottom), (b.right - b.left) * kPointsPerDot, (b.bottom - b.top) * kPointsPerDot};
}

// The frame that stands in for a picture that cannot be drawn, with its
// reason, as the sheet draws it (draw_picture_clipped).
void PdfPrinterDevice::paint_frame(pdf::Content& content, const QtPicture::Frame& frame,
                                   const Bounds& place, const Bounds& visible) {
  const FrameLook look = frame_look(kDpi);
  const double u = look.unit;
  const auto rgb = [](QRgb c) { return pdf::Rgb{qRed(c) / 255.0, qGreen(c) / 255.0, qBlue(c) / 255.0}; };
  // The group is clipped to the visible part.
  content.begin_group(rect_pt(visible));
  content.set_colors(rgb(kFrameFill), rgb(kFrameEdge));
  content.set_line_width(u * kPointsPerDot);
  // Inset by half a dot so the edge stays within the picture's place.
  content.filled_box(pt_x(place.left + 0.5), pt_y(place.bottom - 0.5),
                     (place.right - place.left - 1) * kPointsPerDot, (place.bottom - place.top - 1) * kPointsPerDot);
  content.line(pt_x(place.left), pt_y(place.top), pt_x(place.right), pt_y(place.bottom));
  content.line(pt_x(place.right), pt_y(place.top), pt_x(place.left), pt_y(place.bottom));
  content.set_colors(rgb(kFrameText), rgb(kFrameText));
  PdfFont& font = fonts_.font(look.font.family().toStdString(), false, false, false);
  // Pixels at 1200 dpi to points: 100 pixels is 6 points.
  font.state().set_size(look.font.pixelSize() * 72.0 / kDpi);
  const int number = fonts_.pdf_number(font, *writer_);
  const double width = place.right - place.left - 8 * u;
  for (const FrameLine& line : frame_lines(QString::fromStdString(frame.text), look.font, width)) {
    // A line with a character that is not plain, or a font that cannot be embedded, is left out.
    if (number < 0 || !font.glyphs(line.text, glyphs_)) continue;
    content.text(number, font.state().points(), pt_x(place.left + 4 * u),
                 pt_y(place.top + 4 * u + line.baseline), glyphs_.data(), glyphs_.size());
  }
  content.end_group();
}

void PdfPrinterDevice::new_page() {
  // Opening here begins the first page, so a new_page before any drawing leaves that page and
  // starts another.
  page();
  if (writer_) content_ = &writer_->begin_page(page_width_pt_, page_height_pt_);
  pictures_->start_drawing();
  x_ = y_ = 0;
}

void PdfPrinterDevice::finish_document(bool hand_over) {
  if (writer_) {
    // The writer is finished even when nothing is handed over.
    const bool written = writer_->finish();
    if (hand_over && error_.empty()) {
      // A failed file write is reported first, then the writer's error, then a failed commit; the
      // job goes to the spooler only after all pass.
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
  // The orientation asked for during the document takes effect now.
  if (pending_orientation_ != 0) set_orientation(pending_orientation_);
}

void PdfPrinterDevice::hand_to_spooler() {
  if (queue_.empty()) {
    error_ = "no printer was chosen";
    return;
  }
  const SpoolAnswer answer = submit_pdf(queue_, job_fd_, name_, options_);
  // A job id of 0 means the spooler refused the job.
  if (answer.job_id == 0) {
    error_ = answer.error;
    return;
  }
  // Queue "office" and job 42 give "office-42".
  last_job_ = queue_ + "-" + std::to_string(answer.job_id);
}

Delivery PdfPrinterDevice::last_delivery() const {
  if (!error_.empty()) return {};
  // A file delivery names only the path.
  if (!to_queue_) return {{}, {}, path_};
  if (last_job_.empty()) return {};
  return {queue_, last_job_, {}};
}

void PdfPrinterDevice::end_document() {
  // Nothing was drawn, so an error left over from opening is dropped and nothing is handed over.
  if (!started_) error_.clear();  // nothing was drawn: nothing to hand over, nothing failed
  finish_document(started_);
}

void PdfPrinterDevice::abandon_document() {
  finish_document(false);
  // An abandoned document reports no failure.
  error_.clear();
}

}  // namespace vurna
