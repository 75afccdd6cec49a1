#include "preview/sheet_accessible.h"

#include <QAccessibleWidget>
#include <algorithm>
#include <cmath>

#include "preview/accessible.h"
#include "preview/sheet_widget.h"

namespace vurna {

namespace {

// The sheet's text is read-only: the calls that would move a caret or change
// the selection change nothing.
class SheetAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit SheetAccessible(SheetWidget* sheet)
      : QAccessibleWidget(sheet, QAccessible::Document), sheet_(sheet) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
  }

  void selection(int i, int* start, int* end) const override {
    const std::vector<TextPiece> pieces = sheet_->selection();
    *start = *end = 0;
    const PageText* t = sheet_->page_text();
    if (!t || i < 0 || i >= static_cast<int>(pieces.size())) return;
    std::tie(*start, *end) = t->range_of(pieces[static_cast<size_t>(i)]);
  }
  int selectionCount() const override { return static_cast<int>(sheet_->selection().size()); }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}

  QString text(int start, int end) const override {
    const PageText* t = sheet_->page_text();
    if (!t) return {};
    const int n = static_cast<int>(t->text().size());
    start = std::clamp(start, 0, n);
    end = end < 0 ? n : std::clamp(end, start, n);
    return t->text().mid(start, end - start);
  }
  int characterCount() const override {
    const PageText* t = sheet_->page_text();
    return t ? static_cast<int>(t->text().size()) : 0;
  }
  // A character's own place on the screen, measured in its text's font.
  QRect characterRect(int offset) const override {
    const int i = text_at(offset);
    if (i < 0) return {};
    const QRect r = pixel_rect(i, offset - sheet_->page_text()->start_of(i));
    return QRect(sheet_->mapToGlobal(r.topLeft()), r.size());
  }
  // The character under a point: within the text there, the last whose
  // pixel rectangle begins at or left of the point.
  int offsetAtPoint(const QPoint& point) const override {
    const PageText* t = sheet_->page_text();
    if (!t) return -1;
    const QPoint at = sheet_->mapFromGlobal(point);
    const int i = t->at(at);
    if (i < 0) return -1;
    int lo = 0, hi = static_cast<int>(t->texts()[static_cast<size_t>(i)].text.size()) - 1;
    while (lo < hi) {
      const int mid = (lo + hi + 1) / 2;
      if (pixel_rect(i, mid).left() <= at.x()) lo = mid; else hi = mid - 1;
    }
    return t->start_of(i) + lo;
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  // The text that holds the character at offset, or -1.
  int text_at(int offset) const {
    const PageText* t = sheet_->page_text();
    if (!t) return -1;
    const int n = static_cast<int>(t->texts().size());
    for (int i = n - 1; i >= 0; --i) {
      if (t->start_of(i) <= offset) {
        return offset < t->start_of(i) + t->texts()[static_cast<size_t>(i)].text.size() ? i : -1;
      }
    }
    return -1;
  }

  // Character n of text i in whole pixels of the sheet: from the pixel its
  // left edge falls in to the one before its neighbour's, so that the
  // characters of a text tile without overlapping.
  QRect pixel_rect(int i, int n) const {
    const QRectF a = sheet_->character_area(i, n);
    const int left = static_cast<int>(std::floor(a.left()));
    const int right = static_cast<int>(std::floor(a.right()));
    const int top = static_cast<int>(std::floor(a.top()));
    return QRect(left, top, std::max(1, right - left), static_cast<int>(std::ceil(a.bottom())) - top);
  }

  SheetWidget* sheet_;
};

}  // namespace

void install_sheet_accessibility() { install_accessible<SheetWidget, SheetAccessible>(); }

}  // namespace vurna
