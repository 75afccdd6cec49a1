// The hover hints: a yellow box under the button the pointer is over that
// says what the button does, hidden again when the pointer moves onto the
// frame, the sheet or the window's own background.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "output/qt/qt_sheet_surface.h"
#include "preview/geometry.h"

class QObject;
class QPoint;
class QPushButton;
class QWidget;

namespace vurna {

class HintBox;

class HintController {
 public:
  // Makes the hint box on client, the window's inside.
  HintController(QWidget* client, double twips_per_pixel);

  HintBox* box() const { return box_; }

  // A button with a hint. designed: the button's place in the window's
  // design, where the hint is placed from; without it its geometry counts.
  void add_button(QPushButton* button, const QString& text,
                  std::optional<geom::Rect> designed = std::nullopt);
  // A surface that hides the hint when the pointer moves over it.
  void add_surface(QWidget* surface);

  // The pointer moved over watched, at pos in watched's pixels.
  void pointer_moved(QObject* watched, QPoint pos);
  // Shows text in the box under button.
  void show_hint(QPushButton* button, const QString& text);
  // Hides the box when it shows the hint of one of the buttons.
  void hide_hint();
  void hide();

 private:
  struct Button {
    QPushButton* button;
    QString text;
    std::optional<geom::Rect> designed;
  };
  const Button* find(const QObject* watched) const;
  geom::Rect place_of(const QPushButton* button) const;

  QWidget* client_;
  double tpp_;
  QtSheetSurface hint_;
  HintBox* box_;
  std::vector<Button> buttons_;
  std::vector<QWidget*> surfaces_;
};

}  // namespace vurna
