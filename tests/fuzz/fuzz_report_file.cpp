// Fuzz target: any bytes read as a report file never crash the reader, and
// the report they build, written and read back, gives the same items, pages
// and font state, and the same file again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "report/number.h"
#include "report/report_file.h"
#include "tests/fuzz/report_invariants.h"

using namespace vurna;

namespace {
// Items and pages are numbered from 1. Page sizes are compared as 15-digit decimal text, since the
// read-back sizes come from written text.
void check_same(const Report& a, const Report& b) {
  fuzz::check(a.item_count() == b.item_count(), "same item count");
  fuzz::check(a.page_count() == b.page_count(), "same page count");
  for (int32_t p = 1; p <= a.page_count(); ++p)
    fuzz::check(a.page_start(p) == b.page_start(p), "same page starts");
  for (int32_t i = 1; i <= a.item_count(); ++i) {
    const ReportItem x = a.item(i), y = b.item(i);
    fuzz::check(x.kind == y.kind && x.arg1 == y.arg1 && x.arg2 == y.arg2 && x.page == y.page,
                "same item");
    fuzz::check(x.font_name == y.font_name && x.font_size == y.font_size && x.bold == y.bold &&
                    x.italic == y.italic && x.underline == y.underline,
                "same font state in the item");
  }
  // A difference beyond what format_decimal15 prints is not counted.
  fuzz::check(format_decimal15(a.page_width()) == format_decimal15(b.page_width()) &&
                  format_decimal15(a.page_height()) == format_decimal15(b.page_height()),
              "same page size to 15 digits");
  fuzz::check(a.landscape() == b.landscape(), "same orientation");
  fuzz::check(a.cur_font_name() == b.cur_font_name() && a.cur_font_size() == b.cur_font_size() &&
                  a.cur_bold() == b.cur_bold() && a.cur_italic() == b.cur_italic() &&
                  a.cur_underline() == b.cur_underline(),
              "same current font");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // decode_report_text turns any bytes into text, checked below to be valid UTF-8, before anything
  // is read.
  const std::string text =
      decode_report_text(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::check(is_valid_utf8(text), "decoded text is UTF-8");
  StandInPrinter printer;
  Report first;
  feed_report_text(text, first, printer);
  fuzz::check_report(first);
  // Writes the first report. decode_report_bytes then reads that text back as file bytes into a
  // new report.
  const std::string written = report_file_text(first);
  Report second;
  feed_report_text(decode_report_bytes(written), second, printer);
  // A written report must read back with no errors at all.
  fuzz::check(second.error_count() == 0, "a written report reads back without errors");
  check_same(first, second);
  // A second write must match the first byte for byte.
  fuzz::check(report_file_text(second) == written, "writing is stable");
  return 0;
}
