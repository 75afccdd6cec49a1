// Finding text and going to a page: the find bar's occurrences turned into
// pages, marks on the sheet and scroll positions; the page label as a field
// for a page number.
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

#include "output/sheet_renderer.h"
#include "preview/f_print.h"
#include "preview/find_bar.h"
#include "preview/match_marker.h"
#include "preview/sheet_widget.h"

namespace vurna {

void F_PRINT::build_find_bar() {
  find_bar_ = new FindBar(report_, [this] { return first_item_shown(); }, client_);
  connect(find_bar_, &FindBar::show_match, this, &F_PRINT::show_match);
  connect(find_bar_, &FindBar::closed, this, [this] {
    Hoja_->setFocus();
    apply_layout();
    update_minimum_size();
  });
}

void F_PRINT::open_find() {
  const bool was_visible = find_bar_->isVisible();
  find_bar_->open();
  if (!was_visible) {
    update_minimum_size();
    apply_layout();
  }
}

int32_t F_PRINT::first_item_shown() const {
  const int32_t p = std::clamp(current_page_, 1, report_.page_count());
  return report_.page_start(p);
}

void F_PRINT::show_match(TextMatch m) {
  mark_ = m;
  if (!m) {
    Hoja_->set_mark({});
    return;
  }
  current_page_ = report_.item(m.item).page;
  PVW_printpag(current_page_);
  scroll_into_view(Hoja_->mark());
}

QRectF F_PRINT::marked_area() const { return Hoja_->mark(); }

void F_PRINT::draw_page_marking(int32_t p, std::string& label) {
  const bool on_page = mark_ && mark_.item <= report_.item_count() &&
                       report_.item(mark_.item).page == std::clamp(p, 1, report_.page_count());
  if (!on_page) {
    label = vurna::PVW_printpag(report_, p, zoom_divisor_, sheet_);
    Hoja_->set_mark({});
    return;
  }
  MatchMarker marker(sheet_, shown_text(report_.item(mark_.item)), mark_.offset, mark_.length);
  label = vurna::PVW_printpag(report_, p, zoom_divisor_, marker);
  const MarkedArea& a = marker.area();
  if (!a.found) {
    Hoja_->set_mark({});
    return;
  }
  const double tpp = sheet_.twips_per_pixel();
  const QRectF area(sheet_.to_twips_x(a.x - 1) / tpp, sheet_.to_twips_y(a.y - 1) / tpp,
                    sheet_.to_twips_x(a.width) / tpp, sheet_.to_twips_y(a.height) / tpp);
  Hoja_->set_mark(area.adjusted(-1, -1, 1, 1));
}

void F_PRINT::scroll_into_view(const QRectF& area) {
  if (area.isEmpty()) return;
  const QRectF shown(QPointF(0, 0), QSizeF(viewport_->size()));
  const QRectF where = area.translated(Hoja_->pos());
  // Positions that put the area a third down the frame, and near its left.
  if (where.top() < shown.top() || where.bottom() > shown.bottom()) {
    const double top = area.top() * tpp_;
    B_despv_->setValue(geom::nearest((600 - frame_rect_.height / 3 + top) / 400));
  }
  if (where.left() < shown.left() || where.right() > shown.right()) {
    const double left = area.left() * tpp_;
    B_desph_->setValue(geom::nearest((600 - 400 + left) / 400));
  }
}

void F_PRINT::start_page_entry() {
  if (page_entry_) return;
  page_entry_ = true;
  B_pag_->setReadOnly(false);
  B_pag_->setFocusPolicy(Qt::StrongFocus);
  B_pag_->setText(QString::number(current_page_));
  B_pag_->setFocus(Qt::ShortcutFocusReason);
  B_pag_->selectAll();
}

void F_PRINT::finish_page_entry(bool accept) {
  if (!page_entry_) return;
  page_entry_ = false;
  const QString typed = B_pag_->text().trimmed();
  B_pag_->setReadOnly(true);
  B_pag_->setFocusPolicy(Qt::NoFocus);
  if (B_pag_->hasFocus()) Hoja_->setFocus();
  show_label(page_label_);
  bool ok = false;
  const int p = typed.toInt(&ok);
  if (accept && ok) go_to_page(p);
}

bool F_PRINT::go_to_page(int32_t p) {
  if (p < 1 || p > report_.page_count()) return false;
  current_page_ = p;
  PVW_printpag(current_page_);
  return true;
}

}  // namespace vurna
