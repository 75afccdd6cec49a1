// vurna: the print-preview and print-spooling server.
//
//   vurna                 server mode: a minimised main window and the
//                         conversation service VURNA
//   vurna REPORT[/D]      shows one report file modally (and deletes it
//                         afterwards with /D), then ends
#include <QApplication>
#include <cstdio>

#include "app/command_line.h"
#include "app/display_check.h"
#include "app/f_vurna.h"
#include "output/qt/qt_printer_device.h"
#include "preview/glyphs.h"
#include "preview/user_dialogs.h"

int main(int argc, char** argv) {
  if (!vurna::display_configured()) {
    std::fprintf(stderr, "%s\n", vurna::kNoDisplayMessage);
    return 2;
  }
  // The whole command line is the argument text; none of it goes to Qt.
  const std::string text = vurna::argument_text(argc, argv);
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  QApplication::setApplicationName("VURNA");
  QApplication::setDesktopFileName("vurna");
  QApplication::setWindowIcon(vurna::program_icon());

  vurna::QtPrinterDevice printer;
  vurna::QtUserDialogs dialogs;
  vurna::F_VURNA main_window(printer, dialogs);
  if (main_window.start(text) == vurna::F_VURNA::Outcome::Ended) return 0;
  return QApplication::exec();
}
