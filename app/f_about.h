// The About box: the product name and version, and "O.K.".
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vurna {

class F_about : public QDialog {
  Q_OBJECT
 public:
  explicit F_about(QWidget* parent = nullptr);

  QLabel* name_label() const { return name_; }
  QPushButton* ok_button() const { return ok_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* name_;
  QPushButton* ok_;
};

}  // namespace vurna
