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

// Plain text lines of words and amounts, about 60 characters each, the
// same for the same count.
void for_each_text_line(int64_t lines, const std::function<void(std::string_view)>& sink);

// The text lines as a report: a page set-up, then for every page a GOTOXY
// to the top margin and lines_per_page PRINT commands, pages ended by PAGE.
void for_each_text_report_command(int64_t lines, int lines_per_page,
                                  const std::function<void(std::string_view)>& sink);

// A business report of pages A4 pages: an Arial bold heading and 58 text
// lines a page, each line an item number, a tab, a quoted name, a dash,
// words, an amount with its currency and a trade mark. In Windows-1252
// text (windows_1252) with the euro sign, en and em dashes, curly quotes,
// the bullet, the ellipsis and the trade mark sign; otherwise the same
// lines in ASCII, a blank for the tab.
void for_each_business_report_command(int pages, bool windows_1252,
                                      const std::function<void(std::string_view)>& sink);

// One dense A4 page of a given number of items in four columns of small
// print: positions, texts at and to columns, rules, boxes and font changes.
std::vector<std::string> dense_page_commands(int items);

}  // namespace vurna::bench
