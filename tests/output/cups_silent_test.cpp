// A print server that takes the connection and never answers (a stuck CUPS,
// an unreachable network queue) holds nobody up: a PDF file asks no print
// server at all, printing is refused within a few seconds with the reason,
// and VURNA in server mode serves its clients while it still asks the
// server for the printer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "tests/output/cups_fixture.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna::test;

namespace {

const QString kSilentReport = QStringLiteral(VURNA_TEST_DATA) + "/three_pages.VRN";

// Well above the print server's limit, far below a stuck libcups's minutes.
constexpr int kBoundMs = 30000;

}  // namespace

TEST(SilentPrintServer, APdfFileAsksNoPrintServer) {
  TempFolder dir("vurna-silent");
  SilentPrintServer server(qt_path(dir, "cups.sock"));
  ASSERT_TRUE(server.ok());
  const QString pdf = qt_path(dir, "out.pdf");
  const ProcessResult r =
      run_program(QStringLiteral(VURNA_RENDER), {kSilentReport, "-o", pdf}, server.environment(), kBoundMs);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(pdf_pages(pdf).size(), 3u);
  EXPECT_EQ(server.connections(), 0) << "the print server was asked for a PDF file";
}

TEST(SilentPrintServer, PrintingSaysThatThePrintServerDoesNotAnswer) {
  TempFolder dir("vurna-silent");
  SilentPrintServer server(qt_path(dir, "cups.sock"));
  ASSERT_TRUE(server.ok());
  const QStringList cases[] = {{kSilentReport, "--print"}, {kSilentReport, "--print", "--printer", "vurna-test-pdf"}};
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const ProcessResult r = run_program(QStringLiteral(VURNA_RENDER), args, server.environment(), kBoundMs);
    EXPECT_EQ(r.exit_code, 3) << "did not end within the bound, or: " << r.err;
    EXPECT_NE(r.err.find("the print server (CUPS at " + server.socket().toStdString() + ") does not answer"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_GT(server.connections(), 0);
}

TEST(SilentPrintServer, VurnaServesItsClientsWhileItAsksForThePrinter) {
  TempFolder dir("vurna-silent");
  TempFolder runtime("vurna-rt");
  SilentPrintServer server(qt_path(dir, "cups.sock"));
  ASSERT_TRUE(server.ok());
  QProcessEnvironment env = server.environment();
  env.insert("XDG_RUNTIME_DIR", qt_path(runtime));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess vurna;
  vurna.setProcessEnvironment(env);
  vurna.start(QStringLiteral(VURNA_PROGRAM), {});
  ASSERT_TRUE(vurna.waitForStarted());
  const QString socket = qt_path(runtime, "VURNA");
  QElapsedTimer clock;
  clock.start();
  while (!QFile::exists(socket) && clock.elapsed() < kBoundMs) QThread::msleep(50);
  const bool serving = QFile::exists(socket);
  const ProcessResult sent = run_program(QStringLiteral(VURNA_SEND),
                                         {"--timeout", "10", "-c", "PRINT(hello)"}, env, kBoundMs);
  const int asking = server.connections();
  vurna.terminate();
  if (!vurna.waitForFinished(kBoundMs)) vurna.kill();
  vurna.waitForFinished();
  ASSERT_TRUE(serving) << "VURNA opened no socket while the print server was silent: "
                       << vurna.readAllStandardError().toStdString();
  EXPECT_EQ(sent.exit_code, 0) << sent.err;
  EXPECT_GT(asking, 0) << "VURNA did not ask the print server for the printer";
}
