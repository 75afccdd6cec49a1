// The rejected command lines of a report as a list model: each line is
// made when the view asks for it, so a list of a million entries costs
// nothing up front and nothing per entry. A line of any length costs the
// list no more than its first kShownChars characters: the list shows that
// much with an ellipsis, the tooltip a bounded part broken into lines, and
// Copy the whole text.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "report/error_list.h"

namespace vurna {

class ErrorListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  // entries must outlive the model (the preview window's error list, which
  // stays as it is while its dialog is open).
  explicit ErrorListModel(const ErrorList& entries, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  static constexpr int kShownChars = 200;
  static constexpr int kTipChars = 4000;
  static constexpr int kTipLineChars = 100;

  // The line text of a row, whole; empty for a row outside the list.
  QString line(int row) const;
  // What the list shows of a row: the line, or its first kShownChars
  // characters and an ellipsis.
  QString shown_line(int row) const;
  // The row's tooltip: the whole line in lines of kTipLineChars, or its
  // first kTipChars characters and how long it is.
  QString tip(int row) const;
  // "(n)   command" + TAB + message for each row given, one per text line.
  QString copy_text(const std::vector<int>& rows) const;
  QString copy_text_all() const;

 private:
  void append_copy_line(QString& out, int row) const;
  bool in_list(int row) const;
  const ErrorList& entries_;
  int rows_;
};

}  // namespace vurna
