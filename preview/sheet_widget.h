// Widgets that show a drawing surface: the sheet Hoja, which repaints from
// its surface's image and takes the mouse, and the yellow hint box.
#pragma once

#include <QCursor>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "preview/page_text.h"

namespace vurna {

class QtSheetSurface;

// The sheet takes the mouse as a viewer's page does: a press and release
// that did not move is a click (told only once no second press has made it
// a double-click); a drag moves the sheet, with the grabbing hand; a drag
// with Shift held draws a rectangle that selects the texts it touches.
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

  // The selected texts' areas, highlighted, and the rectangle being drawn
  // (empty when none), in logical pixels.
  void set_selection(std::vector<QRectF> areas, const QRectF& band);
  const std::vector<QRectF>& selected_areas() const { return selected_; }

  // Where the sheet's accessible object finds the page's texts and the
  // selection among them.
  // edge(i, n): where the first n characters of text i end, in pixels from
  // the text's left edge.
  using PageTextSource = std::function<const PageText&()>;
  using SelectionSource = std::function<std::vector<TextPiece>()>;
  using EdgeSource = std::function<double(int, int)>;
  void set_text_source(PageTextSource text, SelectionSource selection, EdgeSource edge) {
    text_ = std::move(text);
    selection_ = std::move(selection);
    edge_ = std::move(edge);
  }
  const PageText* page_text() const { return text_ ? &text_() : nullptr; }
  // The place of character n of text i on the sheet (logical pixels).
  QRectF character_area(int i, int n) const;
  std::vector<TextPiece> selection() const {
    return selection_ ? selection_() : std::vector<TextPiece>{};
  }
  // A page was drawn: screen readers are told its text.
  void tell_page_changed();

 signals:
  // A mouse button was released over the sheet, at pos (logical pixels).
  void released(QPointF pos);
  // The left button was pressed and released over the sheet without moving.
  void clicked();
  void double_clicked(QPointF pos);
  // The pointer dragging the sheet moved by delta (logical pixels); first
  // at the drag's first move.
  void dragged(QPoint delta, bool first);
  // The rectangle drawn with Shift held; drawing is false at its release.
  void band_drawn(const QRectF& band, bool drawing);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  enum class Drag { None, Pending, Pan, Band };
  void paint_selection(QPainter& p) const;
  void tell_selection_changed();

  const QtSheetSurface& surface_;
  Drag drag_ = Drag::None;
  bool band_asked_ = false;  // Shift held at the press
  QPointF press_pos_;
  QPoint press_global_;
  QPoint last_global_;
  bool first_move_ = false;
  QCursor cursor_before_;
  QTimer click_timer_;
  QRectF mark_;
  std::vector<QRectF> others_;
  std::vector<QRectF> selected_;
  QRectF band_;
  PageTextSource text_;
  EdgeSource edge_;
  SelectionSource selection_;
  QString told_text_;  // the page's text as screen readers were last told it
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
