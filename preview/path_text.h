// A file's path is bytes: any bytes but NUL, whatever the locale says. The
// window keeps those bytes for every open, read, save and deletion, and
// turns them into text only where a person reads them (titles, messages),
// by the one text rule of report lines: valid UTF-8 as it is, anything
// else as Windows-1252, so that "r\xe9port.VRN" reads "réport.VRN".
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace vurna {

// The path, or any text that holds one (a message), as a person reads it.
QString path_text(std::string_view bytes);

// The bytes of a path that came as text (a file dialog, a test): what
// QFile::encodeName gives.
std::string path_bytes(const QString& path);

// The last part of a path, after its last '/'.
std::string_view file_name_of(std::string_view path);

}  // namespace vurna
