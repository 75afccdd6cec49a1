// Reading a million-line report file into a preview window, with the event
// loop kept running between lines.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QFile>
#include <QTimer>
#include <fstream>

#include "bench/bench_window.h"
#include "bench/report_generator.h"

namespace vurna::bench {
namespace {

void BM_WindowReadsMillionLines(benchmark::State& state) {
  GeneratorOptions o;
  const std::string path = "/tmp/vurna-bench-" + std::to_string(::getpid()) + "-window.VRN";
  std::ofstream(path, std::ios::binary) << generate_report_file(o);
  BenchWindow window;
  // A steady trickle of events, as a busy desktop would send.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  for (auto _ : state) {
    window->set_report_path(QFile::decodeName(QByteArray::fromStdString(path)));
    window->PVW_readfile();
    benchmark::DoNotOptimize(window->report().item_count());
  }
  timer.stop();
  ::unlink(path.c_str());
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(o.commands) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["timer ticks/s"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowReadsMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vurna::bench

int main(int argc, char** argv) { return vurna::bench::run_with_qt(argc, argv); }
