// Widgets that show a drawing surface: the sheet Hoja, which repaints from
// its surface's image, and the yellow hint box.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <vector>

namespace vurna {

class QtSheetSurface;

class SheetWidget : public QWidget {
  Q_OBJECT
 public:
  SheetWidget(const QtSheetSurface& surface, QWidget* parent);

  // Found pieces of text, marked over the page (in logical pixels): the
  // current one strongly (an empty rectangle marks none), the others
  // lightly. The marks are not part of the page.
  void set_marks(std::vector<QRectF> others, const QRectF& current);
  QRectF mark() const { return mark_; }
  const std::vector<QRectF>& other_marks() const { return others_; }

 signals:
  // A mouse button was released over the sheet, at pos (logical pixels).
  void released(QPointF pos);
  // The left button was pressed and released over the sheet.
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  const QtSheetSurface& surface_;
  bool left_pressed_ = false;
  QRectF mark_;
  std::vector<QRectF> others_;
};

// The hover hint box: shows its surface's image.
class HintBox : public QWidget {
  Q_OBJECT
 public:
  HintBox(const QtSheetSurface& surface, QWidget* parent);

  // The name of the button whose hint the box shows; empty at first.
  QString tag() const { return tag_; }
  void set_tag(const QString& tag) { tag_ = tag; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QtSheetSurface& surface_;
  QString tag_;
};

}  // namespace vurna
