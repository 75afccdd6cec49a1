#include "preview/sheet_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "output/qt/qt_sheet_surface.h"

namespace vurna {

SheetWidget::SheetWidget(const QtSheetSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SheetWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Base));
  p.drawImage(QPointF(0, 0), surface_.image());
  p.setPen(palette().color(QPalette::Text));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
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

HintBox::HintBox(const QtSheetSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void HintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPointF(0, 0), surface_.image());
}

}  // namespace vurna
