/*
 * Draws three logos on a 32-unit grid. draw_logo saves the painter, maps the grid onto the largest
 * square centred in the box, calls one picture routine and restores the painter. Each picture
 * starts from draw_page, a sheet with a folded corner and grey lines, and the red V of draw_v.
 * Shapes are painted in order, so later ones cover earlier ones. LogoPicture fills its rectangle
 * grey and draws its logo inset by 2 pixels.
 */
#include "preview/logo.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace vurna {

namespace {

// Logos are drawn on a 32 x 32 grid.
constexpr qreal kLogoGrid = 32;
const QColor kOutline(0x30, 0x30, 0x30);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kAccent(0xB0, 0x1E, 0x2E);  // the VURNA red
const QColor kSteel(0x9A, 0xA3, 0xB0);

QPen outline(qreal width) { return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A page with a folded corner and text lines, its top-left at (x, y).
void draw_page(QPainter& p, qreal x, qreal y, qreal w, qreal h) {
  // The fold is 28% of the width: a 20-wide page folds 5.6 units.
  const qreal fold = w * 0.28;
  p.setPen(outline(1.2));
  p.setBrush(kPaper);
  // The top-right corner is cut off where the fold begins; the polyline after it draws the fold's
  // crease.
  p.drawPolygon(QPolygonF({{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}}));
  p.drawPolyline(QPolygonF({{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}}));
  p.setPen(QPen(kSteel, 1.4, Qt::SolidLine, Qt::FlatCap));
  // Lines start 3 units below the fold, one every 3.5 units, and stop 2 units above the bottom.
  // The sheet's page (top 2, height 28) gets five: at 10.6, 14.1, 17.6, 21.1 and 24.6.
  for (qreal ly = y + fold + 3; ly < y + h - 2; ly += 3.5)
    p.drawLine(QPointF(x + 3, ly), QPointF(x + w - 3, ly));
}

// The big V across the sheet.
void draw_v(QPainter& p, const QRectF& r, qreal width) {
  p.setPen(QPen(kAccent, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // The V runs from both top corners of r to the middle of its bottom edge.
  p.drawPolyline(QPolygonF({r.topLeft(), QPointF(r.center().x(), r.bottom()), r.topRight()}));
}

void draw_sheet(QPainter& p) {
  draw_page(p, 6, 2, 20, 28);
  draw_v(p, QRectF(10, 11, 12, 14), 3.2);
}

void draw_logo_printer(QPainter& p) {
  // The page comes first, so the printer body drawn from y 12 covers its lower edge.
  draw_page(p, 9, 1, 14, 12);
  p.setPen(outline(1.2));
  p.setBrush(kSteel);
  p.drawRoundedRect(QRectF(2, 12, 28, 12), 2.5, 2.5);
  p.setBrush(kAccent);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(25.5, 16), 1.4, 1.4);
  p.setPen(outline(1.2));
  p.setBrush(kPaper);
  // The paper-white output sheet is painted over the body and carries a smaller V.
  p.drawRect(QRectF(8, 20, 16, 10));
  draw_v(p, QRectF(12.5, 22, 7, 6), 1.8);
}

void draw_preview(QPainter& p) {
  draw_page(p, 2, 2, 19, 25);
  p.setPen(outline(1.6));
  // The lens fill is partly transparent (alpha 200), so the page's lines still show through it.
  p.setBrush(QColor(0xDD, 0xEE, 0xFF, 200));
  p.drawEllipse(QPointF(19, 18), 7, 7);
  draw_v(p, QRectF(15.5, 15, 7, 6), 2.0);
  p.setPen(QPen(kOutline, 3.5, Qt::SolidLine, Qt::RoundCap));
  // The handle starts at (24, 23), about 7.07 from the lens centre, just outside its radius of 7.
  p.drawLine(QPointF(24, 23), QPointF(30, 29));
}

}  // namespace

void draw_logo(QPainter& painter, Logo logo, const QRectF& box) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A 100 x 60 box gives side 60 and a scale of 1.875. The grid's origin is shifted to 30 left of
  // and above the box's centre.
  const qreal side = qMin(box.width(), box.height());
  painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
  painter.scale(side / kLogoGrid, side / kLogoGrid);
  switch (logo) {
    case Logo::Sheet: draw_sheet(painter); break;
    case Logo::Printer: draw_logo_printer(painter); break;
    case Logo::Preview: draw_preview(painter); break;
  }
  painter.restore();
}

LogoPicture::LogoPicture(Logo logo, QWidget* parent) : QWidget(parent), logo_(logo) {
  // paintEvent fills the whole rectangle itself, so no automatic fill is needed.
  setAutoFillBackground(false);
}

void LogoPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kLogoBackground);
  draw_logo(p, logo_, QRectF(rect()).adjusted(2, 2, -2, -2));
}

}  // namespace vurna
