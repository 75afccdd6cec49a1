// Fuzz target: every command applied to one report ends in exactly one
// error entry, with one of the four messages and nothing else changed, or
// in one accepted change (nothing at all for a blank command). The input is
// split into lines, each a command, so that state builds up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/command.h"
#include "report/text.h"
#include "tests/fuzz/report_invariants.h"

using namespace vurna;

namespace {

// Everything a command may change besides the items and the error list.
struct State {
  // A snapshot of all the fields compared before and after a command.
  int32_t items, pages;
  std::string font;
  double size;
  bool bold, italic, underline;
  double width, height, paper_width, paper_height;
  std::string orientation;
  int printer;

  // Reads the report's counts, current font, page and paper sizes and orientation, plus the
  // printer's orientation, in the order the fields are declared.
  static State of(const Report& r, const PrinterPageSetup& p) {
    return {r.item_count(), r.page_count(), r.cur_font_name(), r.cur_font_size(),
            r.cur_bold(), r.cur_italic(), r.cur_underline(), r.page_width(),
            r.page_height(), r.paper_width, r.paper_height, r.orientation(),
            p.orientation()};
  }
  // Compares field by field, the doubles exactly, so any change shows.
  bool operator==(const State&) const = default;
  // Compares only the page and paper set-up. Accepted commands add an item and may change the
  // font, so the counts and font are left out.
  bool same_page_setup(const State& o) const {
    return width == o.width && height == o.height && paper_width == o.paper_width &&
           paper_height == o.paper_height && orientation == o.orientation && printer == o.printer;
  }
};

// The three fixed messages, or a message that begins "Can not find file '" (19 characters) and
// ends in a quote. An empty message fails the prefix test before back() is reached.
bool known_message(std::string_view m) {
  return m == kMsgNoParen || m == kMsgTypeMismatch || m == kMsgUnrecognized ||
         (m.substr(0, 19) == "Can not find file '" && m.back() == '\'');
}

void check_command(Report& report, StandInPrinter& printer, int32_t n, std::string_view comm) {
  // Taken before the command, so the checks below can compare before and after.
  const State before = State::of(report, printer);
  const int32_t errors = report.error_count();
  PVW_command(report, printer, n, comm);
  const State after = State::of(report, printer);
  // Rejected means exactly one more error entry than before.
  const bool rejected = report.error_count() == errors + 1;
  fuzz::check(rejected || report.error_count() == errors, "at most one error entry");
  if (trim_blanks(comm).empty()) {
    fuzz::check(!rejected && after == before, "a blank command is ignored");
  } else if (rejected) {
    fuzz::check(after == before, "a rejected command changes nothing");
    // Error entries are numbered from 1, so error_count() is the newest entry.
    const ErrorEntry& e = report.error(report.error_count());
    fuzz::check(known_message(e.message), "one of the four messages");
    // For n = 4 and the command " X", the line is "(4)    X": the number in parentheses, three
    // blanks, then the command untrimmed.
    fuzz::check(e.line_text == "(" + std::to_string(n) + ")   " + std::string(comm),
                "the error line is the number and the command as received");
  } else if (equals_upper(trim_blanks(comm).substr(0, 8), "SETPAGE(")) {
    fuzz::check(report.item_count() == 0 && report.page_count() == 1, "SETPAGE restarts");
    fuzz::check(report.landscape() == (printer.orientation() == kLandscape),
                "the printer turns with the page");
  } else {
    fuzz::check(report.item_count() == before.items + 1, "an accepted command adds one item");
    fuzz::check(after.same_page_setup(before), "only SETPAGE changes the page set-up");
  }
}

}  // namespace

// Each LF-separated piece is one command, numbered from 1, applied to a single report started by
// RPT_start(80, 60, "VERTICAL").
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Report report;
  report.RPT_start(80, 60, "VERTICAL");
  StandInPrinter printer;
  int32_t n = 0;
  size_t pos = 0;
  // Because the test is <=, input ending in LF, and empty input, still feed one last blank
  // command: "A\n" gives "A" and then "". A CR before the LF stays in the command.
  while (pos <= input.size()) {
    const size_t lf = input.find('\n', pos);
    check_command(report, printer, ++n,
                  input.substr(pos, lf == std::string_view::npos ? input.npos : lf - pos));
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  // The whole report is checked once, after the last command.
  fuzz::check_report(report);
  return 0;
}
