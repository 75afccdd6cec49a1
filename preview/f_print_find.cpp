// Finding text and going to a page: the find bar, whose occurrences the
// sheet view marks; the page label as a field for a page number.
#include <QLineEdit>

#include "preview/f_print.h"
#include "preview/find_bar.h"
#include "preview/sheet_widget.h"

namespace vurna {

void F_PRINT::build_find_bar() {
  find_bar_ = new FindBar(report_, [this] { return view_.current_page(); }, client_);
  connect(find_bar_, &FindBar::show_match, &view_, &SheetView::show_match);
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

void F_PRINT::start_page_entry() {
  if (page_entry_) return;
  page_entry_ = true;
  B_pag_->setReadOnly(false);
  B_pag_->setFocusPolicy(Qt::StrongFocus);
  B_pag_->setText(QString::number(current_page()));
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

}  // namespace vurna
