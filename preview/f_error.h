// The error list dialog: the rejected command lines of a preview window's
// report on the left, the message of the selected line on the right.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "report/report.h"

class QLabel;
class QListView;
class QPushButton;

namespace vurna {

class ErrorListModel;
class WindowLookup;

class F_error : public QDialog {
  Q_OBJECT
 public:
  // windows: where the dialog finds its preview window again by number.
  explicit F_error(const WindowLookup& windows, QWidget* parent = nullptr);

  // The number of the preview window that opened the dialog, as text; the
  // caption names it: "(3) ERROR".
  void set_tag(const QString& tag) {
    tag_ = tag;
    setWindowTitle(QStringLiteral("(") + tag + QStringLiteral(") ERROR"));
  }
  QString tag() const { return tag_; }

  // The lines to list: the window's error entries, which stay as they are
  // while the dialog is open. Nothing is built per entry.
  void set_entries(const ErrorList& entries);

  QListView* list() const { return b_list_; }
  QLabel* message_label() const { return b_info_; }
  QPushButton* ok_button() const { return b_ok_; }

  int line_count() const;
  QString line(int row) const;  // 0-based
  // Selects the line at row (0-based); -1 clears the selection.
  void select_line(int row);
  int selected_line() const;  // -1 when none

  // Puts the selected lines, or all when none is selected, on the clipboard
  // as "(n)   command" + TAB + message, one per text line (Ctrl+C and the
  // list's context menu).
  void copy_lines();
  void copy_all_lines();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void add_copy_actions();
  void show_selected_message();

  const WindowLookup& windows_;
  QString tag_;
  QListView* b_list_;
  ErrorListModel* model_ = nullptr;
  QLabel* b_info_;
  QPushButton* b_ok_;
};

}  // namespace vurna
