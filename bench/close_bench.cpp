// From CLOSE to page 1 on screen: a real window on the offscreen platform
// is filled through the conversation intake with 1,000,000 commands, a
// tenth of them rejected, as a conversation would fill it; then the time is
// taken from the close to the first paint of page 1 on the sheet and to the
// first paint of the error list's lines.
//
//   close_bench [COMMANDS]
//   close_bench --long [N]
//
// --long fills the window with N (50) rejected commands of 1,000,000 bytes
// each after one page of text instead.
//
// Prints "close: page 1 A ms, error list B ms". One measurement a run: the
// caller repeats the program for a median.
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <cstdio>
#include <string>

#include "app/conversation_intake.h"
#include "app/window_list.h"
#include "bench/bench_window.h"
#include "bench/report_generator.h"
#include "preview/f_error.h"
#include "preview/sheet_widget.h"

namespace {

// Notes the first paint of the sheet and of the error list's lines.
class FirstPaints : public QObject {
 public:
  bool sheet = false;
  bool list = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      if (qobject_cast<vurna::SheetWidget*>(watched)) sheet = true;
      if (is_error_list(watched)) list = true;
    }
    return false;
  }

 private:
  static bool is_error_list(QObject* o) {
    auto* view = o->parent() ? qobject_cast<QAbstractItemView*>(o->parent()) : nullptr;
    return view != nullptr && view->viewport() == o && qobject_cast<vurna::F_error*>(view->window());
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const bool long_lines = argc > 1 && std::string(argv[1]) == "--long";
  vurna::bench::GeneratorOptions o;
  o.commands = long_lines ? (argc > 2 ? std::stoll(argv[2]) : 50)
                          : (argc > 1 ? std::stoll(argv[1]) : 1000000);
  o.reject_every = 10;
  vurna::QtPrinterDevice printer;
  vurna::bench::NoDialogs dialogs;
  vurna::WindowList windows(printer, dialogs);
  vurna::ConversationIntake intake(windows);
  if (!intake.open()) return 1;
  QApplication::processEvents();
  if (long_lines) {
    intake.execute("PRINT(One page of text)");
    const std::string rejected = "FOO(" + std::string(1000000 - 5, 'x') + ")";
    for (long long i = 0; i < o.commands; ++i) intake.execute(rejected);
  } else {
    vurna::bench::for_each_command(o, [&](std::string_view c) { intake.execute(c); });
  }
  const vurna::F_PRINT* window = windows.window_by_number(1);
  const int errors = window != nullptr ? window->report().error_count() : 0;

  FirstPaints paints;
  app.installEventFilter(&paints);
  QElapsedTimer timer;
  timer.start();
  intake.close();
  double page_ms = -1, list_ms = -1;
  while ((page_ms < 0 || list_ms < 0) && timer.elapsed() < 30000) {
    QApplication::processEvents();
    const double now = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (paints.sheet && page_ms < 0) page_ms = now;
    if (paints.list && list_ms < 0) list_ms = now;
  }
  std::printf("commands %lld, rejected %d\n", static_cast<long long>(o.commands), errors);
  std::printf("close: page 1 %.1f ms, error list %.1f ms\n", page_ms, list_ms);
  return page_ms >= 0 && list_ms >= 0 ? 0 : 1;
}
