// vurna in server mode whose user closes the main window (through the
// window system) as soon as the first conversation has filled its window:
// the conversation service ends, the preview window stays, and the
// program lives on until it closes. Run by the service tests, under
// systemd-socket-activate where the socket is the service manager's.
#include <QApplication>
#include <QTimer>

#include "app/f_vurna.h"
#include "output/qt/qt_printer_device.h"
#include "preview/user_dialogs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vurna::QtPrinterDevice printer;
  vurna::QtUserDialogs dialogs(printer);
  vurna::F_VURNA main_window(printer, dialogs);
  if (main_window.start(vurna::CommandLine{}) == vurna::F_VURNA::Outcome::Ended)
    return main_window.exit_status();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (main_window.window_list().window_count() > 0 && !main_window.intake().conversation_open()) {
      watch.stop();
      main_window.close();
    }
  });
  watch.start(50);
  return QApplication::exec();
}
