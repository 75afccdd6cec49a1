#include "bench/report_generator.h"

#include <functional>
#include <random>

namespace vurna::bench {
namespace {

const char* const kWords[] = {"Invoice", "Total", "Customer", "Balance", "Northwind", "Delivery",
                              "Paper",   "Toner", "Order",    "Account", "Kingsport", "Payment"};

std::string words(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += kWords[rng() % 12];
  }
  return s;
}

// Malformed commands, one of each message kind.
const char* const kRejected[] = {"PRINT(unclosed", "GOTOXY(10,)", "PRNT(typo)", "SKIP(x)",
                                 "PAGE 2", "PICTURE(no-such-file.bmp)"};

}  // namespace

namespace {
// Collects commands like a vector but hands each one on at once.
struct Emitter {
  const std::function<void(std::string_view)>& sink;
  size_t count = 0;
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
  out.emplace_back("SETPAGE(210,297,VERTICAL)");
  int line = 0;
  double y = 20;
  while (static_cast<int64_t>(out.size()) < o.commands) {
    if (o.reject_every > 0 && out.size() % static_cast<size_t>(o.reject_every) == 0) {
      out.emplace_back(std::string(kRejected[rng() % 6]));
      continue;
    }
    const unsigned pick = rng() % 100;
    const std::string ys = std::to_string(static_cast<int>(y));
    if (line >= o.lines_per_page) {
      out.emplace_back("PAGE");
      line = 0;
      y = 20;
    } else if (pick < 30) {
      out.emplace_back("PRINTAT(" + std::to_string(20 + rng() % 40) + "," + words(rng, 3) + ")");
      ++line;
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
    text += "\r\n";
  });
  return text;
}

}  // namespace vurna::bench
