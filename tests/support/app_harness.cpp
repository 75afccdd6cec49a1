/*
 * Helpers shared by the application tests. They pump the Qt event loop until a condition holds or
 * time runs out, run a child program with input and collect its exit code and output, and provide
 * a raw local-socket client that reads newline-ended answers. They also test a print preview for
 * dark pixels, start the main window in server mode as a fixture, and write a small PNG. Every
 * wait goes through wait_until, so posted events and deferred deletions keep being handled while a
 * test waits.
 */
#include "tests/support/app_harness.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <filesystem>
#include <fstream>

#include "output/qt/qt_printer_device.h"
#include "preview/f_print.h"

namespace vurna::test {

// The predicate is checked before each pass, so a condition that already holds returns at once.
// Each pass processes events for up to 10 ms and then delivers pending deferred deletions, so
// objects released with deleteLater are destroyed while waiting.
bool wait_until(const std::function<bool()>& pred, int timeout_ms) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    if (t.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

void serve_events(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString send_program() { return QStringLiteral(VURNA_SEND_PROGRAM); }
QString vurna_program() { return QStringLiteral(VURNA_PROGRAM); }
QString example(const QString& name) { return QStringLiteral(VURNA_EXAMPLES_DIR "/") + name; }

// One printer device is created on first use and shared by every test in the process.
QtPrinterDevice& test_printer() {
  static QtPrinterDevice printer;
  return printer;
}

ProcessResult run_process(const QString& program, const QStringList& args,
                          const QByteArray& input, int timeout_ms,
                          const std::function<void(QProcess&)>& setup) {
  QProcess p;
  if (setup) setup(p);
  p.start(program, args);
  ProcessResult r;
  // If the program does not start within 10 seconds, the default ProcessResult is returned.
  if (!p.waitForStarted(10000)) return r;
  if (!input.isEmpty()) p.write(input);
  // Closing the write channel signals end of input, so a child that reads stdin to the end can
  // finish.
  p.closeWriteChannel();
  r.finished = wait_until([&] { return p.state() == QProcess::NotRunning; }, timeout_ms);
  if (!r.finished) {
    p.kill();
    p.waitForFinished(5000);
  }
  // A crash or a kill after the timeout is reported as exit code -1 instead of whatever exitCode
  // holds.
  r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

RawClient::RawClient(const std::string& socket_path) {
  socket_.connectToServer(QString::fromStdString(socket_path));
  // Waits, with wait_until's default timeout, until the attempt has either connected or failed.
  wait_until([&] { return socket_.state() != QLocalSocket::ConnectingState; });
}

void RawClient::send(const QByteArray& bytes) {
  socket_.write(bytes);
  socket_.flush();
}

// Bytes build up in buffer_ across calls, so a second line that arrived with the first is returned
// by the next call. The wait ends at a newline or when the server disconnects, and a final readAll
// picks up late bytes. A trailing CR is dropped, and without a whole line nullopt is returned
// while the partial bytes stay buffered.
std::optional<QString> RawClient::answer(int timeout_ms) {
  const bool got = wait_until(
      [&] {
        buffer_ += socket_.readAll();
        return buffer_.contains('\n') || socket_.state() == QLocalSocket::UnconnectedState;
      },
      timeout_ms);
  buffer_ += socket_.readAll();
  const qsizetype lf = buffer_.indexOf('\n');
  if (!got || lf < 0) return std::nullopt;
  QByteArray line = buffer_.left(lf);
  buffer_.remove(0, lf + 1);
  if (line.endsWith('\r')) line.chop(1);
  return QString::fromUtf8(line);
}

bool RawClient::ended_by_server(int timeout_ms) {
  return wait_until([&] { return socket_.state() == QLocalSocket::UnconnectedState; },
                    timeout_ms);
}

// Any pixel whose gray value is below 200 counts as ink, so a blank light sheet gives false.
bool sheet_has_ink(const F_PRINT& window) {
  const QImage& img = window.view().surface().image();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 200) return true;
  return false;
}

void ServerFixture::SetUp() {
  main_ = std::make_unique<F_VURNA>(test_printer(), dialogs_);
  // With an empty argument, the main window must choose server mode, and its server must be
  // serving. The server's message explains a failure.
  ASSERT_EQ(main_->start(""), F_VURNA::Outcome::ServerMode);
  ASSERT_TRUE(main_->server().serving()) << main_->server().message();
}

void ServerFixture::TearDown() {
  // The window is destroyed first, and its deferred deletions are then delivered, so nothing it
  // released lingers into the next test.
  main_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A small picture at path (bytes: any name the file system takes).
void write_picture(const std::string& path) {
  QImage logo(8, 8, QImage::Format_RGB32);
  logo.fill(Qt::black);
  QByteArray png;
  QBuffer buffer(&png);
  // The 8 by 8 black image is encoded as PNG in memory and then written as raw bytes. A failed
  // ASSERT here returns only from this helper, not from the calling test.
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && logo.save(&buffer, "PNG"));
  std::ofstream(path, std::ios::binary).write(png.constData(), png.size());
  ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

}  // namespace vurna::test
