// vurna-send's command line, parsed with getopt_long: options and files in
// any order (commands and files are sent in the order given), --opt=value,
// "--" ends the options, "-" names standard input.
#pragma once

#include <string>
#include <vector>

namespace vurna::send {

struct Source {
  bool command = false;  // -c COMMAND; else a file, "-" for standard input
  std::string text;
};

struct SendOptions {
  std::vector<Source> sources;  // standard input alone when nothing is given
  double wait_seconds = 0;
  double timeout_seconds = 0;  // 0: no limit
  bool start = false;
  bool print_window = false;  // the window's number on standard output
};

enum class Parsed { Run, Help, Version, Usage };

// On Usage, error holds the one-line reason.
Parsed parse_send_options(int argc, char** argv, SendOptions& opt, std::string& error);

extern const char* const kSendHelp;

}  // namespace vurna::send
