// The start-up command line: one argument text, not split at blanks, that
// names a report file and may carry "/D" (delete the file after viewing).
#pragma once

#include <string>
#include <string_view>

namespace vurna {

struct StartArguments {
  std::string command_path;  // "" in server mode
  bool delete_after = false;
};

// The arguments after the program name joined with single blanks, quotes
// and all, as one text.
std::string argument_text(int argc, const char* const* argv);

// Everything up to the first "/D" (capital D only) is the path, and that
// "/D" sets delete_after; whatever follows it is ignored.
StartArguments read_argument_text(std::string_view text);

// "File '" + path without leading and trailing blanks + "' does not exist ! ......"
std::string missing_report_message(std::string_view command_path);
inline constexpr std::string_view kMissingReportTitle = "Error !";

// The file a command-line path stands for: the path itself when a file
// exists there, else the path without its leading and trailing blanks when
// a file exists there ("JOB1.VRN /D" leaves a blank before the "/D");
// "" when neither is a file.
std::string existing_report_file(const std::string& command_path);

// Deletes the file when it still exists; a missing file is no error.
void delete_report_file(const std::string& path);

}  // namespace vurna
