// The error list dialog: the rejected command lines of a preview window's
// report on the left, the message of the selected line on the right.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace vurna {

class WindowLookup;

class F_error : public QDialog {
  Q_OBJECT
 public:
  // windows: where the dialog finds its preview window again by number.
  explicit F_error(const WindowLookup& windows, QWidget* parent = nullptr);

  // The number of the preview window that opened the dialog, as text.
  void set_tag(const QString& tag) { tag_ = tag; }
  QString tag() const { return tag_; }

  QListWidget* list() const { return b_list_; }
  QLabel* message_label() const { return b_info_; }
  QPushButton* ok_button() const { return b_ok_; }

 private:
  void show_selected_message();

  const WindowLookup& windows_;
  QString tag_;
  QListWidget* b_list_;
  QLabel* b_info_;
  QPushButton* b_ok_;
};

}  // namespace vurna
