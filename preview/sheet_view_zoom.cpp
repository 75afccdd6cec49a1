// The sheet's zoom (the click toggle, the steps, the fitted views) and
// scrolling by key, by screen and by wheel.
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "preview/sheet_view.h"
#include "preview/sheet_widget.h"
#include "preview/zoom_steps.h"

namespace vurna {

namespace {

constexpr int kNotch = 120;  // wheel angle of one notch, in eighths of a degree

// Whole notches in rest (which keeps what is left over).
int take_notches(int& rest, int delta) {
  // The remainder carries across events so small high-resolution deltas add up; division truncates
  // toward zero, e.g. rest 100 plus 50 gives one notch and rest 30, rest -100 plus -50 gives -1
  // and rest -30.
  rest += delta;
  const int notches = rest / kNotch;
  rest -= notches * kNotch;
  return notches;
}

}  // namespace

// The click toggle: in shows divisor 1, out the screen's divisor, and the cursor is set to the one
// named for the opposite direction.
void SheetView::zoom_to(bool in) {
  zoom_view_ = ZoomView::Toggle;
  zoomed_in_ = in;
  zoom_divisor_ = in ? 1 : screen_zoom();
  size_page();
  c_.sheet->setCursor(in ? cursor_out_ : cursor_in_);
  redraw();
}

// Full size counts as the Toggle view, so centre_sheet leaves its position alone as it does for
// the click toggle.
void SheetView::step_in() { set_zoom(zoom::step_in(zoom_divisor_), ZoomView::Step); }
void SheetView::step_out() { set_zoom(zoom::step_out(zoom_divisor_), ZoomView::Step); }
void SheetView::full_size() { set_zoom(zoom::kFullSize, ZoomView::Toggle); }
void SheetView::fit_width() { set_zoom(fitted_divisor(ZoomView::FitWidth), ZoomView::FitWidth); }
void SheetView::fit_page() { set_zoom(fitted_divisor(ZoomView::FitPage), ZoomView::FitPage); }
void SheetView::set_divisor(double divisor) { set_zoom(divisor, ZoomView::Step); }

double SheetView::fitted_divisor(ZoomView view) const {
  // The viewport's pixels are multiplied by tpp_ before the zoom helpers compare them with the
  // paper's width and height.
  const double w = c_.viewport->width() * tpp_;
  const double h = c_.viewport->height() * tpp_;
  if (view == ZoomView::FitWidth) return zoom::fit_width(report_.paper_width, w);
  return zoom::fit_page(report_.paper_width, report_.paper_height, w, h);
}

// Takes the anchor's place as a fraction of the sheet before resizing, then sets the bars so that
// the same fraction lands under the anchor again; without an anchor the viewport's centre is used.
void SheetView::set_zoom(double divisor, ZoomView view, std::optional<QPointF> anchor) {
  // The anchor's point of the page stays under the anchor.
  const QSize vp = c_.viewport->size();
  const QPointF at = anchor.value_or(QPointF(vp.width() / 2.0, vp.height() / 2.0));
  const QRect sheet = c_.sheet->geometry();
  // A sheet with no size yet gives fraction 0 instead of dividing by zero.
  const double fx = sheet.width() > 0 ? (at.x() - sheet.x()) / sheet.width() : 0;
  const double fy = sheet.height() > 0 ? (at.y() - sheet.y()) / sheet.height() : 0;
  zoom_view_ = view;
  zoom_divisor_ = divisor;
  // Divisors at or below full size count as zoomed in, which picks the cursor.
  zoomed_in_ = divisor <= zoom::kFullSize;
  size_page();
  c_.sheet->setCursor(zoomed_in_ ? cursor_out_ : cursor_in_);
  auto position = [&](double fraction, double extent, double where) {
    // Clamping ties an anchor off the sheet to its nearest edge; dividing by 400 turns twips into
    // scroll positions, the step kBarStepTwips names for panning.
    const double target = std::clamp(fraction, 0.0, 1.0) * extent - where;
    return geom::nearest((600 + target) / 400);
  };
  // An anchor's pixel offset is turned into twips; without one, half the frame puts the point
  // mid-view.
  const double ax = anchor ? at.x() * tpp_ : frame_rect_.width / 2;
  const double ay = anchor ? at.y() * tpp_ : frame_rect_.height / 2;
  c_.hbar->setValue(position(fx, sheet_rect_.width, ax));
  c_.vbar->setValue(position(fy, sheet_rect_.height, ay));
  redraw();
  // The occurrence found stays in view.
  scroll_into_view(c_.sheet->mark());
}

void SheetView::centre_sheet() {
  // Toggle views keep the sheet's own left and top; for the others a negative offset from
  // centred_offset leaves that side as it is.
  if (zoom_view_ == ZoomView::Toggle) return;
  const double x = zoom::centred_offset(sheet_rect_.width, c_.viewport->width() * tpp_);
  const double y = zoom::centred_offset(sheet_rect_.height, c_.viewport->height() * tpp_);
  if (x >= 0) sheet_rect_.left = x;
  if (y >= 0) sheet_rect_.top = y;
}

void SheetView::scroll_by(int vertical, int horizontal) {
  if (vertical != 0) c_.vbar->setValue(c_.vbar->value() + vertical);
  if (horizontal != 0) c_.hbar->setValue(c_.hbar->value() + horizontal);
}

void SheetView::scroll_screen(bool back) {
  QScrollBar* bar = c_.vbar;
  // A screen less one step, so that a line at the edge shows again.
  const int step = std::max(1, static_cast<int>(frame_rect_.height / 400) - 1);
  if (!back && bar->value() < bar->maximum()) {
    bar->setValue(bar->value() + step);
  } else if (back && bar->value() > bar->minimum()) {
    bar->setValue(bar->value() - step);
  } else {
    turn_page_at_end(back);
  }
}

void SheetView::turn_page_at_end(bool back) {
  // Forward lands at the top of the next page, back at the bottom of the previous, so reading goes
  // on across the turn; on the last or first page nothing happens.
  if (!back && current_page_ < report_.page_count()) {
    next_page();
    c_.vbar->setValue(c_.vbar->minimum());
  } else if (back && current_page_ > 1) {
    previous_page();
    c_.vbar->setValue(c_.vbar->maximum());
  }
}

void SheetView::wheel(QWheelEvent* event, bool over_sheet, bool over_hbar) {
  const QPoint angle = event->angleDelta();
  // The vertical angle wins; a sideways-only wheel or tilt feeds its delta instead.
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  if (event->modifiers() & Qt::ControlModifier) {
    // Zoom keeps its own remainder, apart from scrolling's two.
    const int notches = take_notches(wheel_rest_zoom_, delta);
    double divisor = zoom_divisor_;
    for (int i = 0; i < std::abs(notches); ++i)
      divisor = notches > 0 ? zoom::step_in(divisor) : zoom::step_out(divisor);
    if (divisor == zoom_divisor_) return;  // no notch yet, or at the last step
    std::optional<QPointF> anchor;
    // Only a pointer over the sheet anchors the zoom, mapped into viewport coordinates where
    // set_zoom measures it.
    if (over_sheet) anchor = c_.sheet->mapTo(c_.viewport, event->position());
    set_zoom(divisor, ZoomView::Step, anchor);
    return;
  }
  // Shift, the pointer over the horizontal bar, or a sideways-only wheel scrolls horizontally.
  const bool horizontal = (event->modifiers() & Qt::ShiftModifier) || over_hbar ||
                          (angle.y() == 0 && angle.x() != 0);
  QScrollBar* bar = horizontal ? c_.hbar : c_.vbar;
  const int notches = take_notches(horizontal ? wheel_rest_h_ : wheel_rest_v_, delta);
  if (notches == 0) return;
  // Positive notches, a wheel turned away from the user, go back, up or left; each notch is one
  // scroll position, subtracted below.
  const bool back = notches > 0;
  const bool at_end = back ? bar->value() <= bar->minimum() : bar->value() >= bar->maximum();
  // Only vertical scrolling turns pages at the bar's end; horizontally the bar's range holds the
  // value.
  if (!horizontal && at_end) {
    turn_page_at_end(back);
    return;
  }
  bar->setValue(bar->value() - notches);
}

}  // namespace vurna
