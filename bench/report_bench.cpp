// Benchmarks of the report core: the command language, report file reading
// and writing, and the memory an item takes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>

#include "bench/report_generator.h"
#include "report/command.h"
#include "report/report_file.h"

namespace vurna::bench {
namespace {

// Each iteration starts from an empty Report, so every run parses the same million commands from
// scratch; reject_every = 10 makes one command in ten malformed.
void BM_CommandLanguage(benchmark::State& state) {
  GeneratorOptions o;
  o.commands = 1000000;
  o.reject_every = 10;
  const auto commands = generate_commands(o);
  StandInPrinter printer;
  for (auto _ : state) {
    Report report;
    int32_t n = 0;
    // Commands are numbered from 1 as they are fed in.
    for (const auto& c : commands) PVW_command(report, printer, ++n, c);
    benchmark::DoNotOptimize(report.item_count());
  }
  // A rate counter divides total commands by elapsed time, giving commands per second.
  state.counters["commands/s"] = benchmark::Counter(
      static_cast<double>(commands.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CommandLanguage)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string temp_file(const char* name) {
  // The process id keeps concurrent benchmark runs from sharing a file.
  return std::string("/tmp/vurna-bench-") + std::to_string(::getpid()) + "-" + name;
}

void BM_FileRead(benchmark::State& state) {
  GeneratorOptions o;
  const std::string path = temp_file("read.VRN");
  // The file is written once, before timing starts; the temporary stream closes at the end of the
  // statement, so the text is on disk before the first read.
  std::ofstream(path, std::ios::binary) << generate_report_file(o);
  StandInPrinter printer;
  for (auto _ : state) {
    Report report;
    benchmark::DoNotOptimize(read_report_file(path, report, printer, [] { return true; }));
  }
  ::unlink(path.c_str());
  // The generated file has exactly o.commands lines, one per command.
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(o.commands) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FileRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileWrite(benchmark::State& state) {
  GeneratorOptions o;
  const auto commands = generate_commands(o);
  StandInPrinter printer;
  // The report is built once, outside the timed loop, so only writing is measured; each iteration
  // overwrites the same path.
  Report report;
  int32_t n = 0;
  for (const auto& c : commands) PVW_command(report, printer, ++n, c);
  const std::string path = temp_file("write.VRN");
  for (auto _ : state) benchmark::DoNotOptimize(write_report_file(path, report));
  ::unlink(path.c_str());
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(report.item_count() + 1) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vurna::bench

BENCHMARK_MAIN();
