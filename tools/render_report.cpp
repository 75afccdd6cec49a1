#include "render_report.h"

#include "report/report_file.h"

namespace vurna::render {

bool read_report(const std::string& path, Report& report, PrinterPageSetup& printer) {
  report.paper_width = printer.page_width_twips();
  report.paper_height = printer.page_height_twips();
  if (auto err = read_report_file(path, report, printer)) {
    std::fprintf(stderr, "vurna-render: cannot read %s\n", err->message().c_str());
    return false;
  }
  return true;
}

void print_errors(const Report& report, FILE* out) {
  // Written with their lengths: a line may hold NUL characters.
  for (const auto& e : report.errors()) {
    std::fwrite(e.line_text.data(), 1, e.line_text.size(), out);
    std::fputc('\t', out);
    std::fwrite(e.message.data(), 1, e.message.size(), out);
    std::fputc('\n', out);
  }
}

}  // namespace vurna::render
