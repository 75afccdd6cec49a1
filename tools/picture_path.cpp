/*
 * Picks the folder against which a report source's relative names are taken.
 */
#include "tools/picture_path.h"

namespace vurna::send {

std::string source_folder(bool is_file, const std::string& name, const std::string& cwd) {
  const size_t slash = name.rfind('/');
  if (!is_file || name == "-" || slash == std::string::npos) return cwd;
  const std::string dir = slash == 0 ? "/" : name.substr(0, slash);
  if (dir.front() == '/') return dir;
  if (cwd.empty()) return "";
  // For example, "r/a.rpt" with cwd "/w" gives "/w/r".
  return dir == "." ? cwd : cwd + "/" + dir;
}

}  // namespace vurna::send
