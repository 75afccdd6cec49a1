// The toolbar's zoom box: the zoom in force as a percentage of full size,
// or the name of the fitted view; its list offers the zoom steps and the
// two fitted views, and a percentage typed into it with Return sets the
// zoom. A percentage outside the steps' range is refused, and the range
// said beside the box.
#pragma once

#include <QComboBox>

class QLabel;

#include "preview/sheet_view.h"

namespace vurna {

class ZoomBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ZoomBox(QWidget* parent);

  // Shows the zoom in force: a fitted view by its name, any other zoom as
  // a percentage.
  void show_zoom(double divisor, ZoomView view);
  // Puts back the text of the zoom in force (after typing that was left).
  void restore();
  // The refusal of the last text typed, or "" when it was taken; shown in
  // red right of the box ("not 5%-200%", the whole refusal as its tooltip)
  // until the text is edited or a zoom chosen.
  QString refusal() const { return refusal_; }
  QLabel* refusal_tag() const { return tag_; }

  // The texts of the fitted views, as in the View menu.
  static QString fit_width_text() { return QStringLiteral("Fit Width"); }
  static QString fit_page_text() { return QStringLiteral("Fit Page"); }
  // A divisor as the box shows it: "100%", "66.7%".
  static QString percent_text(double divisor);

 signals:
  void divisor_chosen(double divisor);
  void fit_chosen(vurna::ZoomView view);
  // The box is done with: the keyboard goes back to the sheet.
  void finished();

 protected:
  // Return, Enter and Escape, whether the box or its field has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The wheel over the box is the sheet's, as over the rest of the window:
  // it would otherwise change the box's text without zooming.
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool take_key(int key);
  void choose(const QString& text);
  void refuse(const QString& why);
  void clear_refusal();

  QString shown_;
  QString refusal_;
  QLabel* tag_ = nullptr;
};

}  // namespace vurna
