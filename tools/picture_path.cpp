#include "picture_path.h"

#include "report/text.h"

namespace vurna::send {

std::optional<std::string> absolute_picture(std::string_view command, std::string_view folder) {
  const std::string_view t = trim_blanks(command);
  const size_t open = t.find('(');
  if (folder.empty() || open == std::string_view::npos) return std::nullopt;
  if (!equals_upper(t.substr(0, open), "PICTURE")) return std::nullopt;
  const std::string_view rest = t.substr(open + 1);
  if (rest.size() < 2 || rest.back() != ')' || rest.front() == '/') return std::nullopt;
  const size_t name_at = static_cast<size_t>(t.data() - command.data()) + open + 1;
  std::string out;
  out.reserve(command.size() + folder.size() + 1);
  out.append(command.substr(0, name_at)).append(folder);
  if (folder.back() != '/') out += '/';
  out.append(command.substr(name_at));
  return out;
}

std::string source_folder(bool is_file, const std::string& name, const std::string& cwd) {
  const size_t slash = name.rfind('/');
  if (!is_file || name == "-" || slash == std::string::npos) return cwd;
  const std::string dir = slash == 0 ? "/" : name.substr(0, slash);
  if (dir.front() == '/') return dir;
  if (cwd.empty()) return "";
  return dir == "." ? cwd : cwd + "/" + dir;
}

}  // namespace vurna::send
