#include "preview/sheet_accessible.h"

#include <QAccessibleWidget>
#include <algorithm>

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
  // A character's place is that of the text it belongs to, on the screen.
  QRect characterRect(int offset) const override {
    const int i = text_at(offset);
    if (i < 0) return {};
    const QRect area = sheet_->page_text()->texts()[static_cast<size_t>(i)].area.toAlignedRect();
    return QRect(sheet_->mapToGlobal(area.topLeft()), area.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const PageText* t = sheet_->page_text();
    if (!t) return -1;
    const int i = t->at(sheet_->mapFromGlobal(point));
    return i < 0 ? -1 : t->start_of(i);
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

  SheetWidget* sheet_;
};

QAccessibleInterface* sheet_interface(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String(SheetWidget::staticMetaObject.className())) return nullptr;
  auto* sheet = qobject_cast<SheetWidget*>(object);
  return sheet ? new SheetAccessible(sheet) : nullptr;
}

}  // namespace

void install_sheet_accessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(sheet_interface);
    return true;
  }();
  (void)installed;
}

}  // namespace vurna
