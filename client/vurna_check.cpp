// vurna_check(): a report checked in-process by the same command language
// VURNA applies, as vurna-render --check reads a report: the error list
// comes back, nothing is sent.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "report/encoding.h"
#include "report/page_setup.h"
#include "report/report.h"
#include "report/report_file.h"
#include "vurna-client.h"

namespace {

// "line text<TAB>message<LF>" per rejected command, as vurna-render --check
// prints them.
std::string error_lines(const vurna::Report& report) {
  std::string out;
  for (int32_t i = 1; i <= report.error_count(); ++i) {
    const vurna::ErrorEntry e = report.error(i);
    out.append(e.line_text);
    out.push_back('\t');
    out.append(e.message);
    out.push_back('\n');
  }
  return out;
}

}  // namespace

extern "C" VURNA_CLIENT_API long long vurna_check(const char* text, size_t length, char** errors) {
  if (errors) *errors = nullptr;
  if (!text && length > 0) return -1;
  try {
    vurna::StandInPrinter printer;
    vurna::Report report;
    report.paper_width = printer.page_width_twips();
    report.paper_height = printer.page_height_twips();
    vurna::feed_report_text(vurna::decode_report_text(std::string_view(text ? text : "", length)),
                            report, printer);
    if (errors) {
      const std::string lines = error_lines(report);
      char* copy = static_cast<char*>(std::malloc(lines.size() + 1));
      if (!copy) return -1;
      std::memcpy(copy, lines.c_str(), lines.size() + 1);
      *errors = copy;
    }
    return report.error_count();
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
