/*
 * Turns path bytes into display text, reading plain UTF-8 directly and decoding other bytes as
 * report lines are decoded. It also makes bytes from text through Qt's file-name encoding and
 * splits off a name.
 */
#include "preview/path_text.h"

#include <QFile>

#include "report/encoding.h"

namespace vurna {

QString path_text(std::string_view bytes) {
  if (line_is_plain_utf8(bytes))
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return QString::fromStdString(decode_line(bytes));
}

std::string path_bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string_view file_name_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  // With no '/', the whole path is the name; a trailing '/' gives an empty name.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace vurna
