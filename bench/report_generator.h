// A deterministic generator of realistic report commands for the
// benchmarks: text lines, PRINTAT/PRINTTO columns, fonts, lines, boxes and a
// PAGE every 60 lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vurna::bench {

struct GeneratorOptions {
  int64_t commands = 1000000;
  int lines_per_page = 60;
  // One command in reject_every is malformed (0: none).
  int reject_every = 0;
};

// Hands every command to sink in order, without keeping them.
void for_each_command(const GeneratorOptions& options,
                      const std::function<void(std::string_view)>& sink);

std::vector<std::string> generate_commands(const GeneratorOptions& options);

// The commands as one report file text, CR LF after every line.
std::string generate_report_file(const GeneratorOptions& options);

}  // namespace vurna::bench
