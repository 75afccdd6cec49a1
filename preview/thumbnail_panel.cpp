/*
 * Lays out one row per page, each the panel's width with the paper's proportions, and draws only
 * the rows in view. paintEvent paints what the cache holds, fills the rest white and queues those
 * pages in wanted_. The zero-interval slice_ timer then runs draw_slice, which renders queued
 * pages for up to kSliceMs at a time and repaints each as it lands. A change to the report clears
 * the cache at once while hidden, else through refresh_ 250 ms after the first change of a burst.
 */
#include "preview/thumbnail_panel.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "output/sheet_renderer.h"
#include "preview/thumbnail_accessible.h"

namespace vurna {

namespace {

constexpr int kPad = 8;      // room around a thumbnail, in pixels
// Smallest thumbnail width, so a very narrow panel still gives rows a positive size.
constexpr int kMinWidth = 24;
const QColor kPanelGrey(0x80, 0x80, 0x80);
const QColor kHighlight(0x30, 0x60, 0xC0);

}  // namespace

ThumbnailPanel::ThumbnailPanel(const Report& report, QWidget* parent)
    : QAbstractScrollArea(parent), report_(report) {
  install_thumbnail_accessibility();
  // QCache counts cost, not bytes; costs here are KiB, so 48 MiB becomes a limit of 49152.
  cache_.setMaxCost(static_cast<qsizetype>(kCacheBytes >> 10));
  setFocusPolicy(Qt::NoFocus);  // the sheet keeps the keys
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette pal = viewport()->palette();
  pal.setColor(QPalette::Window, kPanelGrey);
  viewport()->setPalette(pal);
  // paintEvent fills the whole viewport itself, so Qt need not erase it first.
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  slice_.setSingleShot(true);
  // Zero interval: draw_slice runs after pending events are served, never inside paintEvent.
  slice_.setInterval(0);
  connect(&slice_, &QTimer::timeout, this, &ThumbnailPanel::draw_slice);
  // A report that grows (a client still sending) is shown afresh a few
  // times a second, not at every command.
  refresh_.setSingleShot(true);
  refresh_.setInterval(250);
  connect(&refresh_, &QTimer::timeout, this, &ThumbnailPanel::refresh);
}

// E.g. a 200 px viewport gives width 184; paper 11906 by 16838 gives image height
// 184*16838/11906+0.5, so 260; the row adds 16 px of padding and a line for the number.
ThumbnailPanel::Rows ThumbnailPanel::rows() const {
  Rows r;
  r.width = std::max(kMinWidth, viewport()->width() - 2 * kPad);
  // A zero paper width is taken as 1, so the ratio stays defined; a missing height is width times
  // 1.414.
  const double w = report_.paper_width > 0 ? report_.paper_width : 1;
  const double h = report_.paper_height > 0 ? report_.paper_height : w * 1.414;
  r.image_height = std::max(1, static_cast<int>(r.width * h / w + 0.5));
  r.height = r.image_height + 2 * kPad + fontMetrics().height();
  return r;
}

QRect ThumbnailPanel::thumbnail_rect(int32_t p) const {
  const Rows r = rows();
  const int top = (p - 1) * r.height + kPad - verticalScrollBar()->value();
  return QRect(kPad, top, r.width, r.image_height);
}

int32_t ThumbnailPanel::page_at(QPoint pos) const {
  const Rows r = rows();
  const int y = pos.y() + verticalScrollBar()->value();
  if (y < 0) return 0;
  // E.g. row height 300, scroll 500, point y 150: y is 650, page 3.
  const int32_t p = y / r.height + 1;
  return p <= report_.page_count() ? p : 0;
}

void ThumbnailPanel::update_range() {
  const Rows r = rows();
  // 64-bit so a long report's total height cannot overflow before it is clamped to the scroll
  // bar's int range.
  const int64_t total = static_cast<int64_t>(report_.page_count()) * r.height;
  const int64_t most = std::max<int64_t>(0, total - viewport()->height());
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<int64_t>(most, INT32_MAX)));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(std::max(1, r.height / 4));
}

void ThumbnailPanel::set_current(int32_t page) {
  const QRect old = thumbnail_rect(current_);
  current_ = page;
  // While hidden, the page is only remembered; showEvent scrolls it into view.
  if (!isVisible()) return;
  keep_current_in_view();
  viewport()->update(old.adjusted(-kPad, -kPad, kPad, kPad + fontMetrics().height()));
  viewport()->update();
}

void ThumbnailPanel::keep_current_in_view() {
  const Rows r = rows();
  const int top = (current_ - 1) * r.height;
  QScrollBar* bar = verticalScrollBar();
  // Scrolls only when the row is not wholly in view, then centres it: row 300, viewport 600, page
  // 5 gives 1200-150, so 1050; the bar clamps to its range.
  if (top < bar->value() || top + r.height > bar->value() + viewport()->height())
    bar->setValue(top - (viewport()->height() - r.height) / 2);
}

void ThumbnailPanel::report_changed() {
  if (!isVisible()) {
    cache_.clear();  // nothing more to do while hidden: drawn when shown
    return;
  }
  // Started only when idle, so a stream of changes is not pushed back by each one.
  if (!refresh_.isActive()) refresh_.start();
}

void ThumbnailPanel::refresh() {
  cache_.clear();
  update_range();
  viewport()->update();
}

void ThumbnailPanel::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  // Range and position may be stale from changes made while hidden.
  update_range();
  keep_current_in_view();
}

void ThumbnailPanel::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  update_range();
  keep_current_in_view();
}

void ThumbnailPanel::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), kPanelGrey);
  const Rows r = rows();
  // Cached images are exactly the row size, so a new width makes them all unusable.
  if (r.width != cached_width_) {
    cache_.clear();  // drawn for another width
    cached_width_ = r.width;
  }
  // Rebuilt each paint, so pages scrolled away are dropped from the queue.
  wanted_.clear();
  const int top = verticalScrollBar()->value();
  const int32_t first = std::max(1, top / r.height + 1);
  // Pages whose rows meet the viewport: scroll 500, height 600, row 300 gives pages 2 to 4.
  const int32_t last = std::min(report_.page_count(), (top + viewport()->height()) / r.height + 1);
  for (int32_t page = first; page <= last; ++page) {
    const QRect box = thumbnail_rect(page);
    if (page == current_)
      p.fillRect(box.adjusted(-kPad / 2, -kPad / 2, kPad / 2, kPad / 2 + fontMetrics().height()),
                 kHighlight);
    p.fillRect(box.translated(3, 3), Qt::black);  // the shadow, as the sheet's
    if (const QImage* image = cache_.object(page)) {
      p.drawImage(box.topLeft(), *image);
    } else {
      p.fillRect(box, Qt::white);
      wanted_.push_back(page);
    }
    p.setPen(Qt::black);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawText(QRect(box.left(), box.bottom() + 2, box.width(), fontMetrics().height()),
               Qt::AlignCenter, QString::number(page));
  }
  // One slice at a time; draw_slice restarts itself while pages remain.
  if (!wanted_.empty() && !slice_.isActive()) slice_.start();
}

void ThumbnailPanel::draw_slice() {
  // Pages queued before hiding are dropped; the first paint after showing queues them again.
  if (!isVisible()) {
    wanted_.clear();
    return;
  }
  const Rows r = rows();
  QElapsedTimer clock;
  clock.start();
  while (!wanted_.empty() && clock.elapsed() < kSliceMs) {
    const int32_t page = wanted_.front();
    // Front first, so pages are drawn top to bottom.
    wanted_.erase(wanted_.begin());
    // The report may have shrunk, or the page was already drawn by an earlier slice.
    if (page > report_.page_count() || cache_.contains(page)) continue;
    QImage image = draw(page, r);
    // Cost in KiB, at least 1 so a tiny image still counts.
    const auto cost = static_cast<qsizetype>(std::max<qsizetype>(1, image.sizeInBytes() >> 10));
    cache_.insert(page, new QImage(std::move(image)), cost);
    viewport()->update(thumbnail_rect(page));
  }
  if (!wanted_.empty()) slice_.start();
}

QImage ThumbnailPanel::draw(int32_t p, const Rows& r) {
  const double tpp = surface_.twips_per_pixel();
  // Paper width over the surface width, so the page as the sheet draws it shrinks to fill the
  // thumbnail.
  const double divisor = report_.paper_width > 0 ? report_.paper_width / (r.width * tpp) : 1;
  surface_.resize_twips(r.width * tpp, r.image_height * tpp);
  surface_.set_scale(1, 1, report_.page_width(), report_.page_height());
  PVW_printpag(report_, p, divisor, surface_);
  // copy() gives the cache its own pixels, apart from the surface that is drawn on again for the
  // next page.
  return surface_.image().copy();
}

void ThumbnailPanel::wheelEvent(QWheelEvent* event) {
  // Accepted even when the bar is at its end and did not move, so the wheel never reaches the
  // parent.
  QAbstractScrollArea::wheelEvent(event);
  event->accept();
}

// The wheel over the panel's scroll bar comes here once the bar is at its
// end: the panel keeps it too.
bool ThumbnailPanel::event(QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    event->accept();
    return true;
  }
  return QAbstractScrollArea::event(event);
}

void ThumbnailPanel::mousePressEvent(QMouseEvent* event) {
  // Only the left button turns pages; page_at's 0, below the last row, does nothing.
  if (event->button() != Qt::LeftButton) return;
  const int32_t page = page_at(event->position().toPoint());
  if (page > 0) emit page_chosen(page);
}

}  // namespace vurna
