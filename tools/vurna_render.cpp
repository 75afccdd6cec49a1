// vurna-render: headless use of VURNA for scripts and CI: checks report
// files, saves them again, prints them to PDF or to a printer queue, and
// draws their pages as PNG pictures.
#include <cstdio>
#include <string>
#include <vector>

#include "render_options.h"
#include "render_report.h"
#include "report/page_setup.h"
#include "report/report.h"
#include "report/report_file.h"
#ifdef VURNA_RENDER_QT
#include "render_output.h"
#endif

namespace {

using namespace vurna::render;

constexpr const char* kHelp =
    "Usage: vurna-render --check REPORT\n"
    "       vurna-render --save OUT REPORT\n"
    "       vurna-render REPORT -o OUT.pdf\n"
    "       vurna-render REPORT -o OUT.png [--page N] [--zoom D]\n"
    "       vurna-render REPORT --print [--printer NAME]\n"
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
    "  -o OUT.pdf       print the report onto a PDF file on A4 paper, exactly\n"
    "                   as the Print command prints it (no dialog).\n"
    "  -o OUT.png       draw one page as the preview's sheet shows it, at 96\n"
    "                   pixels per inch. With %d in OUT, draw every page, %d\n"
    "                   standing for the page number.\n"
    "    --page N       the page to draw (default 1).\n"
    "    --zoom D       the zoom divisor (default 1, full size; the preview\n"
    "                   shows 2, 2.5 or 3.5 when zoomed out).\n"
    "  --print          print the report on the default printer, without a\n"
    "                   dialog.\n"
    "    --printer NAME print on the printer queue NAME instead.\n"
    "  --help           show this text.\n"
    "\n"
    "With -o and --print the rejected lines go to standard error, as --check\n"
    "lists them, and the exit status is 0 when the output was made, 2 when the\n"
    "report cannot be read, 3 when the output cannot be made. A long job shows\n"
    "its progress on standard error when that is a terminal. Without a display\n"
    "the offscreen platform is used.\n"
    "\n"
    "--check, --save and -o consult no printer: before the report's first\n"
    "SETPAGE line the page size is that of a stand-in printer with A4 paper\n"
    "(11906 x 16838 twips portrait, swapped for landscape). --print uses the\n"
    "printer's own paper.\n";

int usage_error(const std::string& what) {
  std::fprintf(stderr, "vurna-render: %s\nTry 'vurna-render --help'.\n", what.c_str());
  return kUsage;
}

int check(const std::string& path) {
  vurna::StandInPrinter printer;
  vurna::Report report;
  if (!read_report(path, report, printer)) return kFileError;
  print_errors(report, stdout);
  return report.error_count() > 0 ? kRejected : kOk;
}

int save(const std::string& out, const std::string& path) {
  vurna::StandInPrinter printer;
  vurna::Report report;
  if (!read_report(path, report, printer)) return kFileError;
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
  std::string error;
  const auto options = parse_options(args, error);
  if (!options) return usage_error(error);
  switch (options->mode) {
    case Mode::Help: std::fputs(kHelp, stdout); return kOk;
    case Mode::Check: return check(options->report);
    case Mode::Save: return save(options->out, options->report);
    default: break;
  }
#ifdef VURNA_RENDER_QT
  return run_qt_output(*options, argc, argv);
#else
  return usage_error("this build has no PDF, PNG or printer output");
#endif
}
