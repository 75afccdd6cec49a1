/*
 * Builds each row's text only when asked, from error entries held by reference. The list shows a
 * capped head of the line with an ellipsis, the tooltip shows a longer head broken into
 * fixed-width lines, and copying joins the whole line and its message with a tab. The row count is
 * fixed at construction and capped at INT_MAX. Every row accessor checks the row against that
 * count and against the entry vector before reading it. UTF-8 is decoded only as far as the cap
 * needs, so a very long line costs little.
 */
#include "preview/error_list_model.h"

#include <algorithm>
#include <climits>

namespace vurna {

namespace {

QString qstring(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The first `chars` characters of UTF-8 text, decoding no more than they
// can take; `cut` tells whether anything was left out.
QString head(std::string_view text, int chars, bool& cut) {
  // A character takes at most 4 UTF-8 bytes, so chars * 4 bytes hold enough for chars characters;
  // for chars 200 at most 800 bytes of a megabyte-long line are decoded.
  size_t bytes = std::min(text.size(), static_cast<size_t>(chars) * 4);
  // Back to the start of a character, so that no half one is decoded.
  while (bytes < text.size() && bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
    --bytes;
  QString s = qstring(text.substr(0, bytes));
  // Bytes left behind mean the text was shortened, even before the character cap below.
  cut = bytes < text.size();
  // Size counts UTF-16 units, so 800 bytes of plain ASCII give 800 units, which are trimmed to 200
  // here.
  if (s.size() > chars) {
    qsizetype keep = chars;
    if (s.at(keep - 1).isHighSurrogate()) --keep;  // a character stays whole
    s.truncate(keep);
    cut = true;
  }
  return s;
}

const QChar kEllipsis(0x2026);

}  // namespace

ErrorListModel::ErrorListModel(const ErrorList& entries, QObject* parent)
    : QAbstractListModel(parent),
      entries_(entries),
      rows_(static_cast<int>(std::min<size_t>(entries.size(), INT_MAX))) {}

int ErrorListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has children.
  return parent.isValid() ? 0 : rows_;
}

QVariant ErrorListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole: return shown_line(index.row());
    case Qt::ToolTipRole: return tip(index.row());
    default: return {};
  }
}

bool ErrorListModel::in_list(int row) const {
  // The vector is checked as well as rows_, because the list is held by reference and its size is
  // not fixed by the model.
  return row >= 0 && row < rows_ && static_cast<size_t>(row) < entries_.size();
}

QString ErrorListModel::line(int row) const {
  if (!in_list(row)) return {};
  return qstring(entries_[static_cast<size_t>(row)].line_text);
}

QString ErrorListModel::shown_line(int row) const {
  if (!in_list(row)) return {};
  bool cut = false;
  QString s = head(entries_[static_cast<size_t>(row)].line_text, kShownChars, cut);
  if (cut) s += kEllipsis;
  return s;
}

QString ErrorListModel::tip(int row) const {
  if (!in_list(row)) return {};
  const std::string_view text = entries_[static_cast<size_t>(row)].line_text;
  bool cut = false;
  const QString s = head(text, kTipChars, cut);
  QString out;
  // Reserves one newline per tip line plus room for the length note.
  out.reserve(s.size() + s.size() / kTipLineChars + 80);
  for (qsizetype at = 0; at < s.size();) {
    qsizetype n = std::min<qsizetype>(kTipLineChars, s.size() - at);
    // Where a line would end on a high surrogate, that unit moves to the next line so the pair
    // stays whole; a 250-unit head gives lines of 100, 100 and 50.
    if (at + n < s.size() && s.at(at + n - 1).isHighSurrogate()) --n;
    if (at > 0) out += QLatin1Char('\n');
    out += QStringView(s).mid(at, n);
    at += n;
  }
  if (cut) {
    out += kEllipsis;
    // The count is of the whole line's bytes, not of the part shown.
    out += QStringLiteral("\n(%1 bytes in all; Copy takes the whole line)").arg(text.size());
  }
  return out;
}

void ErrorListModel::append_copy_line(QString& out, int row) const {
  if (!in_list(row)) return;
  const ErrorEntry e = entries_[static_cast<size_t>(row)];
  out += qstring(e.line_text);
  out += QLatin1Char('\t');
  out += qstring(e.message);
  out += QLatin1Char('\n');
}

QString ErrorListModel::copy_text(const std::vector<int>& rows) const {
  QString out;
  // Rows are copied in the order given; rows outside the list add nothing.
  for (const int row : rows) append_copy_line(out, row);
  return out;
}

QString ErrorListModel::copy_text_all() const {
  QString out;
  for (int row = 0; row < rows_; ++row) append_copy_line(out, row);
  return out;
}

}  // namespace vurna
