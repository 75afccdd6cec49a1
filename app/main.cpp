// vurna: the print-preview and print-spooling server.
//
//   vurna                 server mode: a minimised main window and the
//                         conversation service VURNA
//   vurna REPORT[/D]      shows one report file modally (and deletes it
//                         afterwards with /D), then ends
//   vurna --help          the whole usage, with the exit statuses
#include <QApplication>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_check.h"
#include "app/f_vurna.h"
#include "app/file_limit.h"
#include "app/guarded_application.h"
#include "app/stop_signals.h"
#include "output/qt/qt_printer_device.h"
#include "preview/glyphs.h"
#include "preview/user_dialogs.h"
#include "report/arena.h"
#include "wire/service_socket.h"
#include "wire/wire_format.h"

namespace {

// What needs no window system is answered before one is sought. Usage
// errors, --version and a failed write are said as vurna-send and
// vurna-render say them.
int answer_without_display(const vurna::CommandLine& line) {
  using Action = vurna::CommandLine::Action;
  if (line.action == Action::Usage) {
    std::fprintf(stderr, "vurna: %s\nTry 'vurna --help'.\n", line.usage_error.c_str());
    return vurna::kExitUsage;
  }
  const std::string text =
      line.action == Action::Help ? vurna::help_text() : std::string(vurna::kVersionText);
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return vurna::kExitOk;
  std::fprintf(stderr, "vurna: write error: %s\n", std::strerror(errno));
  return vurna::kExitUsage;
}

// Without a display nothing can be served. A VURNA that the service
// manager started for a caller tells the callers why instead of leaving
// them waiting (and of being started again for each of them at once).
int no_display(const std::string& problem) {
  std::fprintf(stderr, "%s\n", problem.c_str());
  const int socket = vurna::service::activation_socket();
  if (socket >= 0) {
    std::string why = problem;
    if (why.starts_with("vurna: ")) why.erase(0, 7);
    vurna::service::answer_callers(
        socket, vurna::wire::answer_error(std::string(vurna::wire::kErrorNoDisplay) + ": " + why),
        vurna::kAnswerQuietMs, vurna::kAnswerLimitMs);
  }
  return vurna::kExitNoDisplay;
}

// The toolkit ends the program with a fatal message when no platform it
// was given starts: a plugin that the display check could not foresee
// missing (a qt.conf beside the program, a platform name without its
// plugin) or one that fails to start. While the application object is
// made, such a message ends vurna as no display does: one line, the
// callers told, status 2, instead of an abort.
QtMessageHandler toolkit_messages = nullptr;

void platform_start_messages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    if (toolkit_messages != nullptr) toolkit_messages(type, context, text);
    return;
  }
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const QString first = text.section('\n', 0, 0).trimmed();
  std::_Exit(no_display("vurna: the toolkit could not start the window system's platform" +
                        (platform.isEmpty() ? std::string() : " QT_QPA_PLATFORM=" + platform.toStdString()) +
                        " (" + first.toStdString() + "); for headless use run vurna-render"));
}

// The run with a window system; signal names the signal that ended it (0
// when none did).
int run(const vurna::CommandLine& line, char* program, int& signal) {
  vurna::raise_file_limit();
  // None of the command line goes to Qt.
  int qt_argc = 1;
  char* qt_argv[] = {program, nullptr};
  toolkit_messages = qInstallMessageHandler(platform_start_messages);
  vurna::GuardedApplication app(qt_argc, qt_argv);
  qInstallMessageHandler(toolkit_messages);
  QApplication::setApplicationName("VURNA");
  QApplication::setDesktopFileName("vurna");
  QApplication::setWindowIcon(vurna::program_icon());

  // Conversations and report files of millions of lines find their
  // memory faulted in ahead by a helper thread.
  vurna::Arena::make_chunks_ready_ahead(2);

  // The printer's page size is asked while the service starts: until the
  // print server answers, and if it never does, windows get the locale's
  // paper.
  vurna::QtPrinterDevice printer;
  printer.use_default_printer_later();
  vurna::QtUserDialogs dialogs(printer);
  vurna::F_VURNA main_window(printer, dialogs);
  vurna::StopSignals stop_signals([&](int) { main_window.end_run(); });
  int status = main_window.exit_status();
  if (main_window.start(line) == vurna::F_VURNA::Outcome::Ended) status = main_window.exit_status();
  else status = QApplication::exec();
  signal = stop_signals.received();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vurna::CommandLine line = vurna::read_command_line(args);
  using Action = vurna::CommandLine::Action;
  if (line.action == Action::Help || line.action == Action::Version || line.action == Action::Usage)
    return answer_without_display(line);
  const vurna::DisplayCheck display = vurna::check_display();
  if (!display.reachable) return no_display(display.problem);
  char name[] = "vurna";
  int signal = 0;
  const int status = run(line, argc > 0 ? argv[0] : name, signal);
  // Everything is cleaned up (windows, socket, lock): the program ends by
  // the signal that asked it to, as its caller expects.
  if (signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return status;
}
