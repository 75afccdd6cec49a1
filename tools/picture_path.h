// A report's PICTURE names are relative to the report's own folder; VURNA
// resolves a relative name against its working folder, which is elsewhere.
// vurna-send therefore makes relative names absolute before sending.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vurna::send {

// The command with its relative PICTURE name made absolute against folder
// (an absolute path), blanks and case kept; nullopt when the command is no
// PICTURE command with a relative name (or folder is empty). The name is
// the whole argument text, as VURNA takes it.
std::optional<std::string> absolute_picture(std::string_view command, std::string_view folder);

// The folder a report source's relative names are taken against: the
// file's folder, or cwd for -c commands and standard input ("" when cwd is
// unknown).
std::string source_folder(bool is_file, const std::string& name, const std::string& cwd);

}  // namespace vurna::send
