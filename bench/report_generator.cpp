/*
 * Produces fixed, repeatable command streams for the benchmarks: each generator seeds its own
 * mt19937 with a constant, so the same arguments yield the same commands on every run.
 * for_each_command is the core, choosing command kinds by a weighted draw and handing each to a
 * sink. generate_commands and generate_report_file collect that one stream into a vector or into
 * CR LF text. The text and business generators emit page-structured PRINT or PRINTAT runs, and
 * dense_page_commands lays out a grid on one page, then cuts it to an exact count.
 */
#include "bench/report_generator.h"

#include <functional>
#include <cstdio>
#include <random>

namespace vurna::bench {
namespace {

// words() indexes this table with rng() % 12, so that modulus must change with the entry count.
const char* const kWords[] = {"Invoice", "Total", "Customer", "Balance", "Northwind", "Delivery",
                              "Paper",   "Toner", "Order",    "Account", "Kingsport", "Payment"};

// Joins n random words with single spaces, e.g. n = 3 gives "Toner Order Paper"; n <= 0 gives an
// empty string.
std::string words(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += kWords[rng() % 12];
  }
  return s;
}

// One decimal place, rounded by printf, e.g. 8 gives "8.0" and 10.6 gives "10.6"; the coordinates
// used here fit easily in 32 bytes.
std::string tenths(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Malformed commands, one of each message kind.
const char* const kRejected[] = {"PRINT(unclosed", "GOTOXY(10,)", "PRNT(typo)", "SKIP(x)",
                                 "PAGE 2", "PICTURE(no-such-file.bmp)"};

}  // namespace

namespace {
// Collects commands like a vector but hands each one on at once.
struct Emitter {
  // Held by reference, so the Emitter must not outlive the function it was given.
  const std::function<void(std::string_view)>& sink;
  size_t count = 0;
  // Named like the vector calls so the generator loop reads as filling a list; each call counts
  // one command handed on.
  void emplace_back(const std::string& c) {
    sink(c);
    ++count;
  }
  size_t size() const { return count; }
};
}  // namespace

void for_each_command(const GeneratorOptions& o, const std::function<void(std::string_view)>& sink) {
  std::mt19937 rng(20261213);
  Emitter out{sink};
  // SETPAGE counts toward o.commands, so the loop's first check sees a size of 1.
  out.emplace_back("SETPAGE(210,297,VERTICAL)");
  int line = 0;
  double y = 20;
  // Every branch emits exactly one command, so the stream holds exactly o.commands entries; with
  // o.commands <= 1 it is SETPAGE alone.
  while (static_cast<int64_t>(out.size()) < o.commands) {
    // With reject_every = 10, malformed commands land at positions 10, 20, 30 and so on; continue
    // skips the line and y bookkeeping, so a rejected command does not move the layout.
    if (o.reject_every > 0 && out.size() % static_cast<size_t>(o.reject_every) == 0) {
      out.emplace_back(std::string(kRejected[rng() % 6]));
      continue;
    }
    const unsigned pick = rng() % 100;
    // Truncated, e.g. y = 28.4 gives "28".
    const std::string ys = std::to_string(static_cast<int>(y));
    // A page break takes precedence over pick; line counts only PRINTAT, PRINTTO, PRINT and SKIP,
    // so with 60 lines per page a PAGE follows the 60th of those and y restarts at 20.
    if (line >= o.lines_per_page) {
      out.emplace_back("PAGE");
      line = 0;
      y = 20;
    } else if (pick < 30) {
      out.emplace_back("PRINTAT(" + std::to_string(20 + rng() % 40) + "," + words(rng, 3) + ")");
      ++line;
      // Each text line advances y by 4.2: after three lines from 20, y is 32.6 and ys becomes
      // "32".
      y += 4.2;
    } else if (pick < 50) {
      out.emplace_back("PRINTTO(190," + std::to_string(rng() % 100000) + "." +
                       std::to_string(10 + rng() % 90) + ")");
      ++line;
      y += 4.2;
    } else if (pick < 65) {
      out.emplace_back("GOTOXY(1," + ys + ")");
    } else if (pick < 75) {
      out.emplace_back("PRINT(" + words(rng, 5) + ")");
      ++line;
      y += 4.2;
    } else if (pick < 80) {
      out.emplace_back("LINE(190," + ys + ")");
    } else if (pick < 83) {
      // The box's far corner sits 6 units below the current y.
      out.emplace_back("BOX(190," + std::to_string(static_cast<int>(y) + 6) + ")");
    } else if (pick < 86) {
      out.emplace_back(rng() % 2 ? "SETFONTNAME(Courier New)" : "SETFONTNAME(Arial)");
    } else if (pick < 89) {
      out.emplace_back("SETFONTSIZE(" + std::to_string(8 + rng() % 6) + ")");
    } else if (pick < 92) {
      out.emplace_back(rng() % 2 ? "SETFONTBOLD(ON)" : "SETFONTBOLD(OFF)");
    } else if (pick < 94) {
      out.emplace_back(rng() % 2 ? "SETFONTITALIC(ON)" : "SETFONTITALIC(OFF)");
    } else if (pick < 95) {
      out.emplace_back(rng() % 2 ? "SETFONTUNDERLINE(ON)" : "SETFONTUNDERLINE(OFF)");
    } else if (pick < 97) {
      out.emplace_back("SETLINEWIDTH(" + std::to_string(1 + rng() % 3) + ")");
    } else {
      out.emplace_back("SKIP(" + std::to_string(rng() % 2) + ")");
      line += 1;
      y += 4.2;
    }
  }
}

// Reserving exactly options.commands matches the stream length whenever it is at least 1.
std::vector<std::string> generate_commands(const GeneratorOptions& options) {
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(options.commands));
  for_each_command(options, [&](std::string_view c) { out.emplace_back(c); });
  return out;
}

std::string generate_report_file(const GeneratorOptions& options) {
  std::string text;
  for_each_command(options, [&](std::string_view c) {
    text += c;
    // Every line, the last one included, ends in CR LF.
    text += "\r\n";
  });
  return text;
}

// Each line is a running number from 100000, five words and an amount; cents are drawn from 10 to
// 99, so they always have two digits.
void for_each_text_line(int64_t lines, const std::function<void(std::string_view)>& sink) {
  std::mt19937 rng(60606);
  std::string line;
  for (int64_t i = 0; i < lines; ++i) {
    line = std::to_string(100000 + i) + "  " + words(rng, 5) + "  " +
           std::to_string(rng() % 100000) + "." + std::to_string(10 + rng() % 90);
    sink(line);
  }
}

void for_each_text_report_command(int64_t lines, int lines_per_page,
                                  const std::function<void(std::string_view)>& sink) {
  sink("SETPAGE(210,297,VERTICAL)");
  int64_t n = 0;
  std::string command;
  for_each_text_line(lines, [&](std::string_view line) {
    if (n % lines_per_page == 0) {
      if (n > 0) sink("PAGE");
      sink("GOTOXY(20,20)");
    }
    ++n;
    // The command buffer is reused from line to line.
    command = "PRINT(";
    command += line;
    command += ')';
    sink(command);
  });
}

void for_each_business_report_command(int pages, bool windows_1252,
                                      const std::function<void(std::string_view)>& sink) {
  // The same marks in Windows-1252 text (as UTF-8) and in ASCII.
  const char* const tab = windows_1252 ? "\t" : " ";
  const char* const left_quote = windows_1252 ? "\u201C" : "\"";
  const char* const right_quote = windows_1252 ? "\u201D" : "\"";
  const char* const en = windows_1252 ? "\u2013" : "-";
  const char* const em = windows_1252 ? "\u2014" : "--";
  const char* const bullet = windows_1252 ? "\u2022" : "*";
  const char* const ellipsis = windows_1252 ? "\u2026" : "...";
  const char* const euro = windows_1252 ? "\u20AC" : "EUR";
  const char* const trade = windows_1252 ? "\u2122" : "TM";
  std::mt19937 rng(1252);
  sink("SETPAGE(210,297,VERTICAL)");
  std::string c;
  // pages <= 0 emits only SETPAGE.
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) sink("PAGE");
    sink("GOTOXY(20,15)");
    sink("SETFONTNAME(Arial)");
    sink("SETFONTBOLD(ON)");
    sink("SETFONTSIZE(12)");
    sink(std::string("PRINT(Statement ") + en + " page " + std::to_string(page) + ")");
    sink("SETFONTBOLD(OFF)");
    sink("SETFONTSIZE(10)");
    for (int line = 0; line < 58; ++line) {
      c = "PRINTAT(20," + std::to_string(100000 + page * 100 + line) + tab + left_quote + words(rng, 1) +
          right_quote + " " + en + " " + words(rng, 3) + " " + bullet + " " + euro + " " +
          std::to_string(rng() % 100000) + "." + std::to_string(10 + rng() % 90) + " " + em +
          " Toner" + trade + ellipsis + ")";
      sink(c);
    }
  }
}

std::vector<std::string> dense_page_commands(int items) {
  std::mt19937 rng(2000);
  std::vector<std::string> out{"SETPAGE(210,297,VERTICAL)", "SETFONTSIZE(6)"};
  constexpr int kColumns = 5;
  auto at = [&](int x, double y) {
    out.push_back("GOTOXY(" + std::to_string(x) + "," + tenths(y) + ")");
  };
  // SETPAGE adds no item: one command more than the items.
  const size_t commands = static_cast<size_t>(items) + 1;
  // Whole rows are added until there are at least enough commands; the resize below then trims the
  // last row.
  for (int row = 0; out.size() < commands; ++row) {
    // Rows are 3 units apart from 8: row 0 at 8, row 1 at 11, row 4 at 20.
    const double y = 8 + 3.0 * row;
    const bool heading = row % 10 == 0;
    if (heading) out.push_back("SETFONTBOLD(ON)");
    if (row % 10 == 5) out.push_back(rng() % 2 ? "SETFONTITALIC(ON)" : "SETFONTITALIC(OFF)");
    if (row % 20 == 10) out.push_back(rng() % 2 ? "SETFONTNAME(Courier New)" : "SETFONTNAME(Arial)");
    // Columns start at x = 5, 45, 85, 125 and 165.
    for (int c = 0; c < kColumns; ++c) {
      const int x = 5 + 40 * c;
      // Each text gets its own GOTOXY back to the cell's corner, so the PRINTAT and PRINTTO of a
      // cell start from the same point.
      at(x, y);
      out.push_back("PRINTAT(" + std::to_string(x + 1) + "," + words(rng, 2) + ")");
      at(x, y);
      out.push_back("PRINTTO(" + std::to_string(x + 38) + "," + std::to_string(rng() % 100000) +
                    "." + std::to_string(10 + rng() % 90) + ")");
      if (heading) {
        // A heading cell is boxed from y - 0.4 to y + 2.6, e.g. row 0 spans 7.6 to 10.6.
        at(x, y - 0.4);
        out.push_back("BOX(" + std::to_string(x + 39) + "," + tenths(y + 2.6) + ")");
      } else if (row % 5 == 4) {
        at(x, y + 2.8);
        out.push_back("LINE(" + std::to_string(x + 39) + "," + tenths(y + 2.8) + ")");
      }
    }
    if (heading) out.push_back("SETFONTBOLD(OFF)");
  }
  // Drops the surplus from the last row, leaving exactly items + 1 commands.
  out.resize(commands);
  return out;
}

}  // namespace vurna::bench
