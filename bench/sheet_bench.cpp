// The sheet: one dense page drawn on the real sheet surface at each zoom of
// the preview, the same page selected whole and copied in a real window,
// paging through a 10,000-page report in a real window; the thumbnail
// panel of that window: its first screenful, and the memory its cache
// takes while every thumbnail of many pages is drawn.
#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScrollBar>
#include <chrono>
#include <memory>

#include "bench/bench_window.h"
#include "bench/process_memory.h"
#include "bench/report_generator.h"
#include "output/qt/qt_sheet_surface.h"
#include "output/sheet_renderer.h"
#include "preview/text_finder.h"
#include "preview/thumbnail_panel.h"
#include "report/command.h"

namespace vurna::bench {

std::unique_ptr<BenchWindow> g_paging;
std::unique_ptr<BenchWindow> g_dense;

namespace {

constexpr int kDenseItems = 2000;
constexpr int32_t kPages = 10000;

// One A4 page holding kDenseItems items.
const Report& dense_report() {
  static const std::unique_ptr<Report> report = [] {
    auto r = std::make_unique<Report>();
    StandInPrinter printer;
    int32_t n = 0;
    for (const auto& c : dense_page_commands(kDenseItems)) PVW_command(*r, printer, ++n, c);
    r->paper_width = printer.page_width_twips();
    r->paper_height = printer.page_height_twips();
    return r;
  }();
  return *report;
}

// Zoom divisors as tenths: 10 (zoomed in), 20, 25, 35 (zoomed out).
void BM_DensePage(benchmark::State& state) {
  const double zoom = static_cast<double>(state.range(0)) / 10;
  const Report& report = dense_report();
  QtSheetSurface sheet;
  sheet.resize_twips(report.paper_width / zoom, report.paper_height / zoom);
  sheet.set_scale(1, 1, report.page_width(), report.page_height());
  for (auto _ : state) {
    PVW_printpag(report, 1, zoom, sheet);
    benchmark::DoNotOptimize(sheet.image().constBits());  // painting is over
  }
  state.counters["items"] = report.item_count();
  state.counters["pages"] = report.page_count();
}
BENCHMARK(BM_DensePage)->Arg(10)->Arg(20)->Arg(25)->Arg(35)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Select All and Copy on the dense page shown in a window, as Ctrl+A and
// Ctrl+C do: the page's texts measured where they were drawn, put into
// reading order and joined, then put on the clipboard. The page is drawn
// again, untimed, before each run, so that nothing measured is kept.
void BM_SelectAndCopy(benchmark::State& state) {
  if (!g_dense) {
    g_dense = std::make_unique<BenchWindow>();
    int32_t n = 0;
    for (const auto& c : dense_page_commands(kDenseItems)) (*g_dense)->PVW_command(++n, c);
    (*g_dense)->PVW_sizepage();
    (*g_dense)->view().first_page();
    QCoreApplication::processEvents();
  }
  F_PRINT& window = **g_dense;
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (auto _ : state) {
    state.PauseTiming();
    window.PVW_printpag(1);
    clipboard->clear();
    state.ResumeTiming();
    window.view().select_all();
    window.view().copy_selection();
  }
  // Every text the page shows, and nothing else, was copied.
  int64_t shown = 0;
  for (int32_t i = 1; i <= window.report().item_count(); ++i)
    shown += window.report().item(i).page == 1 && !shown_text(window.report().item(i)).empty();
  const QString copied = clipboard->text();
  const auto texts = static_cast<int64_t>(window.view().page_text().texts().size());
  // Copy ends the last row with a line feed too.
  if (copied.isEmpty() || copied != window.view().page_text().text() + QLatin1Char('\n') ||
      texts != shown) {
    state.SkipWithError("Copy did not put the page's texts on the clipboard");
    return;
  }
  state.counters["texts"] = static_cast<double>(texts);
  state.counters["characters"] = static_cast<double>(copied.size());
}
BENCHMARK(BM_SelectAndCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// A window holding a report of exactly kPages pages, built as a
// conversation builds it.
F_PRINT& paging_window() {
  if (!g_paging) {
    g_paging = std::make_unique<BenchWindow>();
    BenchWindow& w = *g_paging;
    GeneratorOptions o;
    o.commands = static_cast<int64_t>(kPages) * 200;  // more than enough
    int32_t n = 0;
    bool full = false;
    for_each_command(o, [&](std::string_view c) {
      full = full || (w->report().page_count() == kPages && c == "PAGE");
      if (!full) w->PVW_command(++n, c);
    });
    w->PVW_sizepage();
    w->view().first_page();
    QCoreApplication::processEvents();
  }
  return **g_paging;
}

// Draws one page, chosen as a fraction of the report in percent, and lets
// the window paint it.
void BM_ShowPage(benchmark::State& state) {
  F_PRINT& window = paging_window();
  const int32_t pages = window.report().page_count();
  const auto p = std::max<int32_t>(1, static_cast<int32_t>(state.range(0) * pages / 100));
  for (auto _ : state) {
    window.PVW_printpag(p);
    QCoreApplication::processEvents();
  }
  state.counters["page"] = p;
  state.counters["pages"] = pages;
  state.counters["zoom"] = window.view().zoom_divisor();
}
BENCHMARK(BM_ShowPage)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// From page 1 to the last page with the next-page button's routine, each
// page painted in the window. The first and the last tenth of the way are
// timed on their own: their pages are alike, so their costs should be too.
void BM_PageThrough(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  F_PRINT& window = paging_window();
  const int32_t pages = window.report().page_count();
  const int32_t tenth = pages / 10;
  double first = 0, last = 0;
  for (auto _ : state) {
    window.view().first_page();
    QCoreApplication::processEvents();
    Clock::time_point mark = Clock::now();
    while (window.view().current_page() < pages) {
      window.view().next_page();
      QCoreApplication::processEvents();
      const int32_t p = window.view().current_page();
      if (p == tenth + 1 || p == pages - tenth || p == pages) {
        const double s = std::chrono::duration<double>(Clock::now() - mark).count();
        if (p == tenth + 1) first += s;
        if (p == pages) last += s;
        mark = Clock::now();
      }
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["pages"] = pages;
  state.counters["first tenth s/page"] = first / runs / tenth;
  state.counters["last tenth s/page"] = last / runs / tenth;
}
BENCHMARK(BM_PageThrough)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Serves events until the thumbnails in view are drawn; false after 10 s.
bool thumbnails_in_view_drawn(ThumbnailPanel& panel, int32_t first) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    QCoreApplication::processEvents();
    if (panel.drawn(first) && !panel.drawing()) return true;
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// From F9 (the panel shown) until the thumbnails in view are on the screen,
// the panel's cache empty beforehand; a page in the middle of the report,
// the window as large as a desktop's (1280 x 1000 pixels).
void BM_ThumbnailsFirstScreen(benchmark::State& state) {
  F_PRINT& window = paging_window();
  ThumbnailPanel& panel = *window.thumbnails();
  const QSize size = window.size();
  window.resize(1280, 1000);
  const int32_t p = window.report().page_count() / 2;
  window.view().go_to_page(p);
  int drawn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    window.show_thumbnails(false);
    panel.report_changed();  // a hidden panel forgets what it drew
    QCoreApplication::processEvents();
    state.ResumeTiming();
    window.show_thumbnails(true);
    if (!thumbnails_in_view_drawn(panel, p)) state.SkipWithError("the thumbnails were not drawn");
    drawn = panel.cached_count();
  }
  window.show_thumbnails(false);
  window.resize(size);
  QCoreApplication::processEvents();
  state.counters["thumbnails"] = drawn;
  state.counters["pages"] = window.report().page_count();
}
BENCHMARK(BM_ThumbnailsFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The panel scrolled a screenful at a time over the first 3,000 pages, each
// screenful drawn: the cache's bytes at the most, and what the process grew
// from before the first thumbnail was drawn.
void BM_ThumbnailsMemory(benchmark::State& state) {
  constexpr int32_t kScrolled = 3000;
  F_PRINT& window = paging_window();
  ThumbnailPanel& panel = *window.thumbnails();
  static long before = -1;
  if (before < 0) {
    panel.report_changed();  // hidden: forgets anything drawn
    before = current_rss_kib();
  }
  window.view().first_page();
  window.show_thumbnails(true);
  thumbnails_in_view_drawn(panel, 1);
  int64_t most = 0;
  for (auto _ : state) {
    QScrollBar* bar = panel.verticalScrollBar();
    bar->setValue(0);
    while (panel.page_at(QPoint(0, 0)) < kScrolled && bar->value() < bar->maximum()) {
      bar->setValue(bar->value() + bar->pageStep());
      if (!thumbnails_in_view_drawn(panel, panel.page_at(QPoint(0, 0)))) {
        state.SkipWithError("the thumbnails were not drawn");
        break;
      }
      most = std::max(most, panel.cached_bytes());
    }
  }
  window.show_thumbnails(false);
  state.counters["cache MiB"] = static_cast<double>(most) / (1 << 20);
  state.counters["bound MiB"] = static_cast<double>(ThumbnailPanel::kCacheBytes) / (1 << 20);
  state.counters["growth MiB"] = static_cast<double>(current_rss_kib() - before) / 1024;
  state.counters["pages"] = kScrolled;
}
BENCHMARK(BM_ThumbnailsMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace vurna::bench

int main(int argc, char** argv) {
  // The window goes before the application does.
  return vurna::bench::run_with_qt(argc, argv, [] {
    vurna::bench::g_paging.reset();
    vurna::bench::g_dense.reset();
  });
}
