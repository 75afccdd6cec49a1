// vurna-render: headless use of VURNA's report core for scripts and CI.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "report/page_setup.h"
#include "report/report.h"
#include "report/report_file.h"

namespace {

constexpr const char* kHelp =
    "Usage: vurna-render --check REPORT\n"
    "       vurna-render --save OUT REPORT\n"
    "\n"
    "Reads a VURNA report file (one printer command per line) headlessly.\n"
    "\n"
    "  --check REPORT   list every rejected line on standard output as its\n"
    "                   error line text, a tab and its message, in order.\n"
    "                   Exit status: 0 when no line was rejected, 1 when any\n"
    "                   was, 2 when the file cannot be read.\n"
    "  --save OUT REPORT\n"
    "                   read REPORT and write the report it builds to OUT as\n"
    "                   a report file (CR LF line ends, UTF-8).\n"
    "  --help           show this text.\n"
    "\n"
    "No printer is consulted: before the report's first SETPAGE line the page\n"
    "size is that of a stand-in printer with A4 paper (11906 x 16838 twips\n"
    "portrait, swapped for landscape).\n";

enum Exit { kOk = 0, kRejected = 1, kFileError = 2, kUsage = 64 };

int usage_error(const std::string& what) {
  std::fprintf(stderr, "vurna-render: %s\nTry 'vurna-render --help'.\n", what.c_str());
  return kUsage;
}

void print_errors(const vurna::Report& report, FILE* out) {
  for (const auto& e : report.errors())
    std::fprintf(out, "%s\t%s\n", e.line_text.c_str(), e.message.c_str());
}

bool read(const std::string& path, vurna::Report& report, vurna::PrinterPageSetup& printer) {
  if (auto err = vurna::read_report_file(path, report, printer)) {
    std::fprintf(stderr, "vurna-render: cannot read %s\n", err->message().c_str());
    return false;
  }
  return true;
}

int check(const std::string& path) {
  vurna::StandInPrinter printer;
  vurna::Report report;
  if (!read(path, report, printer)) return kFileError;
  print_errors(report, stdout);
  return report.error_count() > 0 ? kRejected : kOk;
}

int save(const std::string& out, const std::string& path) {
  vurna::StandInPrinter printer;
  vurna::Report report;
  if (!read(path, report, printer)) return kFileError;
  print_errors(report, stderr);
  if (auto err = vurna::write_report_file(out, report)) {
    std::fprintf(stderr, "vurna-render: cannot write %s\n", err->message().c_str());
    return kFileError;
  }
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage_error("no report given");
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kHelp, stdout);
    return kOk;
  }
  if (args[0] == "--check") {
    if (args.size() != 2) return usage_error("--check takes one report file");
    return check(args[1]);
  }
  if (args[0] == "--save") {
    if (args.size() != 3) return usage_error("--save takes an output file and a report file");
    return save(args[1], args[2]);
  }
  return usage_error("unknown option '" + args[0] + "'");
}
