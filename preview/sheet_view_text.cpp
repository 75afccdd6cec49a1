// The page's texts where they were drawn, the selection among them, Copy,
// and moving the sheet by dragging it.
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <cmath>

#include "output/sheet_renderer.h"
#include "preview/sheet_view.h"
#include "preview/sheet_widget.h"

namespace vurna {

namespace {

constexpr double kBarStepTwips = 400;  // how far one scroll position moves the sheet

bool shows_text(ItemKind kind) {
  return kind == ItemKind::Print || kind == ItemKind::PrintAt || kind == ItemKind::PrintTo;
}

}  // namespace

const PageText& SheetView::page_text() {
  if (!page_text_) page_text_ = measure_page();
  return *page_text_;
}

// Pairs the texts the drawing placed with the page's text items, in the
// order drawn, and measures each in its item's font. A text whose address no
// longer matches its item's means the report has changed since: the texts
// from there on are left out until the page is drawn again.
PageText SheetView::measure_page() {
  std::vector<SheetText> texts;
  if (placed_page_ < 1 || placed_page_ > report_.page_count()) return {};
  size_t k = 0;
  for (int32_t i = report_.page_start(placed_page_); i <= report_.item_count(); ++i) {
    const ReportItem item = report_.item(i);
    if (item.page > placed_page_ || k >= placed_.size()) break;
    if (!shows_text(item.kind)) continue;
    const PlacedText& at = placed_[k++];
    if (at.data != item.arg1.data() || at.size != item.arg1.size()) break;
    if (item.arg1.empty()) continue;
    apply_item_font(item, placed_zoom_, sheet_);
    texts.push_back({i, QString::fromUtf8(item.arg1.data(), static_cast<qsizetype>(item.arg1.size())),
                     sheet_area(at.x, at.y, sheet_.text_width(item.arg1),
                                sheet_.text_height(item.arg1)),
                     item.kind != ItemKind::Print});
  }
  return PageText(std::move(texts));
}

QString SheetView::selected_text() { return page_text().text_of(selection_); }

// Rows end with a line feed, the last one too; a word picked by a
// double-click is taken as it stands.
QString SheetView::copied_text() {
  QString text = selected_text();
  if (!text.isEmpty() && !word_) text += QLatin1Char('\n');
  return text;
}

void SheetView::set_selection(std::vector<TextPiece> pieces, bool final, bool word) {
  selection_ = std::move(pieces);
  word_ = word;
  show_selection();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Where the desktop keeps a selection of its own (the middle button's
  // paste), it gets what is selected once the selecting is done, as other
  // programs do.
  if (final && !selection_.empty() && clipboard->supportsSelection())
    clipboard->setText(copied_text(), QClipboard::Selection);
}

void SheetView::show_selection() {
  std::vector<QRectF> areas;
  if (!selection_.empty()) {
    const PageText& t = page_text();
    for (const TextPiece& p : selection_) {
      const QRectF a = t.area_of(p);
      if (!a.isEmpty()) areas.push_back(a);
    }
  }
  c_.sheet->set_selection(std::move(areas), band_);
  emit selection_changed(!selection_.empty());
}

void SheetView::select_band(const QRectF& band, bool drawing) {
  band_ = drawing ? band : QRectF();
  set_selection(page_text().touched_by(band), !drawing);
}

void SheetView::select_word_at(QPointF pos) {
  const PageText& t = page_text();
  const int i = t.at(pos);
  if (i < 0) {
    clear_selection();
    return;
  }
  const TextPiece word = word_piece(t.texts()[static_cast<size_t>(i)], pos);
  set_selection(word.length > 0 ? std::vector<TextPiece>{word} : std::vector<TextPiece>{}, true,
                true);
}

// The word of t under pos: its characters between white space, measured in
// the item's font from the text's start.
double SheetView::text_edge(const SheetText& t, int chars) {
  if (chars <= 0) return 0;
  apply_item_font(report_.item(t.item), placed_zoom_, sheet_);
  const std::string prefix = t.text.left(chars).toStdString();
  return sheet_.to_twips_x(sheet_.text_width(prefix)) / sheet_.twips_per_pixel();
}

TextPiece SheetView::word_piece(const SheetText& t, QPointF pos) {
  auto edge = [&](int chars) { return text_edge(t, chars); };
  const int n = static_cast<int>(t.text.size());
  const double width = t.area.width() > 0 ? t.area.width() : 1;
  for (int start = 0; start < n;) {
    while (start < n && t.text.at(start).isSpace()) ++start;
    int end = start;
    while (end < n && !t.text.at(end).isSpace()) ++end;
    if (end == start) break;
    const double left = edge(start), right = edge(end);
    if (pos.x() - t.area.left() <= right) {
      if (pos.x() - t.area.left() < left) return {};  // on the space before the word
      return {t.item, start, end - start, std::clamp(left / width, 0.0, 1.0),
              std::clamp(right / width, 0.0, 1.0)};
    }
    start = end;
  }
  return {};
}

void SheetView::select_all() { set_selection(page_text().all(), true); }

void SheetView::clear_selection() {
  band_ = {};
  if (selection_.empty()) return;
  selection_.clear();
  show_selection();
}

bool SheetView::copy_selection() {
  if (selection_.empty()) return false;
  QGuiApplication::clipboard()->setText(copied_text());
  return true;
}

void SheetView::copy_page() {
  const QString text = page_text().text();
  QGuiApplication::clipboard()->setText(text.isEmpty() ? text : text + QLatin1Char('\n'));
}

void SheetView::forget_selection() {
  page_text_.reset();
  clear_selection();
}

void SheetView::on_click() {
  if (!selection_.empty()) {
    clear_selection();
    return;
  }
  toggle_zoom();
}

// The sheet follows the pointer a scroll position at a time; what is left
// over waits for the pointer to move further.
void SheetView::pan(QPoint delta, bool first) {
  if (first) pan_rest_ = {};
  pan_rest_ -= QPointF(delta) * tpp_;
  auto move = [](QScrollBar* bar, double& rest) {
    const int steps = static_cast<int>(std::trunc(rest / kBarStepTwips));
    if (steps == 0) return;
    rest -= steps * kBarStepTwips;
    bar->setValue(bar->value() + steps);
  };
  double h = pan_rest_.x(), v = pan_rest_.y();
  move(c_.hbar, h);
  move(c_.vbar, v);
  pan_rest_ = QPointF(h, v);
}

}  // namespace vurna
