/*
 * Draws the program's toolbar glyphs as vector pictures on a 16 x 16 grid, scaled into any box by
 * draw_glyph. render_glyph paints one glyph into a transparent pixmap at a device pixel ratio and
 * greys it when disabled. GlyphEngine hands that rendering to QIcon, so every icon size is drawn
 * fresh instead of scaled from a bitmap. magnifier_cursor builds a pointer from the same drawing,
 * with its hot spot at the lens centre.
 */
#include "preview/glyphs.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>

#include "preview/logo.h"

namespace vurna {

namespace {

// Every glyph is drawn on a 16 x 16 grid.
constexpr qreal kGrid = 16;

const QColor kInk(0x20, 0x20, 0x20);

// Round caps and joins keep thin strokes smooth when the grid is scaled up.
QPen ink(qreal width, const QColor& color = kInk) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Outlines a filled polygon; the pen width is in grid units, so it scales with the box.
void shape(QPainter& p, const QPolygonF& poly, const QColor& fill, qreal pen = 0.8) {
  p.setPen(ink(pen));
  p.setBrush(fill);
  p.drawPolygon(poly);
}

void draw_open_folder(QPainter& p) {
  shape(p, QPolygonF({{1, 4}, {5, 4}, {6, 5.5}, {12, 5.5}, {12, 13.5}, {1, 13.5}}),
        QColor(0xD9, 0xA4, 0x1E));
  shape(p, QPolygonF({{1, 13.5}, {3.8, 8}, {15, 8}, {12, 13.5}}), QColor(0xFF, 0xD8, 0x5C));
  // The curved shaft from the folder to the upper right; its head is filled separately below with
  // no pen.
  QPainterPath arrow;
  arrow.moveTo(6.5, 7);
  arrow.cubicTo(6.5, 3.5, 9, 2, 12, 2);
  p.setPen(ink(1.4, QColor(0x1E, 0x6B, 0x2A)));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arrow);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1E, 0x6B, 0x2A));
  p.drawPolygon(QPolygonF({{11.3, -0.2}, {15.2, 2}, {11.3, 4.2}}));
}

void draw_floppy_disk(QPainter& p) {
  shape(p, QPolygonF({{1.5, 1.5}, {13, 1.5}, {14.5, 3}, {14.5, 14.5}, {1.5, 14.5}}),
        QColor(0x24, 0x42, 0x8A));
  // The light shutter; the dark rectangle drawn next is its slot.
  shape(p, QPolygonF(QRectF(4, 1.5, 7.5, 4.8)), QColor(0xC9, 0xCE, 0xD6), 0.6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x24, 0x42, 0x8A));
  p.drawRect(QRectF(8.6, 2.4, 1.6, 3));
  shape(p, QPolygonF(QRectF(3.5, 8.5, 9, 6)), Qt::white, 0.6);
  p.setPen(ink(0.6, QColor(0x90, 0x90, 0x90)));
  p.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
  p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
}

void draw_printer(QPainter& p) {
  shape(p, QPolygonF(QRectF(4, 1, 8, 6)), Qt::white, 0.7);
  p.setPen(ink(0.8));
  p.setBrush(QColor(0x8C, 0x95, 0xA3));
  p.drawRoundedRect(QRectF(1, 6, 14, 6.5), 1.2, 1.2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2E, 0xB8, 0x4A));
  p.drawEllipse(QPointF(12.6, 8), 0.8, 0.8);
  shape(p, QPolygonF(QRectF(3.5, 10, 9, 5)), Qt::white, 0.7);
  p.setPen(ink(0.6, QColor(0x90, 0x90, 0x90)));
  p.drawLine(QPointF(5, 12), QPointF(11, 12));
  p.drawLine(QPointF(5, 13.6), QPointF(9.5, 13.6));
}

void draw_arrow_to_bar(QPainter& p, bool up, const QColor& color) {
  p.save();
  // Translate then scale maps y to 16 - y, mirroring the picture about the grid's middle.
  if (!up) {  // the same picture upside down
    p.translate(0, kGrid);
    p.scale(1, -1);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRect(QRectF(2.5, 1.5, 11, 2.2));
  p.drawPolygon(QPolygonF({{8, 4.8}, {2.5, 10.3}, {13.5, 10.3}}));
  p.drawRect(QRectF(6.4, 10, 3.2, 4.5));
  p.restore();
}

void draw_sign(QPainter& p, QPointF centre, qreal half, qreal width, bool plus,
               const QColor& color = kInk) {
  // Flat caps end each bar exactly half away from the centre, so plus and minus have equal width.
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(centre - QPointF(half, 0), centre + QPointF(half, 0));
  if (plus) p.drawLine(centre - QPointF(0, half), centre + QPointF(0, half));
}

constexpr QPointF kLensCentre(6.3, 6.3);

void draw_magnifier(QPainter& p, bool plus, QPointF lens, qreal radius) {
  p.setPen(ink(2.6, QColor(0x3A, 0x2A, 0x1A)));
  // A unit vector at 45 degrees down and right. The handle starts 0.6 beyond the rim and runs 4.6
  // grid units.
  const QPointF dir(0.7071, 0.7071);
  p.drawLine(lens + dir * (radius + 0.6), lens + dir * (radius + 5.2));
  p.setPen(ink(1.3));
  // A translucent pale fill lets what lies under the pointer show through the lens.
  p.setBrush(QColor(0xE6, 0xF2, 0xFF, 0xE0));
  p.drawEllipse(lens, radius, radius);
  draw_sign(p, lens, radius * 0.52, 1.3, plus);
}

}  // namespace

void draw_glyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& text) {
  // An invalid colour falls back to kInk; only the arrows and the plus and minus signs use this
  // colour.
  const QColor page_ink = text.isValid() ? text : kInk;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The grid's 16 units map onto the box; a 32 x 32 box scales by 2.
  painter.translate(box.topLeft());
  painter.scale(box.width() / kGrid, box.height() / kGrid);
  switch (glyph) {
    case Glyph::OpenFolder: draw_open_folder(painter); break;
    case Glyph::FloppyDisk: draw_floppy_disk(painter); break;
    case Glyph::Printer: draw_printer(painter); break;
    case Glyph::ArrowUpToBar: draw_arrow_to_bar(painter, true, page_ink); break;
    case Glyph::ArrowDownToBar: draw_arrow_to_bar(painter, false, page_ink); break;
    case Glyph::Minus: draw_sign(painter, {8, 8}, 5.5, 2.6, false, page_ink); break;
    case Glyph::Plus: draw_sign(painter, {8, 8}, 5.5, 2.6, true, page_ink); break;
    case Glyph::MagnifierPlus: draw_magnifier(painter, true, kLensCentre, 5); break;
    case Glyph::MagnifierMinus: draw_magnifier(painter, false, kLensCentre, 5); break;
    // The sheet logo, the picture the desktop shows for the program too.
    case Glyph::ProgramIcon: draw_logo(painter, Logo::Sheet, QRectF(0, 0, kGrid, kGrid)); break;
  }
  painter.restore();
}

namespace {

// device_size is in device pixels; the glyph fills it at the given ratio.
QPixmap render_glyph(Glyph glyph, QSize device_size, qreal scale, bool disabled) {
  // An empty size yields a null pixmap and nothing is painted.
  if (device_size.isEmpty()) return {};
  QPixmap pm(device_size);
  pm.setDevicePixelRatio(scale);
  pm.fill(Qt::transparent);
  // The box is in logical units: 32 device pixels at ratio 2 give a 16 x 16 box.
  const QRectF box(QPointF(0, 0), QSizeF(device_size) / scale);
  QPainter p(&pm);
  // The page buttons' marks are the buttons' text: drawn in the palette's
  // colour for it, so that a dark theme shows them light.
  draw_glyph(p, glyph, box, QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText));
  if (disabled) {
    // SourceIn keeps the glyph's coverage but replaces its colours with translucent grey;
    // transparent pixels stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(box, QColor(0x80, 0x80, 0x80, 0xB0));
  }
  return pm;
}

class GlyphEngine : public QIconEngine {
 public:
  explicit GlyphEngine(Glyph glyph) : glyph_(glyph) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // Without a paint device the ratio is taken as 1.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // A 16 x 16 rect at ratio 2 renders 32 x 32 device pixels, drawn back into the 16 x 16 rect.
    painter->drawPixmap(rect, render_glyph(glyph_, rect.size() * scale, scale,
                                           mode == QIcon::Disabled));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  // The size asked for is in device pixels already.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    return render_glyph(glyph_, size, scale, mode == QIcon::Disabled);
  }
  // A vector glyph can be drawn at any size, so the size asked for is the size given.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  // QIcon calls this when it needs its own copy of the engine, so each copy keeps the same glyph.
  QIconEngine* clone() const override { return new GlyphEngine(glyph_); }
  QString key() const override { return QStringLiteral("vurna-glyph"); }

 private:
  Glyph glyph_;
};

}  // namespace

// The QIcon takes ownership of the engine.
QIcon glyph_icon(Glyph glyph) { return QIcon(new GlyphEngine(glyph)); }

QIcon program_icon() { return glyph_icon(Glyph::ProgramIcon); }

QCursor magnifier_cursor(bool plus, qreal device_pixel_ratio) {
  // A zero, negative or NaN ratio is treated as 1.
  if (!(device_pixel_ratio > 0)) device_pixel_ratio = 1;
  const QSize size(kPointerSize, kPointerSize);
  const QPixmap pm = render_glyph(plus ? Glyph::MagnifierPlus : Glyph::MagnifierMinus,
                                  size * device_pixel_ratio, device_pixel_ratio, false);
  // The lens centre (6.3, 6.3) on the grid is scaled to the pointer's size, then to device pixels
  // where the window system expects them.
  const QPointF hot = kLensCentre * (kPointerSize / kGrid) * pointer_hot_spot_scale(device_pixel_ratio);
  return QCursor(pm, qRound(hot.x()), qRound(hot.y()));
}

qreal pointer_hot_spot_scale(qreal device_pixel_ratio) {
  // X11 takes a pointer's picture in device pixels and its hot spot as
  // given, so there the hot spot is given in device pixels too; other
  // window systems scale it with the picture.
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  // The ratio check keeps a zero or negative ratio from scaling the hot spot on X11.
  return x11 && device_pixel_ratio > 0 ? device_pixel_ratio : 1;
}

}  // namespace vurna
