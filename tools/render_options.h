// vurna-render's command line, parsed with getopt_long: options may come
// before or after the files, "--opt=value" and "--opt value" both work, "--"
// ends the options, and "-" names standard input (as a report) or standard
// output (as the -o or --save target).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/printer_device.h"

namespace vurna::render {

// Exit statuses.
enum Exit { kOk = 0, kRejected = 1, kFileError = 2, kOutputError = 3, kUsage = 64 };

enum class Mode { Help, Version, Check, Save, Pdf, Png, Print };

// A paper size that --paper names, in twips (portrait).
struct Paper {
  const char* name;
  double width, height;
};
// Every paper --paper takes; the first is the default.
std::span<const Paper> papers();
const Paper& default_paper();
// The papers' names as a list: "A4, Letter, Legal, A3 or A5"; after_default
// follows the default's name.
std::string paper_names(const std::string& after_default = "");

struct Options {
  Mode mode = Mode::Pdf;  // settled from the options given
  std::vector<std::string> reports;  // one, or several for --check
  std::string out;                   // --save target, or the -o file
  int page = 1;                      // --page
  double zoom = 1;                   // --zoom
  std::string printer;               // --printer; empty: the default printer
  PrintChoice choice;                // --pages and --copies
  const Paper* paper = &default_paper();  // --paper
  bool png_format = false;           // -o - with --format png
  const std::string& report() const { return reports.front(); }
};

// The parsed options, or the reason they are wrong in error.
std::optional<Options> parse_options(int argc, char** argv, std::string& error);

// OUT with every "%d" replaced by the page number.
std::string page_file_name(const std::string& pattern, int page);
bool names_every_page(const std::string& pattern);

}  // namespace vurna::render
