// vurna-bench-input: writes the benchmarks' input files from the
// deterministic generator.
//
//   vurna-bench-input report COMMANDS OUT.VRN
//       a realistic report of COMMANDS commands, none rejected
//   vurna-bench-input text LINES OUT.VRN OUT.txt
//       LINES lines of plain text, as a report of 60 lines a page and as
//       the text file itself
//   vurna-bench-input business PAGES OUT.VRN [ascii]
//       PAGES pages of a business report in Windows-1252 text (tabs, the
//       euro sign, dashes, quotes), or the same in ASCII
//   vurna-bench-input dense ITEMS OUT.VRN
//       the sheet benchmark's dense page of ITEMS items
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/report_generator.h"

namespace {

// Buffered output of lines with the given line end.
class LineFile {
 public:
  LineFile(const char* path, const char* eol) : f_(std::fopen(path, "wb")), eol_(eol) {
    if (f_ == nullptr) std::perror(path);
  }
  ~LineFile() { close(); }
  bool ok() const { return f_ != nullptr && !failed_; }
  void write(std::string_view line) {
    if (f_ == nullptr) return;
    failed_ |= std::fwrite(line.data(), 1, line.size(), f_) != line.size();
    failed_ |= std::fputs(eol_, f_) < 0;
  }
  bool close() {
    if (f_ != nullptr) failed_ |= std::fclose(f_) != 0;
    f_ = nullptr;
    return !failed_;
  }

 private:
  FILE* f_;
  const char* eol_;
  bool failed_ = false;
};

int usage() {
  std::fputs("usage: vurna-bench-input report COMMANDS OUT.VRN\n"
             "       vurna-bench-input text LINES OUT.VRN OUT.txt\n"
             "       vurna-bench-input business PAGES OUT.VRN [ascii]\n"
             "       vurna-bench-input dense ITEMS OUT.VRN\n",
             stderr);
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string mode = argv[1];
  const long long count = std::atoll(argv[2]);
  if (count <= 0) return usage();
  if (mode == "report" && argc == 4) {
    LineFile vrn(argv[3], "\r\n");
    vurna::bench::GeneratorOptions o;
    o.commands = count;
    vurna::bench::for_each_command(o, [&](std::string_view c) { vrn.write(c); });
    return vrn.close() ? 0 : 1;
  }
  if (mode == "business" && (argc == 4 || (argc == 5 && std::string_view(argv[4]) == "ascii"))) {
    LineFile vrn(argv[3], "\r\n");
    vurna::bench::for_each_business_report_command(static_cast<int>(count), argc == 4,
                                                   [&](std::string_view c) { vrn.write(c); });
    return vrn.close() ? 0 : 1;
  }
  if (mode == "dense" && argc == 4) {
    LineFile vrn(argv[3], "\r\n");
    for (const auto& c : vurna::bench::dense_page_commands(static_cast<int>(count))) vrn.write(c);
    return vrn.close() ? 0 : 1;
  }
  if (mode == "text" && argc == 5) {
    LineFile vrn(argv[3], "\r\n");
    LineFile txt(argv[4], "\n");
    vurna::bench::for_each_text_report_command(count, 60, [&](std::string_view c) { vrn.write(c); });
    vurna::bench::for_each_text_line(count, [&](std::string_view l) { txt.write(l); });
    return vrn.close() && txt.close() ? 0 : 1;
  }
  return usage();
}
