// Memory per report item: builds a report of 1,000,000 items through the
// command language, streaming the commands so nothing else stays in memory,
// and prints the peak resident size over the empty process per item, with
// and without the argument texts' own bytes.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/process_memory.h"
#include "bench/report_generator.h"
#include "report/command.h"

namespace {

long peak_rss_kib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  vurna::bench::GeneratorOptions o;
  o.commands = argc > 1 ? std::stoll(argv[1]) : 1000000;
  o.reject_every = 0;
  vurna::StandInPrinter printer;
  const long base = vurna::bench::current_rss_kib();
  vurna::Report report;
  int32_t n = 0;
  size_t text_bytes = 0;
  vurna::bench::for_each_command(o, [&](std::string_view c) {
    vurna::PVW_command(report, printer, ++n, c);
  });
  for (int32_t i = 1; i <= report.item_count(); ++i) {
    const auto it = report.item(i);
    text_bytes += it.arg1.size() + it.arg2.size();
  }
  const double grown = static_cast<double>(peak_rss_kib() - base) * 1024.0;
  const double items = report.item_count();
  std::printf("items %d, argument text bytes %.1f per item\n", report.item_count(),
              static_cast<double>(text_bytes) / items);
  std::printf("memory: %.1f bytes per item in all, %.1f beyond the argument texts\n",
              grown / items, (grown - static_cast<double>(text_bytes)) / items);
  return 0;
}
