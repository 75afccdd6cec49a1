// A TempFolder's paths as Qt names them, for tests that hand paths to Qt
// (QFile, QProcess, QPrinter). The folder's name is ASCII, so the bytes and
// the text agree.
#pragma once

#include <QFile>
#include <QString>

#include "tests/support/temp_folder.h"

namespace vurna::test {

// The folder itself.
inline QString qt_path(const TempFolder& folder) { return QFile::decodeName(folder.str().c_str()); }
// The path of name inside the folder.
inline QString qt_path(const TempFolder& folder, const QString& name) {
  return qt_path(folder) + QLatin1Char('/') + name;
}

}  // namespace vurna::test
