// vurna: the print-preview and print-spooling server.
//
//   vurna                 server mode: a minimised main window and the
//                         conversation service VURNA
//   vurna REPORT[/D]      shows one report file modally (and deletes it
//                         afterwards with /D), then ends
//   vurna --help          the whole usage, with the exit statuses
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_check.h"
#include "app/f_vurna.h"
#include "app/file_limit.h"
#include "app/guarded_application.h"
#include "output/qt/qt_printer_device.h"
#include "preview/glyphs.h"
#include "preview/user_dialogs.h"
#include "report/arena.h"

namespace {

// What needs no window system is answered before one is sought.
int answer_without_display(const vurna::CommandLine& line) {
  using Action = vurna::CommandLine::Action;
  if (line.action == Action::Help) {
    std::fputs(vurna::help_text().c_str(), stdout);
  } else if (line.action == Action::Version) {
    std::fwrite(vurna::kVersionText.data(), 1, vurna::kVersionText.size(), stdout);
  } else {
    std::fprintf(stderr, "vurna: %s (see vurna --help)\n", line.usage_error.c_str());
    return vurna::kExitUsage;
  }
  return std::fflush(stdout) == 0 ? vurna::kExitOk : vurna::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vurna::CommandLine line = vurna::read_command_line(args);
  using Action = vurna::CommandLine::Action;
  if (line.action == Action::Help || line.action == Action::Version || line.action == Action::Usage)
    return answer_without_display(line);
  const vurna::DisplayCheck display = vurna::check_display();
  if (!display.reachable) {
    std::fprintf(stderr, "%s\n", display.problem.c_str());
    return vurna::kExitNoDisplay;
  }
  vurna::raise_file_limit();
  // None of the command line goes to Qt.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  vurna::GuardedApplication app(qt_argc, qt_argv);
  QApplication::setApplicationName("VURNA");
  QApplication::setDesktopFileName("vurna");
  QApplication::setWindowIcon(vurna::program_icon());

  // Conversations and report files of millions of lines find their
  // memory faulted in ahead by a helper thread.
  vurna::Arena::make_chunks_ready_ahead(2);

  vurna::QtPrinterDevice printer;
  vurna::QtUserDialogs dialogs(printer);
  vurna::F_VURNA main_window(printer, dialogs);
  if (main_window.start(line) == vurna::F_VURNA::Outcome::Ended) return main_window.exit_status();
  return QApplication::exec();
}
