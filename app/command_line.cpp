#include "app/command_line.h"

#include <filesystem>
#include <system_error>

#include "report/text.h"

namespace vurna {

std::string argument_text(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

StartArguments read_argument_text(std::string_view text) {
  StartArguments args;
  args.command_path = std::string(text);
  const int p = str_find(text, "/D");
  if (p > 0) {
    args.command_path = std::string(text.substr(0, static_cast<size_t>(p - 1)));
    args.delete_after = true;
  }
  return args;
}

std::string missing_report_message(std::string_view command_path) {
  return "File '" + std::string(trim_blanks(command_path)) + "' does not exist ! ......";
}

static bool is_file(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string existing_report_file(const std::string& command_path) {
  if (is_file(command_path)) return command_path;
  const std::string trimmed(trim_blanks(command_path));
  return is_file(trimmed) ? trimmed : std::string();
}

void delete_report_file(const std::string& path) {
  if (!is_file(path)) return;
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace vurna
