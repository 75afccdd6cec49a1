/*
 * Turns the start-up arguments into a CommandLine and, for a shown report, into a path and a
 * delete flag. read_command_line looks at the first argument for an option; otherwise it joins all
 * arguments into the argument text. read_argument_text later splits that text into the path and
 * any trailing "/D". Both rely on existing_report_file, which tries the path as given and then
 * without surrounding blanks, so a file whose name looks like an option or ends in "/D" still
 * opens under its own name.
 */
#include "app/command_line.h"

#include <filesystem>
#include <system_error>

#include "report/text.h"

namespace vurna {

std::string argument_text(const std::vector<std::string>& args) {
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ' ';
    text += args[i];
  }
  return text;
}

// argv[0], the program name, is skipped, so an argc of 0 or 1 gives "".
std::string argument_text(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return argument_text(args);
}

namespace {

// Needs at least one argument, since begin() + 1 must not pass end(); read_command_line calls it
// only after its empty check.
std::vector<std::string> rest(const std::vector<std::string>& args) {
  return {args.begin() + 1, args.end()};
}

CommandLine usage(std::string error) {
  CommandLine c;
  c.action = CommandLine::Action::Usage;
  c.usage_error = std::move(error);
  return c;
}

CommandLine show(std::string text, bool delete_option) {
  CommandLine c;
  c.action = CommandLine::Action::Show;
  c.argument_text = std::move(text);
  c.delete_option = delete_option;
  return c;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) {
  CommandLine c;
  // No arguments leaves the default action, Serve.
  if (args.empty()) return c;
  const std::string& first = args[0];
  // "--autostart" followed by more arguments is not Autostart: it reaches the last branch, where
  // it is a usage error unless a file exists under the whole joined text.
  if (first == "--help" || first == "-h") c.action = CommandLine::Action::Help;
  else if (first == "--version") c.action = CommandLine::Action::Version;
  else if (first == "--autostart" && args.size() == 1) c.action = CommandLine::Action::Autostart;
  else if (first == "--delete" || first == "--") {
    const std::string text = argument_text(rest(args));
    // "--" or "--delete" with nothing after it joins to "", which names no report.
    if (text.empty()) return usage(first + " needs a report file");
    return show(text, first == "--delete");
  } else {
    const std::string text = argument_text(args);
    // A report file whose name looks like an option still opens.
    if (first.size() > 1 && first[0] == '-' && existing_report_file(text).empty())
      return usage("unknown option " + first);
    // A lone "-" and any text not starting with '-' reach here without a check; whether the file
    // exists is decided when the report is shown.
    return show(text, false);
  }
  return c;
}

StartArguments read_argument_text(std::string_view text) {
  StartArguments args;
  args.command_path = std::string(text);
  // The whole text names a file, so a "/D" in it stays part of the path and delete_after stays
  // false.
  if (!existing_report_file(args.command_path).empty()) return args;
  for (;;) {
    const size_t end = text.find_last_not_of(' ');
    // Example: "JOB1.VRN /D" has its last non-blank 'D' at index 10, and substr(9, 2) is "/D", so
    // the text becomes "JOB1.VRN " and delete_after is set. On the next pass the last non-blank is
    // 'N' at 7 and "RN" ends the loop. The trailing blank stays and existing_report_file trims it
    // later. The end < 1 guard keeps substr inside a one-character text.
    if (end == std::string_view::npos || end < 1 || text.substr(end - 1, 2) != "/D") break;
    text = text.substr(0, end - 1);
    args.delete_after = true;
  }
  args.command_path = std::string(text);
  return args;
}

std::string missing_report_message(std::string_view command_path) {
  return "File '" + std::string(trim_blanks(command_path)) + "' does not exist ! ......";
}

// A failed status call, such as for a missing path, gives false through ec instead of throwing.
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

std::string delete_report_file(const std::string& path) {
  // A path that is missing or is a directory is reported as gone, with no message.
  if (!is_file(path)) return "";
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return ec ? ec.message() : "";
}

std::string help_text() {
  return "usage: vurna                   server mode: offers the conversation service VURNA\n"
         "       vurna REPORT.VRN        shows one report file, ends when its window closes\n"
         "       vurna REPORT.VRN/D      the same, then deletes the file (also \"REPORT.VRN /D\")\n"
         "       vurna --delete REPORT   the same for any file name, taken exactly\n"
         "       vurna -- REPORT         a report file whose name begins with '-'\n"
         "       vurna --autostart       server mode that ends quietly when VURNA already serves\n"
         "       vurna --help | --version\n"
         "\n"
         "A file that exists under the whole text given is opened as it is, \"/D\" and all;\n"
         "otherwise only a \"/D\" at the end of the text asks for the deletion. A file is\n"
         "deleted only when it was read whole and shown.\n"
         "\n"
         "Exit status: 0 shown (or the server ended), 1 the report could not be shown,\n"
         "2 no display can be reached, 3 another VURNA already serves, 4 the service\n"
         "cannot be offered (its folder or socket path is unfit), 5 the report was shown\n"
         "but /D could not delete it, 64 usage error.\n";
}

}  // namespace vurna
