// vurna-render: headless use of VURNA for scripts and CI: checks report
// files, saves them again, prints them to PDF or to a printer queue, and
// draws their pages as PNG pictures.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/render_options.h"
#include "tools/render_report.h"
#include "report/page_setup.h"
#include "report/report.h"
#include "report/report_file.h"
#ifdef VURNA_RENDER_QT
#include "tools/render_output.h"
#include "vurna_version.h"
#endif

namespace {

using namespace vurna::render;

// --help: the usage and the options (the papers from the table of papers),
// the exit statuses, and the default paper.
constexpr const char* kHelpHead =
    "Usage: vurna-render --check REPORT...\n"
    "       vurna-render --save OUT REPORT\n"
    "       vurna-render REPORT -o OUT.pdf [--pages LIST] [--copies N] [--paper SIZE]\n"
    "       vurna-render REPORT -o OUT.png [--page N] [--zoom D] [--paper SIZE]\n"
    "       vurna-render REPORT --print [--printer NAME] [--pages LIST] [--copies N]\n"
    "\n"
    "Reads VURNA report files (one printer command per line) headlessly.\n"
    "Options may come before or after the files; --opt=value works as well as\n"
    "--opt value; -- ends the options. REPORT - reads standard input.\n"
    "\n"
    "  --check REPORT...  list every rejected line on standard output as its\n"
    "                   error line text, a tab and its message, in order;\n"
    "                   with several files each line starts with the file's\n"
    "                   name and a tab.\n"
    "  --save OUT REPORT\n"
    "                   read REPORT and write the report it builds to OUT as\n"
    "                   a report file (CR LF line ends, UTF-8); - for OUT\n"
    "                   writes to standard output.\n"
    "  -o, --output OUT.pdf\n"
    "                   print the report onto a PDF file, exactly as the Print\n"
    "                   command prints it (no dialog).\n"
    "    --pages LIST   only these pages, such as 2-5,9 (also 4- and -3).\n"
    "    --copies N     N copies, one after the other (1 to 999).\n";
// The second half of --help; help_text puts the --paper line between the two halves, and this half
// ends inside an open parenthesis that help_text closes after naming the default paper and its
// size.
constexpr const char* kHelpMiddle =
    "  -o OUT.png       draw one page as the preview's sheet shows it, at 96\n"
    "                   pixels per inch. With %d in OUT, draw every page, %d\n"
    "                   standing for the page number.\n"
    "    --page N       the page to draw (default 1).\n"
    "    --zoom D       the zoom divisor (default 1, full size; the preview\n"
    "                   shows 2, 2.5 or 3.5 when zoomed out).\n"
    "  -o -             write the PDF to standard output (--format png for a\n"
    "                   PNG of one page).\n"
    "  --print          print the report on the default printer, without a\n"
    "                   dialog; the spooler's answer is checked, and its job\n"
    "                   id shown as \"request id is QUEUE-7 (1 file(s))\".\n"
    "    --printer NAME print on the printer queue NAME instead.\n"
    "  -h, --help       show this text.\n"
    "  --version        show the version.\n"
    "\n"
    "With -o and --print the rejected lines go to standard error, as --check\n"
    "lists them. A file is written beside its destination and put in place\n"
    "only when complete; on any failure an earlier file stays as it was.\n"
    "A long job shows its progress on standard error when that is a terminal.\n"
    "No display is needed: the offscreen platform is always used.\n"
    "\n"
    "Exit status:\n"
    "  0   done (--check: no line was rejected)\n"
    "  1   --check: some line was rejected\n"
    "  2   a report cannot be read (the reason on standard error)\n"
    "  3   the output cannot be made: the file cannot be written, the printer\n"
    "      is missing, stopped or not accepting jobs, or refused the job\n"
    "  64  the command line is wrong\n"
    "\n"
    "--check, --save and -o consult no printer: before the report's first\n"
    "SETPAGE line the page size is that of the paper (";

// Cuts the fraction toward zero, so 15840.9 twips prints as "15840"; it is used only for the
// paper-size sentence of --help.
std::string twips(double t) { return std::to_string(static_cast<long>(t)); }

// Joins the two fixed halves around the --paper line, which lists every paper name with the
// default marked " (the default)", then finishes the last sentence with the default paper's name
// and its width x height in twips.
std::string help_text() {
  const Paper& paper = default_paper();
  return std::string(kHelpHead) + "    --paper SIZE   " + paper_names(" (the default)") + ".\n" +
         kHelpMiddle + paper.name + " unless --paper says\notherwise; " + twips(paper.width) +
         " x " + twips(paper.height) +
         " twips portrait, swapped for landscape). --print\nuses the printer's own paper.\n";
}

// --help and --version; a failed write (a full device) is said.
int answer(const char* text) {
  // fputs gives a negative value on error, and fflush catches a failure still held in the buffer,
  // so a write to a full device ends with kOutputError rather than kOk; errno then holds the cause
  // from whichever call failed.
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return kOk;
  std::fprintf(stderr, "vurna-render: write error: %s\n", std::strerror(errno));
  return kOutputError;
}

// Prints one line naming the problem and a pointer to --help, and returns kUsage, the status the
// help text lists as 64.
int usage_error(const std::string& what) {
  std::fprintf(stderr, "vurna-render: %s\nTry 'vurna-render --help'.\n", what.c_str());
  return kUsage;
}

vurna::StandInPrinter paper_printer(const Options& o) {
  return vurna::StandInPrinter(o.paper->width, o.paper->height);
}

// Each report gets its own printer and report, and a file that cannot be read does not stop the
// rest. A read failure sets kFileError, which later files cannot lower, because kRejected is only
// set over kOk: files [rejected lines, unreadable] end as kFileError, and so do [unreadable,
// rejected lines].
int check(const Options& o) {
  int worst = kOk;
  const bool several = o.reports.size() > 1;
  for (const std::string& path : o.reports) {
    vurna::StandInPrinter printer = paper_printer(o);
    vurna::Report report;
    if (!read_report(path, report, printer)) {
      worst = kFileError;
      continue;
    }
    // With one file the prefix is empty, so each line is the line text, a tab and the message;
    // with several, each line starts with the path and a tab.
    print_errors(report, stdout, several ? path + "\t" : std::string());
    if (report.error_count() > 0 && worst == kOk) worst = kRejected;
  }
  return worst;
}

// Rejected lines go to standard error, so that with OUT "-" standard output carries only the
// report file text.
int save(const Options& o) {
  vurna::StandInPrinter printer = paper_printer(o);
  vurna::Report report;
  if (!read_report(o.report(), report, printer)) return kFileError;
  print_errors(report, stderr);
  if (o.out == "-") {
    // The whole file is built in memory and written at once; a short fwrite or a failed fflush
    // returns kOutputError with perror's reason.
    const std::string text = vurna::report_file_text(report);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      std::perror("vurna-render: cannot write standard output");
      return kOutputError;
    }
    return kOk;
  }
  // A failure comes back as an error object that tests true, and its message becomes the line on
  // standard error.
  if (auto err = vurna::write_report_file(o.out, report)) {
    std::fprintf(stderr, "vurna-render: cannot write %s\n", err->message().c_str());
    return kOutputError;
  }
  return kOk;
}

}  // namespace

// Help, Version, Check and Save are handled here without Qt; every other mode falls through to the
// Qt output, or to a usage error when the build has none.
int main(int argc, char** argv) {
  std::string error;
  // An empty result means the command line is wrong, and error holds the reason.
  const auto options = parse_options(argc, argv, error);
  if (!options) return usage_error(error);
  switch (options->mode) {
    case Mode::Help: return answer(help_text().c_str());
    case Mode::Version: return answer("vurna-render (VURNA) " VURNA_VERSION "\n");
    case Mode::Check: return check(*options);
    case Mode::Save: return save(*options);
    default: break;
  }
#ifdef VURNA_RENDER_QT
  // PDF, PNG and printer output; the raw argc and argv are passed along with the parsed options.
  return run_qt_output(*options, argc, argv);
#else
  return usage_error("this build has no PDF, PNG or printer output");
#endif
}
