// What the application tests share: waiting while the event loop serves,
// running the real programs, a hand-written wire client, and a fixture
// with VURNA in server mode on a private runtime folder.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLocalSocket>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/f_vurna.h"
#include "output/qt/qt_printer_device.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_runtime_dir.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vurna::test {

// Serves events until pred holds; false when the time ran out.
bool wait_until(const std::function<bool()>& pred, int timeout_ms = 20000);
// Serves events for a while.
void serve_events(int ms);

QString send_program();
QString vurna_program();
QString example(const QString& name);

// The application's one printer.
QtPrinterDevice& test_printer();

struct ProcessResult {
  bool finished = false;
  int exit_code = -1;
  QString out, err;
};

// Runs a program to its end while this process keeps serving events;
// setup may give the process its environment or working folder first.
ProcessResult run_process(const QString& program, const QStringList& args,
                          const QByteArray& input = {}, int timeout_ms = 60000,
                          const std::function<void(QProcess&)>& setup = {});
inline ProcessResult run_send(const QStringList& args, const QByteArray& input = {}) {
  return run_process(send_program(), args, input);
}

// A client that speaks the wire format by hand, as one in any language
// would.
class RawClient {
 public:
  explicit RawClient(const std::string& socket_path);
  bool connected() const { return socket_.state() == QLocalSocket::ConnectedState; }
  void send(const QByteArray& bytes);
  // The next answer line without its line end; nothing on timeout or when
  // the server ended the connection without one.
  std::optional<QString> answer(int timeout_ms = 20000);
  // Waits until the server has ended the connection.
  bool ended_by_server(int timeout_ms = 20000);
  // Goes away without CLOSE.
  void drop() { socket_.abort(); }

 private:
  QLocalSocket socket_;
  QByteArray buffer_;
};

// Writes a small picture at path (bytes: any name the file system takes).
void write_picture(const std::string& path);

// Whether anything but white has been drawn on a window's sheet.
bool sheet_has_ink(const F_PRINT& window);

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  WindowList& windows() { return main_->window_list(); }
  F_PRINT* window(int n) { return windows().window_by_number(n); }
  std::string socket() const { return rt_.socket(); }
  // Waits until no conversation is open any more.
  bool idle() { return wait_until([&] { return !main_->intake().conversation_open(); }); }

  TempRuntimeDir rt_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<F_VURNA> main_;
};

}  // namespace vurna::test
