// vurna-render's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vurna::render {

// Exit statuses.
enum Exit { kOk = 0, kRejected = 1, kFileError = 2, kOutputError = 3, kUsage = 64 };

enum class Mode { Help, Check, Save, Pdf, Png, Print };

struct Options {
  Mode mode = Mode::Help;
  std::string report;   // the report file
  std::string out;      // --save target, or the -o file
  int page = 1;         // --page
  double zoom = 1;      // --zoom
  std::string printer;  // --printer; empty: the default printer
};

// The parsed options, or the reason they are wrong in error.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

// OUT with every "%d" replaced by the page number.
std::string page_file_name(const std::string& pattern, int page);
bool names_every_page(const std::string& pattern);

}  // namespace vurna::render
