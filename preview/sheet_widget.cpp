#include "preview/sheet_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "output/qt/qt_sheet_surface.h"

namespace vurna {

SheetWidget::SheetWidget(const QtSheetSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SheetWidget::set_marks(std::vector<QRectF> others, const QRectF& current) {
  if (current == mark_ && others == others_) return;
  mark_ = current;
  others_ = std::move(others);
  update();
}

void SheetWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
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
}

void SheetWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) left_pressed_ = true;
  event->accept();
}

void SheetWidget::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = event->button() == Qt::LeftButton && left_pressed_ &&
                     rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) left_pressed_ = false;
  event->accept();
  if (rect().contains(event->position().toPoint())) emit released(event->position());
  if (click) emit clicked();
}

// The second press of a double-click is not a new click: the toggle has
// answered the first one already.
void SheetWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) left_pressed_ = false;
  event->accept();
}

HintBox::HintBox(const QtSheetSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void HintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPointF(0, 0), surface_.image());
}

}  // namespace vurna
