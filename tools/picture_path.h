// A report's PICTURE names are relative to the report's own folder; VURNA
// takes a relative name in the folder the client sends (FOLDER), which
// vurna-send takes from where each source of commands comes from.
#pragma once

#include <string>

namespace vurna::send {

// The folder a report source's relative names are taken against: the
// file's folder, or cwd for -c commands and standard input ("" when cwd is
// unknown).
std::string source_folder(bool is_file, const std::string& name, const std::string& cwd);

}  // namespace vurna::send
