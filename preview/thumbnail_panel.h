// The thumbnail panel beside the frame: a small picture of every page, one
// under another, the page shown highlighted and kept in view; a click turns
// to a page. Only the thumbnails in view are drawn, a few at a time between
// events, and kept in a cache of bounded size; a hidden panel draws nothing.
// Each thumbnail is the page as the sheet draws it (PVW_printpag), at a
// zoom that makes it the panel's width.
#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "output/qt/qt_sheet_surface.h"
#include "report/report.h"

namespace vurna {

class ThumbnailPanel : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // The most the cached thumbnails may take, in bytes.
  static constexpr int64_t kCacheBytes = 48LL << 20;
  // How long one slice of drawing may take before events are served.
  static constexpr int kSliceMs = 12;

  ThumbnailPanel(const Report& report, QWidget* parent);

  // The page shown on the sheet: highlighted, and scrolled into view.
  void set_current(int32_t page);
  int32_t current() const { return current_; }
  int32_t page_count() const { return report_.page_count(); }
  // The report changed: the thumbnails drawn no longer hold.
  void report_changed();

  // Where page p's thumbnail stands in the panel's inside (its viewport),
  // and the page under a point of it (0 when none).
  QRect thumbnail_rect(int32_t p) const;
  int32_t page_at(QPoint pos) const;
  // Whether page p's thumbnail is drawn and cached; what the cache holds.
  bool drawn(int32_t p) const { return cache_.contains(p); }
  int cached_count() const { return cache_.count(); }
  int64_t cached_bytes() const { return static_cast<int64_t>(cache_.totalCost()) << 10; }
  // True while thumbnails in view wait to be drawn.
  bool drawing() const { return !wanted_.empty(); }

 signals:
  void page_chosen(int32_t page);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The wheel scrolls the panel only: at its top or foot it goes no further,
  // nor on to the sheet.
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Rows {
    int width = 0, image_height = 0, height = 0;
  };
  Rows rows() const;
  void update_range();
  void keep_current_in_view();
  void draw_slice();
  QImage draw(int32_t p, const Rows& r);
  void refresh();

  const Report& report_;
  QtSheetSurface surface_;
  QCache<int32_t, QImage> cache_;  // cost in KiB
  std::vector<int32_t> wanted_;    // in view and not drawn yet
  QTimer slice_;
  QTimer refresh_;
  int32_t current_ = 1;
  int cached_width_ = 0;  // the thumbnail width the cache was drawn at
};

}  // namespace vurna
