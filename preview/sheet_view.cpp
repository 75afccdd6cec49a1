// The sheet in its frame: sizing, shadows, scroll bars, pages and the marked
// occurrence.
#include "preview/sheet_view.h"

#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "output/sheet_renderer.h"
#include "preview/design.h"
#include "preview/glyphs.h"
#include "preview/screen_metrics.h"
#include "preview/sheet_widget.h"

namespace vurna {

// The surface takes the screen's logical DPI and pixel ratio, and both magnifier cursors are drawn
// for that ratio. No control is used until attach() has run.
SheetView::SheetView(const Report& report, double twips_per_pixel,
                     std::function<void(const QString&)> show_label)
    : report_(report),
      tpp_(twips_per_pixel),
      show_label_(std::move(show_label)),
      sheet_(screen_logical_dpi(), screen_device_pixel_ratio()),
      cursor_in_(magnifier_cursor(true, screen_device_pixel_ratio())),
      cursor_out_(magnifier_cursor(false, screen_device_pixel_ratio())) {}

// Empties the sheet's text source, so the sheet no longer calls lambdas that capture this view.
SheetView::~SheetView() {
  if (c_.sheet) c_.sheet->set_text_source({}, {}, {});
}

// Must run before sizing or drawing: most methods use c_'s controls without checking them.
void SheetView::attach(const SheetControls& controls) {
  c_ = controls;
  connect(c_.vbar, &QScrollBar::valueChanged, this, &SheetView::on_vertical_scroll);
  connect(c_.hbar, &QScrollBar::valueChanged, this, &SheetView::on_horizontal_scroll);
  connect(c_.sheet, &SheetWidget::released, this, &SheetView::store_click);
  connect(c_.sheet, &SheetWidget::clicked, this, &SheetView::on_click);
  connect(c_.sheet, &SheetWidget::double_clicked, this, &SheetView::select_word_at);
  connect(c_.sheet, &SheetWidget::dragged, this, &SheetView::pan);
  connect(c_.sheet, &SheetWidget::band_drawn, this, &SheetView::select_band);
  // The sheet asks for the page's texts only when it needs them. The third function gives how far
  // the first chars characters of text i reach.
  c_.sheet->set_text_source([this]() -> const PageText& { return page_text(); },
                            [this] { return selection(); },
                            [this](int i, int chars) {
                              return text_edge(page_text().texts()[static_cast<size_t>(i)], chars);
                            });
}

// The zoom divisor follows the screen's height; the viewport's own screen is used once controls
// are attached.
void SheetView::reset() {
  current_page_ = 1;
  zoom_divisor_ = screen_zoom();
  zoomed_in_ = false;
}

void SheetView::start_at_design() {
  frame_rect_ = geom::layout_window(geom::kDesignWindowWidth, geom::kDesignWindowHeight).frame;
  sheet_rect_ = design::Hoja;
}

double SheetView::screen_zoom() const {
  const QScreen* s = c_.viewport ? c_.viewport->screen() : nullptr;
  return geom::screen_zoom(s ? s->geometry().height() * tpp_ : screen_height_twips());
}

bool SheetView::fitted() const {
  return zoom_view_ == ZoomView::FitWidth || zoom_view_ == ZoomView::FitPage;
}

void SheetView::size_page() {
  // A fitted view fits whatever paper the report now has.
  if (fitted()) {
    zoom_divisor_ = fitted_divisor(zoom_view_);
    // A divisor of 1 or less counts as zoomed in for the click toggle.
    zoomed_in_ = zoom_divisor_ <= 1;
  }
  // Remembered so that draw_page can tell when the report's paper or page has changed since.
  sized_for_ = setup_of(report_);
  sheet_rect_ = geom::size_sheet(report_.paper_width, report_.paper_height, zoom_divisor_);
  sheet_.resize_twips(sheet_rect_.width, sheet_rect_.height);  // also clears it
  place_sheet();
  sheet_.set_scale(1, 1, report_.page_width(), report_.page_height());
  set_scrolling();
  emit zoom_changed(zoom_divisor_, zoom_view_);
}

void SheetView::frame_changed(const geom::Rect& frame) {
  frame_rect_ = frame;
  if (fitted()) {
    const double divisor = fitted_divisor(zoom_view_);
    if (divisor != zoom_divisor_) {
      zoom_divisor_ = divisor;
      zoomed_in_ = divisor <= 1;
      // size_page already sets the scrolling, so this return skips a second set_scrolling.
      size_page();
      redraw();
      return;
    }
  }
  set_scrolling();
}

void SheetView::place_sheet() {
  // centre_sheet may move sheet_rect_, so it runs before the rectangle is turned into pixels and
  // the widget and shadows are placed.
  centre_sheet();
  const QRect r = to_pixels(sheet_rect_, tpp_);
  // The widget's size is the surface's own pixel size, not the rounded twip rectangle, so it
  // matches what was drawn.
  c_.sheet->setGeometry(QRect(r.topLeft(), sheet_.size_pixels()));
  place_shadows();
}

void SheetView::place_shadows() {
  const geom::Shadows s = geom::place_shadows(sheet_rect_);
  c_.shadow_h->setGeometry(to_pixels(s.sombrah, tpp_));
  c_.shadow_v->setGeometry(to_pixels(s.sombrav, tpp_));
}

void SheetView::set_scrolling() {
  const geom::ScrollSetting s = geom::set_scrolling(
      sheet_rect_, frame_rect_, sheet_.to_twips_x(click_x_), sheet_.to_twips_y(click_y_));
  c_.vbar->setRange(1, s.v_max);
  c_.hbar->setRange(1, s.h_max);
  c_.hbar->setValue(s.h_pos);
  c_.vbar->setValue(s.v_pos);
  // A position that did not change moved nothing: put the sheet where the
  // bars say in any case.
  sheet_rect_.left = geom::sheet_offset(c_.hbar->value());
  sheet_rect_.top = geom::sheet_offset(c_.vbar->value());
  place_sheet();
}

void SheetView::on_vertical_scroll(int v) {
  sheet_rect_.top = geom::sheet_offset(v);
  place_sheet();
}

void SheetView::on_horizontal_scroll(int h) {
  sheet_rect_.left = geom::sheet_offset(h);
  place_sheet();
}

void SheetView::store_click(QPointF pixels) {
  const double tpp = sheet_.twips_per_pixel();
  // The pixel becomes twips, then the sheet's logical units, which count from 1; sheet_area
  // subtracts that 1 again.
  click_x_ = 1 + sheet_.to_logical_x(pixels.x() * tpp);
  click_y_ = 1 + sheet_.to_logical_y(pixels.y() * tpp);
}

void SheetView::draw_page(int32_t p) {
  // A report still arriving may have set up its page since the sheet was
  // sized (a SETPAGE, or the first lines of a file): a page drawn at the
  // old scale would miss the sheet.
  if (setup_of(report_) != sized_for_) size_page();
  // Clamped into the report, e.g. p 9 in a 5-page report becomes 5; draw_marked clamps the same
  // way.
  const int32_t page = std::clamp(p, 1, report_.page_count());
  // The selection is the page's own: turning the page ends it.
  if (page != current_page_) selection_.clear();
  const std::string label = draw_marked(p);
  current_page_ = page;
  // Dropped so that page_text() measures the new page when next asked.
  page_text_.reset();
  show_selection();
  c_.sheet->setAccessibleName(
      QStringLiteral("Page %1 of %2").arg(current_page_).arg(report_.page_count()));
  show_label_(QString::fromStdString(label));
  c_.sheet->update();
  c_.sheet->tell_page_changed();
}

// Draws through the marker, which also notes where every text was placed.
std::string SheetView::draw_marked(int32_t p) {
  p = std::clamp(p, 1, report_.page_count());
  // The page's occurrences, the current one first when it is on the page.
  std::vector<TextMatch> matches;
  // The mark's item is checked against item_count first, since the report may now hold fewer items
  // than when the match was found.
  const bool current_on_page =
      mark_ && mark_.item <= report_.item_count() && report_.item(mark_.item).page == p;
  if (current_on_page) matches.push_back(mark_);
  if (mark_ && page_matches_) {
    for (const TextMatch& m : page_matches_(p))
      if (m != mark_ && m.item <= report_.item_count()) matches.push_back(m);
  }
  std::vector<WantedMark> wanted;
  wanted.reserve(matches.size());
  for (const TextMatch& m : matches)
    wanted.push_back({shown_text(report_.item(m.item)), m.offset, m.length});
  MatchMarker marker(sheet_, std::move(wanted));
  std::string label = vurna::PVW_printpag(report_, p, zoom_divisor_, marker);
  placed_ = std::move(marker.placed());
  placed_page_ = p;
  placed_zoom_ = zoom_divisor_;
  auto in_pixels = [&](const MarkedArea& a) {
    // Each mark is grown by one pixel on every side of the text it covers.
    return sheet_area(a.x, a.y, a.width, a.height).adjusted(-1, -1, 1, 1);
  };
  QRectF current;
  std::vector<QRectF> others;
  for (size_t i = 0; i < marker.areas().size(); ++i) {
    const MarkedArea& a = marker.areas()[i];
    if (!a.found) continue;
    // Only area 0 can be the current one, since it was pushed first; a current match the marker
    // did not find leaves current empty.
    if (i == 0 && current_on_page) {
      current = in_pixels(a);
    } else {
      others.push_back(in_pixels(a));
    }
  }
  c_.sheet->set_marks(std::move(others), current);
  return label;
}

QRectF SheetView::sheet_area(double x, double y, double width, double height) const {
  const double tpp = sheet_.twips_per_pixel();
  // Logical coordinates start at 1, so x - 1 and y - 1 give the offset from the sheet's corner
  // before twips are turned into pixels.
  return QRectF(sheet_.to_twips_x(x - 1) / tpp, sheet_.to_twips_y(y - 1) / tpp,
                sheet_.to_twips_x(width) / tpp, sheet_.to_twips_y(height) / tpp);
}

void SheetView::first_page() { draw_page(1); }

void SheetView::previous_page() {
  if (current_page_ <= 1) return;
  draw_page(current_page_ - 1);
}

void SheetView::next_page() {
  if (current_page_ >= report_.page_count()) return;
  draw_page(current_page_ + 1);
}

void SheetView::last_page() { draw_page(report_.page_count()); }

void SheetView::first_page_top() {
  draw_page(1);
  // The bars move after drawing, because draw_page may have resized the sheet and reset the bars'
  // ranges.
  c_.vbar->setValue(c_.vbar->minimum());
  c_.hbar->setValue(c_.hbar->minimum());
}

void SheetView::last_page_foot() {
  draw_page(report_.page_count());
  c_.vbar->setValue(c_.vbar->maximum());
}

bool SheetView::go_to_page(int32_t p) {
  // A page out of range returns false without drawing, unlike draw_page, which clamps.
  if (p < 1 || p > report_.page_count()) return false;
  draw_page(p);
  return true;
}

void SheetView::keep_page_in_report() {
  current_page_ = std::min(current_page_, report_.page_count());
}

void SheetView::show_match(TextMatch m) {
  mark_ = m;
  // An empty match clears the marks without redrawing the page.
  if (!m) {
    c_.sheet->set_marks({}, {});
    return;
  }
  draw_page(report_.item(m.item).page);
  // After draw_page the sheet holds the new mark's rectangle, which scroll_into_view reads.
  scroll_into_view(c_.sheet->mark());
}

QRectF SheetView::marked_area() const { return c_.sheet->mark(); }

std::vector<QRectF> SheetView::all_marked_areas() const {
  std::vector<QRectF> all = c_.sheet->other_marks();
  if (!c_.sheet->mark().isEmpty()) all.push_back(c_.sheet->mark());
  return all;
}

void SheetView::scroll_into_view(const QRectF& area) {
  if (area.isEmpty()) return;
  // The viewport's inside in its own pixels; the area, moved by the sheet's position, is tested
  // against it.
  const QRectF shown(QPointF(0, 0), QSizeF(c_.viewport->size()));
  const QRectF where = area.translated(c_.sheet->pos());
  // Positions that put the area a third down the frame, and near its left.
  if (where.top() < shown.top() || where.bottom() > shown.bottom()) {
    const double top = area.top() * tpp_;
    // The area's top in twips gives the bar value, e.g. a top of 6000 in a frame 3000 high gives
    // (600 - 1000 + 6000) / 400 = 14.
    c_.vbar->setValue(geom::nearest((600 - frame_rect_.height / 3 + top) / 400));
  }
  if (where.left() < shown.left() || where.right() > shown.right()) {
    const double left = area.left() * tpp_;
    // Likewise for the left edge: 2200 twips gives (600 - 400 + 2200) / 400 = 6.
    c_.hbar->setValue(geom::nearest((600 - 400 + left) / 400));
  }
}

}  // namespace vurna
