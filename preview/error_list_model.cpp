#include "preview/error_list_model.h"

#include <climits>

namespace vurna {

namespace {

QString qstring(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

ErrorListModel::ErrorListModel(const ErrorList& entries, QObject* parent)
    : QAbstractListModel(parent),
      entries_(entries),
      rows_(static_cast<int>(std::min<size_t>(entries.size(), INT_MAX))) {}

int ErrorListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QVariant ErrorListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return line(index.row());
}

QString ErrorListModel::line(int row) const {
  if (row < 0 || row >= rows_ || static_cast<size_t>(row) >= entries_.size()) return {};
  return qstring(entries_[static_cast<size_t>(row)].line_text);
}

void ErrorListModel::append_copy_line(QString& out, int row) const {
  if (row < 0 || row >= rows_ || static_cast<size_t>(row) >= entries_.size()) return;
  const ErrorEntry e = entries_[static_cast<size_t>(row)];
  out += qstring(e.line_text);
  out += QLatin1Char('\t');
  out += qstring(e.message);
  out += QLatin1Char('\n');
}

QString ErrorListModel::copy_text(const std::vector<int>& rows) const {
  QString out;
  for (const int row : rows) append_copy_line(out, row);
  return out;
}

QString ErrorListModel::copy_text_all() const {
  QString out;
  for (int row = 0; row < rows_; ++row) append_copy_line(out, row);
  return out;
}

}  // namespace vurna
