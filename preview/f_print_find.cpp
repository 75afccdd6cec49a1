// Finding text and going to a page: the find bar, whose occurrences the
// sheet view marks; the page label as a field for a page number.
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "preview/accessible.h"
#include "preview/design.h"
#include "preview/f_print.h"
#include "preview/find_bar.h"
#include "preview/screen_metrics.h"
#include "preview/sheet_widget.h"

namespace vurna {

namespace {

// The "of n" at the right end of the page label while a page number is
// typed into it; "not 1-n", in red, while the number typed is no page.
QLabel* page_count_tag(QLineEdit* field) {
  if (auto* tag = field->findChild<QLabel*>(QStringLiteral("B_pag_count"))) return tag;
  auto* tag = new QLabel(field);
  tag->setObjectName(QStringLiteral("B_pag_count"));
  tag->setAttribute(Qt::WA_TransparentForMouseEvents);
  tag->setFont(field->font());
  describe(tag, QStringLiteral("Page count"),
           QStringLiteral("How many pages the report has, or that the number typed is no page"));
  return tag;
}

// Shows the tag for the text typed; the label grows to hold both.
void show_page_count(QLineEdit* field, int32_t pages, int designed_width) {
  QLabel* tag = page_count_tag(field);
  const QString typed = field->text().trimmed();
  bool ok = false;
  const int p = typed.toInt(&ok);
  const bool no_page = !typed.isEmpty() && (!ok || p < 1 || p > pages);
  tag->setText(no_page ? QStringLiteral("not 1-%1").arg(pages) : QStringLiteral("of %1").arg(pages));
  QPalette pal = tag->palette();
  pal.setColor(QPalette::WindowText, no_page ? QColor(0xC0, 0, 0) : QColor(0x60, 0x60, 0x60));
  tag->setPalette(pal);
  const int tag_width = tag->sizeHint().width();
  const int needed = field->fontMetrics().horizontalAdvance(field->text()) + tag_width + 24;
  field->resize(std::max(designed_width, needed), field->height());
  const QRect inside = field->contentsRect();
  tag->setGeometry(inside.right() - tag_width - 3, inside.top(), tag_width, inside.height());
  field->setTextMargins(0, 0, tag_width + 4, 0);
  tag->show();
}

}  // namespace

void F_PRINT::build_find_bar() {
  find_bar_ = new FindBar(report_, [this] { return view_.current_page(); }, client_);
  connect(find_bar_, &FindBar::show_match, &view_, &SheetView::show_match);
  view_.set_page_matches([this](int32_t p) { return find_bar_->matches_on_page(p); });
  // However the bar opens (Ctrl+F, F3, a search), it gets its room.
  connect(find_bar_, &FindBar::opened, this, [this] {
    update_minimum_size();
    apply_layout();
  });
  connect(find_bar_, &FindBar::closed, this, [this] {
    Hoja_->setFocus();
    apply_layout();
    update_minimum_size();
  });
}

void F_PRINT::open_find() { find_bar_->open(); }

void F_PRINT::start_page_entry() {
  if (page_entry_) return;
  page_entry_ = true;
  B_pag_->setReadOnly(false);
  B_pag_->setFocusPolicy(Qt::StrongFocus);
  B_pag_->setText(QString::number(view_.current_page()));
  const int designed = to_pixels(design::B_pag, tpp_).width();
  if (!B_pag_->findChild<QLabel*>(QStringLiteral("B_pag_count"))) {
    connect(B_pag_, &QLineEdit::textEdited, this, [this, designed] {
      if (page_entry_) show_page_count(B_pag_, report_.page_count(), designed);
    });
  }
  show_page_count(B_pag_, report_.page_count(), designed);
  update_minimum_size();
  B_pag_->setFocus(Qt::ShortcutFocusReason);
  B_pag_->selectAll();
}

void F_PRINT::finish_page_entry(bool accept) {
  if (!page_entry_) return;
  page_entry_ = false;
  const QString typed = B_pag_->text().trimmed();
  B_pag_->setReadOnly(true);
  B_pag_->setFocusPolicy(Qt::NoFocus);
  page_count_tag(B_pag_)->hide();
  B_pag_->setTextMargins(0, 0, 0, 0);
  if (B_pag_->hasFocus()) Hoja_->setFocus();
  show_label(page_label_);
  bool ok = false;
  const int p = typed.toInt(&ok);
  if (accept && ok) view_.go_to_page(p);
}

}  // namespace vurna
