// The sheet in its frame: sizing, shadows, scrolling, zoom, page navigation
// and the layout of the frame, scroll bars and page buttons.
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "output/sheet_renderer.h"
#include "preview/design.h"
#include "preview/f_print.h"
#include "preview/find_bar.h"
#include "preview/screen_metrics.h"
#include "preview/sheet_widget.h"

namespace vurna {

void F_PRINT::apply_layout() {
  // An open find bar takes its height from the bottom of the window.
  const int bar = find_bar_->isVisible() ? find_bar_->sizeHint().height() : 0;
  find_bar_->setGeometry(0, client_->height() - bar, client_->width(), bar);
  const double W = geom::outer_width(client_->width() * tpp_);
  const double H = geom::outer_height((client_->height() - bar) * tpp_);
  const geom::WindowLayout l = geom::layout_window(W, H);
  frame_rect_ = l.frame;
  Marco_->setGeometry(to_pixels(l.frame, tpp_));
  viewport_->setGeometry(Marco_->contentsRect());
  B_first_->setGeometry(to_pixels(l.b_first, tpp_));
  B_up_->setGeometry(to_pixels(l.b_up, tpp_));
  b_down_->setGeometry(to_pixels(l.b_down, tpp_));
  B_last_->setGeometry(to_pixels(l.b_last, tpp_));
  B_despv_->setGeometry(to_pixels(l.vbar, tpp_));
  B_desph_->setGeometry(to_pixels(l.hbar, tpp_));
  B_despv_->setVisible(l.vbar.height > 0);
  if (zoom_view_ == ZoomView::FitWidth || zoom_view_ == ZoomView::FitPage) {
    const double fitted = fitted_divisor(zoom_view_);
    if (fitted != zoom_divisor_) {
      zoom_divisor_ = fitted;
      zoomed_in_ = fitted <= 1;
      PVW_sizepage();
      PVW_printpag(current_page_);
      return;
    }
  }
  PVW_setdesp();
}

void F_PRINT::PVW_sizepage() {
  // A fitted view fits whatever paper the report now has.
  if (zoom_view_ == ZoomView::FitWidth || zoom_view_ == ZoomView::FitPage) {
    zoom_divisor_ = fitted_divisor(zoom_view_);
    zoomed_in_ = zoom_divisor_ <= 1;
  }
  sheet_rect_ = geom::size_sheet(report_.paper_width, report_.paper_height, zoom_divisor_);
  sheet_.resize_twips(sheet_rect_.width, sheet_rect_.height);  // also clears it
  place_sheet();
  sheet_.set_scale(1, 1, report_.page_width(), report_.page_height());
  PVW_setdesp();
}

void F_PRINT::place_sheet() {
  centre_sheet();
  const QRect r = to_pixels(sheet_rect_, tpp_);
  Hoja_->setGeometry(QRect(r.topLeft(), sheet_.size_pixels()));
  PVW_sombra();
}

void F_PRINT::PVW_sombra() {
  const geom::Shadows s = geom::place_shadows(sheet_rect_);
  Sombrah_->setGeometry(to_pixels(s.sombrah, tpp_));
  Sombrav_->setGeometry(to_pixels(s.sombrav, tpp_));
}

void F_PRINT::PVW_setdesp() {
  const geom::ScrollSetting s = geom::set_scrolling(
      sheet_rect_, frame_rect_, sheet_.to_twips_x(click_x_), sheet_.to_twips_y(click_y_));
  B_despv_->setRange(1, s.v_max);
  B_desph_->setRange(1, s.h_max);
  B_desph_->setValue(s.h_pos);
  B_despv_->setValue(s.v_pos);
  // A position that did not change moved nothing: put the sheet where the
  // bars say in any case.
  sheet_rect_.left = geom::sheet_offset(B_desph_->value());
  sheet_rect_.top = geom::sheet_offset(B_despv_->value());
  place_sheet();
}

void F_PRINT::on_vertical_scroll(int v) {
  sheet_rect_.top = geom::sheet_offset(v);
  place_sheet();
}

void F_PRINT::on_horizontal_scroll(int h) {
  sheet_rect_.left = geom::sheet_offset(h);
  place_sheet();
}

void F_PRINT::store_click(QPointF pixels) {
  const double tpp = sheet_.twips_per_pixel();
  click_x_ = 1 + sheet_.to_logical_x(pixels.x() * tpp);
  click_y_ = 1 + sheet_.to_logical_y(pixels.y() * tpp);
}

double F_PRINT::current_screen_zoom() const {
  const QScreen* s = screen();
  return geom::screen_zoom(s ? s->geometry().height() * tpp_ : screen_height_twips());
}

void F_PRINT::toggle_zoom() { zoom_to(!zoomed_in_); }

void F_PRINT::zoom_to(bool in) {
  zoom_view_ = ZoomView::Toggle;
  zoomed_in_ = in;
  zoom_divisor_ = in ? 1 : current_screen_zoom();
  PVW_sizepage();
  Hoja_->setCursor(in ? cursor_out_ : cursor_in_);
  PVW_printpag(current_page_);
}

void F_PRINT::PVW_printpag(int32_t p) {
  std::string label;
  draw_page_marking(p, label);
  const int32_t shown = std::clamp(p, 1, report_.page_count());
  Hoja_->setAccessibleName(
      QStringLiteral("Page %1 of %2").arg(shown).arg(report_.page_count()));
  show_label(QString::fromStdString(label));
  Hoja_->update();
}

void F_PRINT::show_label(const QString& label) {
  page_label_ = label;
  if (page_entry_) return;  // the user is typing a page number
  B_pag_->setText(label);
  B_pag_->setCursorPosition(0);
  // The label grows to the right when the designed width cannot hold it.
  const QRect designed = to_pixels(design::B_pag, tpp_);
  const int needed = B_pag_->fontMetrics().horizontalAdvance(label) + 14;
  const int width = std::max(designed.width(), needed);
  if (width != B_pag_->width()) {
    B_pag_->resize(width, designed.height());
    update_minimum_size();
  }
}

void F_PRINT::update_minimum_size() {
  // Every control whole: the toolbar row with the page label, and a frame
  // that holds the four page buttons above a scroll bar with its arrows,
  // over a horizontal bar with room for its arrows and thumb.
  constexpr double kFrameMinHeight = 6 * geom::kNavButtonHeight;
  constexpr double kFrameMinWidth = 4 * geom::kNavButtonHeight;
  const double frame_w_to_client = geom::kDesignWindowWidth - geom::kNonClientWidth -
                                   geom::layout_window(geom::kDesignWindowWidth, 0).frame.width;
  const double frame_h_to_client = geom::kDesignWindowHeight - geom::kNonClientHeight -
                                   geom::layout_window(0, geom::kDesignWindowHeight).frame.height;
  const int toolbar = B_pag_->geometry().right() + 1 + to_pixels(design::b_open.left, tpp_);
  int w = std::max(toolbar, to_pixels(kFrameMinWidth + frame_w_to_client, tpp_));
  int h = to_pixels(kFrameMinHeight + frame_h_to_client, tpp_);
  if (find_bar_->isVisible()) {
    w = std::max(w, find_bar_->minimumSizeHint().width());
    h += find_bar_->sizeHint().height();
  }
  client_->setMinimumSize(w, h);
}

void F_PRINT::go_first_page() {
  current_page_ = 1;
  PVW_printpag(current_page_);
}

void F_PRINT::go_previous_page() {
  if (current_page_ <= 1) return;
  --current_page_;
  PVW_printpag(current_page_);
}

void F_PRINT::go_next_page() {
  if (current_page_ >= report_.page_count()) return;
  ++current_page_;
  PVW_printpag(current_page_);
}

void F_PRINT::go_last_page() {
  current_page_ = report_.page_count();
  PVW_printpag(current_page_);
}

}  // namespace vurna
