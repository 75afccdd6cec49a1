// The program's logo pictures, drawn as shapes so that they stay crisp at
// any size: a report sheet, the printer that prints it, and the preview
// that looks at it.
#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace vurna {

enum class Logo { Sheet, Printer, Preview };

// The light grey behind the pictures.
inline const QColor kLogoBackground(192, 192, 192);

// Draws the logo filling box (a square works best).
void draw_logo(QPainter& painter, Logo logo, const QRectF& box);

// A borderless picture showing one logo on the light grey background.
class LogoPicture : public QWidget {
  Q_OBJECT
 public:
  LogoPicture(Logo logo, QWidget* parent);
  Logo logo() const { return logo_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Logo logo_;
};

}  // namespace vurna
