// Fuzz target: every command applied to one report ends in exactly one
// error entry or one accepted change (nothing at all for a blank command).
// The input is split into lines, each a command, so that state builds up.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "report/command.h"
#include "report/text.h"
#include "tests/fuzz/report_invariants.h"

using namespace vurna;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Report report;
  report.RPT_start(80, 60, "VERTICAL");
  StandInPrinter printer;
  int32_t n = 0;
  size_t pos = 0;
  while (pos <= input.size()) {
    const size_t lf = input.find('\n', pos);
    const std::string_view comm = input.substr(pos, lf == std::string_view::npos ? input.npos : lf - pos);
    const int32_t items = report.item_count(), errors = report.error_count();
    PVW_command(report, printer, ++n, comm);
    const bool rejected = report.error_count() == errors + 1;
    const bool added = report.item_count() == items + 1;
    const bool restarted = report.item_count() == 0 && report.page_count() == 1 &&
                           equals_upper(trim_blanks(comm).substr(0, 8), "SETPAGE(");
    if (trim_blanks(comm).empty()) {
      fuzz::check(report.error_count() == errors && report.item_count() == items, "blank is ignored");
    } else if (rejected) {
      fuzz::check(report.item_count() == items, "a rejected command adds nothing");
    } else {
      fuzz::check(report.error_count() == errors, "at most one error entry");
      fuzz::check(added || restarted, "an accepted command changes the report");
    }
    if (rejected) {
      const auto& line = report.error(report.error_count()).line_text;
      fuzz::check(line.size() >= comm.size() && line.substr(line.size() - comm.size()) == comm,
                  "the error line ends with the command as received");
    }
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  fuzz::check_report(report);
  return 0;
}
