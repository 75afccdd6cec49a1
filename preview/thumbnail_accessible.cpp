/*
 * Gives screen readers the thumbnail panel as a list whose items are the pages. ThumbnailList
 * stands for the panel widget itself. It makes a ThumbnailItem for a page only when a reader first
 * asks for that child, registers it with Qt's accessibility registry and keeps its id by page, so
 * later requests get the same interface. Each item reads its place, selection and visibility from
 * the panel when asked, so nothing needs updating when the panel scrolls or turns a page.
 * install_thumbnail_accessibility hands the list type to install_accessible for ThumbnailPanel.
 */
#include "preview/thumbnail_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <map>

#include "preview/accessible.h"
#include "preview/thumbnail_panel.h"

namespace vurna {

namespace {

// One thumbnail: "Page n", a list item where it stands on the screen,
// selected when its page is on show.
class ThumbnailItem : public QAccessibleInterface {
 public:
  ThumbnailItem(ThumbnailPanel* panel, QAccessibleInterface* list, int32_t page)
      : panel_(panel), list_(list), page_(page) {}

  // Holds while the panel exists and the page is still within the report; items for pages past a
  // shrunk report's end stay in the list's map but answer as invalid.
  bool isValid() const override { return panel_ && page_ <= panel_->page_count(); }
  // An item has no QObject of its own, being a page drawn inside the panel, so its window and
  // parent come from the list.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_->window(); }
  QAccessibleInterface* parent() const override { return list_; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? QStringLiteral("Page %1").arg(page_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  // thumbnail_rect is in viewport coordinates, while accessibility wants screen coordinates, so
  // the corner is mapped through the viewport to global.
  QRect rect() const override {
    if (!panel_) return {};
    const QRect r = panel_->thumbnail_rect(page_);
    return QRect(panel_->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.selectable = true;
    s.selected = panel_ && panel_->current() == page_;
    // Offscreen when the thumbnail lies wholly outside the viewport, e.g. page 40 while pages 3 to
    // 6 show; a deleted panel counts as offscreen.
    s.offscreen = !panel_ || !panel_->viewport()->rect().intersects(panel_->thumbnail_rect(page_));
    return s;
  }

 private:
  // A QPointer, so an item outliving its panel reads null and answers with empty values.
  QPointer<ThumbnailPanel> panel_;
  QAccessibleInterface* list_;
  int32_t page_;
};

// The panel: a list of its pages, made as a screen reader asks for them.
class ThumbnailList : public QAccessibleWidget {
 public:
  explicit ThumbnailList(ThumbnailPanel* panel)
      : QAccessibleWidget(panel, QAccessible::List), panel_(panel) {}
  // Registered items belong to the registry; deleting them by id here ends them with the list.
  ~ThumbnailList() override {
    for (const auto& [page, id] : items_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return panel_->page_count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Child index 0 is page 1.
    const int32_t page = index + 1;
    auto found = items_.find(page);
    if (found == items_.end()) {
      auto* item = new ThumbnailItem(panel_, const_cast<ThumbnailList*>(this), page);
      // The registry keeps the item and returns an id; the map keeps that id so each page is made
      // once.
      found = items_.emplace(page, QAccessible::registerAccessibleInterface(item)).first;
    }
    return QAccessible::accessibleInterface(found->second);
  }
  // Only pages already made are searched, so any other interface gives -1.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (const auto& [page, id] : items_)
      if (QAccessible::accessibleInterface(id) == child) return page - 1;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Screen point to viewport coordinates, which page_at reads; its 0 means no page there.
    const int32_t page = panel_->page_at(panel_->viewport()->mapFromGlobal(QPoint(x, y)));
    return page > 0 ? child(page - 1) : nullptr;
  }

 private:
  ThumbnailPanel* panel_;
  mutable std::map<int32_t, QAccessible::Id> items_;
};

}  // namespace

void install_thumbnail_accessibility() { install_accessible<ThumbnailPanel, ThumbnailList>(); }

}  // namespace vurna
