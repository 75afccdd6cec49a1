/*
 * Shows the sheet's drawn image and turns mouse input into clicks, double-clicks, drags that pan
 * and Shift-drags that draw a selection band, each reported by a signal. A press sets drag_ to
 * Pending. Moving past the platform's drag distance turns it into Pan or Band. A release while
 * still Pending starts a single-shot timer whose timeout reports the click, and a double-click
 * stops that timer. Search marks and the selection are painted over the image, and changes to the
 * page text or selection are sent to accessibility clients through the text, selection and edge
 * sources. The hint box only paints its surface's image.
 */
#include "preview/sheet_widget.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "output/qt/qt_sheet_surface.h"
#include "preview/sheet_accessible.h"

namespace vurna {

SheetWidget::SheetWidget(const QtSheetSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
  // The paint event fills the whole rect itself, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Single shot: each release that is still a click restarts it, and at most one click is told per
  // timeout.
  click_timer_.setSingleShot(true);
  connect(&click_timer_, &QTimer::timeout, this, &SheetWidget::clicked);
  install_sheet_accessibility();
}

void SheetWidget::set_marks(std::vector<QRectF> others, const QRectF& current) {
  // Unchanged marks skip the repaint.
  if (current == mark_ && others == others_) return;
  mark_ = current;
  others_ = std::move(others);
  update();
}

void SheetWidget::set_selection(std::vector<QRectF> areas, const QRectF& band) {
  // An unchanged selection neither repaints nor tells screen readers again.
  if (areas == selected_ && band == band_) return;
  selected_ = std::move(areas);
  band_ = band;
  update();
  tell_selection_changed();
}

QRectF SheetWidget::character_area(int i, int n) const {
  const PageText* t = page_text();
  // Without a text source, or for an index outside the page's texts, the area is empty; without an
  // edge source the whole text's area stands for every character.
  if (!t || i < 0 || i >= static_cast<int>(t->texts().size())) return {};
  const QRectF& area = t->texts()[static_cast<size_t>(i)].area;
  if (!edge_) return area;
  // The edges after n and n+1 characters bound character n; e.g. edges 10 and 17 give a box 7 wide
  // starting at left+10, and max keeps a narrowing edge from giving a negative width.
  const double left = edge_(i, n), right = edge_(i, n + 1);
  return QRectF(area.left() + left, area.top(), std::max(0.0, right - left), area.height());
}

void SheetWidget::tell_page_changed() {
  // Nothing is computed unless an accessibility client is active; the event carries both the
  // previous and the new text.
  if (!QAccessible::isActive() || !text_) return;
  const QString now = text_().text();
  QAccessibleTextUpdateEvent event(this, 0, told_text_, now);
  QAccessible::updateAccessibility(&event);
  // Kept as the old text of the next update.
  told_text_ = now;
}

void SheetWidget::tell_selection_changed() {
  if (!QAccessible::isActive() || !text_) return;
  const std::vector<TextPiece> pieces = selection();
  // Only the first selected piece is reported, as its range in the page's text; no selection
  // reports the empty range at 0.
  const std::pair<int, int> range = pieces.empty() ? std::pair{0, 0} : text_().range_of(pieces.front());
  QAccessibleTextSelectionEvent event(this, range.first, range.second);
  QAccessible::updateAccessibility(&event);
}

void SheetWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The base colour covers any part of the widget the image does not reach.
  p.fillRect(rect(), palette().color(QPalette::Base));
  p.drawImage(QPointF(0, 0), surface_.image());
  // The border fills whole logical pixels, so at any scale it reaches the
  // widget's edge and meets the shadow beside it.
  const QColor ink = palette().color(QPalette::Text);
  const qreal w = width(), h = height();
  p.fillRect(QRectF(0, 0, w, 1), ink);
  p.fillRect(QRectF(0, h - 1, w, 1), ink);
  p.fillRect(QRectF(0, 0, 1, h), ink);
  p.fillRect(QRectF(w - 1, 0, 1, h), ink);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Painting order puts the other found pieces first, then the current one with its outline, then
  // the selection over both.
  if (!others_.empty()) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD0, 0x00, 0x50));
    for (const QRectF& r : others_) p.drawRoundedRect(r, 2, 2);
  }
  if (!mark_.isEmpty()) {
    p.setPen(QPen(QColor(0xD0, 0x60, 0x00), 1.5));
    p.setBrush(QColor(0xFF, 0x90, 0x00, 0x60));
    p.drawRoundedRect(mark_, 2, 2);
  }
  paint_selection(p);
}

// The selected texts under a translucent blue, the rectangle being drawn
// as a dashed outline.
void SheetWidget::paint_selection(QPainter& p) const {
  const QColor blue(0x30, 0x78, 0xE0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(blue.red(), blue.green(), blue.blue(), 0x50));
  for (const QRectF& a : selected_) p.drawRect(a);
  if (band_.isEmpty()) return;
  QPen pen(blue, 1, Qt::DashLine);
  // A cosmetic pen stays one device pixel wide whatever the painter's scale.
  pen.setCosmetic(true);
  p.setPen(pen);
  p.setBrush(QColor(blue.red(), blue.green(), blue.blue(), 0x18));
  p.drawRect(band_);
}

void SheetWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    drag_ = Drag::Pending;
    // Shift is read only at the press, so letting it go mid-drag still draws a band.
    band_asked_ = event->modifiers().testFlag(Qt::ShiftModifier);
    press_pos_ = event->position();
    // Both global positions start at the press: the drag threshold is measured from press_global_,
    // pan steps from last_global_.
    press_global_ = last_global_ = event->globalPosition().toPoint();
  }
  event->accept();
}

// Positions are taken on the screen: the sheet moves under a pointer that
// drags it.
void SheetWidget::mouseMoveEvent(QMouseEvent* event) {
  // Moves with no press of ours pending, or with the left button no longer held, go to the base
  // class.
  if (drag_ == Drag::None || !event->buttons().testFlag(Qt::LeftButton)) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  event->accept();
  const QPoint global = event->globalPosition().toPoint();
  if (drag_ == Drag::Pending) {
    // Below the platform's drag distance the press may still become a click.
    if ((global - press_global_).manhattanLength() < QApplication::startDragDistance()) return;
    drag_ = band_asked_ ? Drag::Band : Drag::Pan;
    // A click waiting to be told is no click once the pointer drags.
    click_timer_.stop();
    first_move_ = true;
    // Saved so the release can put it back.
    cursor_before_ = cursor();
    setCursor(drag_ == Drag::Pan ? Qt::ClosedHandCursor : Qt::CrossCursor);
  }
  if (drag_ == Drag::Band) {
    // The band runs from the press to the pointer in widget coordinates, normalized so a drag up
    // or left still has positive width and height.
    emit band_drawn(QRectF(press_pos_, event->position()).normalized(), true);
    return;
  }
  const QPoint delta = global - last_global_;
  last_global_ = global;
  // A move back onto the same screen point sends nothing and keeps first for the next real move.
  if (delta.isNull()) return;
  emit dragged(delta, first_move_);
  first_move_ = false;
}

void SheetWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Computed for any button: released is told for every release inside the widget.
  const bool inside = rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    const Drag was = drag_;
    drag_ = Drag::None;
    if (was == Drag::Pan || was == Drag::Band) {
      setCursor(cursor_before_);
      // The last band is sent with drawing false, which ends the selection.
      if (was == Drag::Band) emit band_drawn(QRectF(press_pos_, event->position()).normalized(), false);
    } else if (was == Drag::Pending && inside) {
      // The click is told only if the double-click interval passes without a double-click stopping
      // the timer.
      click_timer_.start(QApplication::doubleClickInterval());
    }
  }
  event->accept();
  if (inside) emit released(event->position());
}

// A double-click is no click: the click it began is not told, and the word
// under the pointer is selected instead.
void SheetWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  click_timer_.stop();
  // With drag_ cleared, the release that follows neither pans nor starts another click timer.
  drag_ = Drag::None;
  emit double_clicked(event->position());
}

HintBox::HintBox(const QtSheetSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
  // No background clearing is asked for before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void HintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPointF(0, 0), surface_.image());
}

}  // namespace vurna
