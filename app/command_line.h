// The start-up command line. In the desktop's way it names one report file
// (the argument text: the arguments joined with blanks, quotes and all),
// which may end in "/D" (delete the file after viewing); a few options come
// before it.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include "vurna_version.h"

namespace vurna {

struct StartArguments {
  std::string command_path;  // "" in server mode
  bool delete_after = false;
};

// What the command line asks for.
struct CommandLine {
  enum class Action { Serve, Autostart, Show, Help, Version, Usage };
  Action action = Action::Serve;
  std::string argument_text;  // for Show: the text the path is read from
  bool delete_option = false; // --delete: the text is the path as it stands
  std::string usage_error;    // for Usage
};

// The exit statuses of vurna.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNotShown = 1;       // the report could not be shown
inline constexpr int kExitNoDisplay = 2;      // no display can be reached
inline constexpr int kExitAlreadyServed = 3;  // another VURNA serves already
inline constexpr int kExitNoService = 4;      // the service cannot be offered here
inline constexpr int kExitNotDeleted = 5;     // shown, but /D could not delete the file
inline constexpr int kExitUsage = 64;

// The arguments after the program name joined with single blanks, quotes
// and all, as one text.
std::string argument_text(int argc, const char* const* argv);
std::string argument_text(const std::vector<std::string>& args);

// Sorts the arguments after the program name into options and the
// argument text.
CommandLine read_command_line(const std::vector<std::string>& args);

// The path and the delete flag of an argument text. When the whole text (or
// the text without its surrounding blanks) names an existing file, that is
// the path and nothing is deleted. Otherwise a "/D" at the end of the text
// (blanks before it allowed, repeated ones too) sets delete_after and is
// cut off; a "/D" anywhere else is part of the path ("~/Documents").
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
// Returns why the file could not be deleted, "" when it went (or was gone).
std::string delete_report_file(const std::string& path);

// The texts of --help and --version.
std::string help_text();
// As vurna-send and vurna-render say theirs: "PROGRAM (VURNA) VERSION".
inline constexpr std::string_view kVersionText = "vurna (VURNA) " VURNA_VERSION "\n";

}  // namespace vurna
