// The window's keys: zoom steps and fitted views, scrolling by line and by
// screen, closing; and the accessible names of its controls.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <algorithm>

#include "preview/f_print.h"
#include "preview/find_bar.h"
#include "preview/sheet_widget.h"
#include "preview/zoom_steps.h"

namespace vurna {

namespace {

void describe(QWidget* w, const QString& name, const QString& description) {
  w->setAccessibleName(name);
  w->setAccessibleDescription(description);
}

}  // namespace

void F_PRINT::build_keys() {
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("m_view"));
  auto item = [&](const char* name, const QString& text, std::initializer_list<QKeySequence> keys,
                  void (F_PRINT::*slot)()) {
    QAction* a = view->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setShortcuts(QList<QKeySequence>(keys));
    connect(a, &QAction::triggered, this, slot);
  };
  item("m_zoomin", QStringLiteral("Zoom &In"),
       {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
       &F_PRINT::zoom_step_in);
  item("m_zoomout", QStringLiteral("Zoom &Out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
       &F_PRINT::zoom_step_out);
  item("m_fullsize", QStringLiteral("&Full Size"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
       &F_PRINT::zoom_full_size);
  item("m_fitwidth", QStringLiteral("Fit &Width"), {QKeySequence(Qt::CTRL | Qt::Key_2)},
       &F_PRINT::zoom_fit_width);
  item("m_fitpage", QStringLiteral("Fit &Page"), {QKeySequence(Qt::CTRL | Qt::Key_3)},
       &F_PRINT::zoom_fit_page);
  view->addSeparator();
  item("m_find", QStringLiteral("F&ind ..."), {QKeySequence(Qt::CTRL | Qt::Key_F)},
       &F_PRINT::open_find);
  item("m_goto", QStringLiteral("&Go to Page ..."), {QKeySequence(Qt::CTRL | Qt::Key_G)},
       &F_PRINT::start_page_entry);

  auto key = [&](QKeySequence k, auto slot) {
    connect(new QShortcut(k, this), &QShortcut::activated, this, slot);
  };
  key(QKeySequence(Qt::Key_Up), [this] { scroll_by(-1, 0); });
  key(QKeySequence(Qt::Key_Down), [this] { scroll_by(1, 0); });
  key(QKeySequence(Qt::Key_Left), [this] { scroll_by(0, -1); });
  key(QKeySequence(Qt::Key_Right), [this] { scroll_by(0, 1); });
  key(QKeySequence(Qt::Key_Space), [this] { press_space(false); });
  key(QKeySequence(Qt::SHIFT | Qt::Key_Space), [this] { press_space(true); });
  key(QKeySequence(Qt::Key_F3), [this] { find_bar_->find_next(); });
  key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { find_bar_->find_previous(); });
  key(QKeySequence(Qt::Key_Escape), [this] { escape_pressed(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });
}

void F_PRINT::describe_controls() {
  describe(b_open_, QStringLiteral("Open File"), QStringLiteral("Load from disk ..."));
  describe(b_save_, QStringLiteral("Save File"), QStringLiteral("Save to disk ..."));
  describe(b_print_, QStringLiteral("Print"), QStringLiteral("Send to the Printer ..."));
  describe(B_pag_, QStringLiteral("Page"),
           QStringLiteral("The page shown and the number of pages; click it or press Ctrl+G "
                          "to type a page number"));
  describe(Marco_, QStringLiteral("Page view"), QStringLiteral("The frame that shows the sheet"));
  describe(Hoja_, QStringLiteral("Sheet"),
           QStringLiteral("The report's page; click it to zoom in or out"));
  describe(Sombrav_, QStringLiteral("Shadow"), QStringLiteral("The sheet's shadow"));
  describe(Sombrah_, QStringLiteral("Shadow"), QStringLiteral("The sheet's shadow"));
  describe(B_despv_, QStringLiteral("Vertical scroll bar"),
           QStringLiteral("Scrolls the sheet up and down"));
  describe(B_desph_, QStringLiteral("Horizontal scroll bar"),
           QStringLiteral("Scrolls the sheet left and right"));
  describe(B_first_, QStringLiteral("First page"), QStringLiteral("Goes to the first page (Home)"));
  describe(B_up_, QStringLiteral("Previous page"),
           QStringLiteral("Goes to the previous page (Page Up)"));
  describe(b_down_, QStringLiteral("Next page"), QStringLiteral("Goes to the next page (Page Down)"));
  describe(B_last_, QStringLiteral("Last page"), QStringLiteral("Goes to the last page (End)"));
  describe(b_info_, QStringLiteral("Hint"), QStringLiteral("What the button under the pointer does"));
  describe(Pic_, QStringLiteral("Picture holder"), QStringLiteral("Measures pictures; not shown"));
  describe(ICO_out_, QStringLiteral("Zoom out pointer"), QStringLiteral("Not shown"));
  describe(ICO_in_, QStringLiteral("Zoom in pointer"), QStringLiteral("Not shown"));
  describe(viewport_, QStringLiteral("Page view"), QStringLiteral("The inside of the frame"));
  describe(client_, QStringLiteral("Preview"), QStringLiteral("One report, page by page"));
}

void F_PRINT::zoom_step_in() { set_zoom(zoom::step_in(zoom_divisor_), ZoomView::Step); }
void F_PRINT::zoom_step_out() { set_zoom(zoom::step_out(zoom_divisor_), ZoomView::Step); }
void F_PRINT::zoom_full_size() { set_zoom(zoom::kFullSize, ZoomView::Toggle); }
void F_PRINT::zoom_fit_width() { set_zoom(fitted_divisor(ZoomView::FitWidth), ZoomView::FitWidth); }
void F_PRINT::zoom_fit_page() { set_zoom(fitted_divisor(ZoomView::FitPage), ZoomView::FitPage); }

double F_PRINT::fitted_divisor(ZoomView view) const {
  const double w = viewport_->width() * tpp_;
  const double h = viewport_->height() * tpp_;
  if (view == ZoomView::FitWidth) return zoom::fit_width(report_.paper_width, w);
  return zoom::fit_page(report_.paper_width, report_.paper_height, w, h);
}

void F_PRINT::set_zoom(double divisor, ZoomView view) {
  // The point in the middle of the frame stays in the middle.
  const QSize vp = viewport_->size();
  const QRect sheet = Hoja_->geometry();
  const double fx = sheet.width() > 0 ? (vp.width() / 2.0 - sheet.x()) / sheet.width() : 0;
  const double fy = sheet.height() > 0 ? (vp.height() / 2.0 - sheet.y()) / sheet.height() : 0;
  zoom_view_ = view;
  zoom_divisor_ = divisor;
  zoomed_in_ = divisor <= zoom::kFullSize;
  PVW_sizepage();
  Hoja_->setCursor(zoomed_in_ ? cursor_out_ : cursor_in_);
  auto position = [&](double fraction, double extent, double frame) {
    const double target = std::clamp(fraction, 0.0, 1.0) * extent - frame / 2;
    return geom::nearest((600 + target) / 400);
  };
  B_desph_->setValue(position(fx, sheet_rect_.width, frame_rect_.width));
  B_despv_->setValue(position(fy, sheet_rect_.height, frame_rect_.height));
  PVW_printpag(current_page_);
}

void F_PRINT::centre_sheet() {
  if (zoom_view_ == ZoomView::Toggle) return;
  const double x = zoom::centred_offset(sheet_rect_.width, viewport_->width() * tpp_);
  const double y = zoom::centred_offset(sheet_rect_.height, viewport_->height() * tpp_);
  if (x >= 0) sheet_rect_.left = x;
  if (y >= 0) sheet_rect_.top = y;
}

void F_PRINT::scroll_by(int vertical, int horizontal) {
  if (vertical != 0) B_despv_->setValue(B_despv_->value() + vertical);
  if (horizontal != 0) B_desph_->setValue(B_desph_->value() + horizontal);
}

void F_PRINT::scroll_screen(bool back) {
  QScrollBar* bar = B_despv_;
  // A screen less one step, so that a line at the edge shows again.
  const int step = std::max(1, static_cast<int>(frame_rect_.height / 400) - 1);
  if (!back && bar->value() < bar->maximum()) {
    bar->setValue(bar->value() + step);
  } else if (back && bar->value() > bar->minimum()) {
    bar->setValue(bar->value() - step);
  } else if (!back && current_page_ < report_.page_count()) {
    go_next_page();
    bar->setValue(bar->minimum());
  } else if (back && current_page_ > 1) {
    go_previous_page();
    bar->setValue(bar->maximum());
  }
}

void F_PRINT::press_space(bool back) {
  // A button with the keyboard focus is pressed by Space, as everywhere.
  auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
  if (!back && button && isAncestorOf(button) && button->isEnabled()) {
    button->animateClick();
    return;
  }
  scroll_screen(back);
}

void F_PRINT::escape_pressed() {
  if (page_entry_) {
    finish_page_entry(false);
  } else if (find_bar_->isVisible()) {
    find_bar_->close_bar();
  }
}

}  // namespace vurna
