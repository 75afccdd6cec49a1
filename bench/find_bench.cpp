// Finding text in a million-line report shown in a window: the first match
// (page turned and drawn, the match marked) and the count of all matches.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <cctype>
#include <fstream>
#include <string>

#include "bench/bench_window.h"
#include "bench/report_generator.h"
#include "preview/find_bar.h"
#include "preview/text_finder.h"

namespace vurna::bench {
namespace {

// One window holding the generated report, with one line that only the last
// page has, read once for all the benchmarks.
F_PRINT& report_window() {
  static BenchWindow* window = [] {
    GeneratorOptions o;
    const std::string path = "/tmp/vurna-bench-" + std::to_string(::getpid()) + "-find.VRN";
    {
      std::ofstream out(path, std::ios::binary);
      out << generate_report_file(o) << "PRINT(Reconciled by the auditor)\r\n";
    }
    auto* w = new BenchWindow;
    (*w)->set_report_path(QFile::decodeName(QByteArray::fromStdString(path)));
    (*w)->PVW_readfile();
    ::unlink(path.c_str());
    return w;
  }();
  return **window;
}

// Closes the find bar and turns back to page 1, outside the timing.
void start_over(benchmark::State& state, F_PRINT& w, FindBar& bar) {
  state.PauseTiming();
  bar.close_bar();
  w.view().first_page();
  state.ResumeTiming();
}

// From page 1: a word of the report's own vocabulary (found on the first
// page) and one that only the last line holds (the whole report searched).
void BM_FindFirstMatch(benchmark::State& state) {
  F_PRINT& w = report_window();
  const QString query = state.range(0) == 0 ? QStringLiteral("kingsport") : QStringLiteral("auditor");
  FindBar* bar = w.find_bar();
  for (auto _ : state) {
    start_over(state, w, *bar);
    bar->search(query, false);
    benchmark::DoNotOptimize(bar->current());
  }
  if (!bar->current()) state.SkipWithError("nothing found");
  const bool on_last_page = w.view().current_page() == w.report().page_count();
  if (state.range(0) == 1 && !on_last_page) state.SkipWithError("the match is not on the last page");
  state.counters["page"] = w.view().current_page();
  state.counters["items"] = w.report().item_count();
}
BENCHMARK(BM_FindFirstMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Occurrences of a lower-case ASCII word in the items' texts, any case,
// counted plainly, to hold the find bar's count against.
int64_t occurrences(const Report& report, const std::string& word) {
  int64_t n = 0;
  std::string text;
  for (int32_t i = 1; i <= report.item_count(); ++i) {
    const std::string_view shown = shown_text(report.item(i));
    text.assign(shown);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
      ++n;
  }
  return n;
}

// Typing a common word until the bar shows "n of m", the event loop running.
void BM_FindCountAll(benchmark::State& state) {
  F_PRINT& w = report_window();
  FindBar* bar = w.find_bar();
  for (auto _ : state) {
    start_over(state, w, *bar);
    bar->search(QStringLiteral("total"), false);
    while (bar->counting()) QCoreApplication::processEvents();
  }
  state.counters["matches"] = static_cast<double>(bar->total());
  if (bar->total() != occurrences(w.report(), "total"))
    state.SkipWithError("the count differs from a plain count of the report's texts");
}
BENCHMARK(BM_FindCountAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// One key typed into the find field, as a person types it.
void type_key(QWidget* field, Qt::Key key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(field, &press);
  QCoreApplication::sendEvent(field, &release);
}

// A query beyond ASCII that matches nothing, typed on by one letter: the
// time from the key to the count shown ("0 of 0"), the event loop running.
void BM_FindNoMatchEdit(benchmark::State& state) {
  F_PRINT& w = report_window();
  FindBar* bar = w.find_bar();
  const QString query = QStringLiteral("z\u00E9bra");
  bar->close_bar();
  w.view().first_page();
  bar->search(query, false);
  while (bar->counting()) QCoreApplication::processEvents();
  for (auto _ : state) {
    type_key(bar->field(), Qt::Key_S, QStringLiteral("s"));
    while (bar->counting()) QCoreApplication::processEvents();
    state.PauseTiming();
    if (bar->field()->text() != query + QLatin1Char('s') || bar->current() || bar->total() != 0)
      state.SkipWithError("the edit did not search the longer query, or it matched");
    type_key(bar->field(), Qt::Key_Backspace, QString());
    while (bar->counting()) QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FindNoMatchEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vurna::bench

int main(int argc, char** argv) { return vurna::bench::run_with_qt(argc, argv); }
