// A deterministic generator of realistic report commands for the
// benchmarks: text lines, PRINTAT/PRINTTO columns, fonts, lines, boxes and a
// PAGE every 60 lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vurna::bench {

struct GeneratorOptions {
  int64_t commands = 1000000;
  int lines_per_page = 60;
  // One command in reject_every is malformed (0: none).
  int reject_every = 0;
};

std::vector<std::string> generate_commands(const GeneratorOptions& options);

// The commands as one report file text, CR LF after every line.
std::string generate_report_file(const GeneratorOptions& options);

}  // namespace vurna::bench
