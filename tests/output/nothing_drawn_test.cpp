// A report, or the pages chosen of it, on which nothing is drawn still has
// pages: vurna-render writes them as blank pages over an earlier file, and
// sends them to a queue with the spooler's real request id.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "tests/output/pdf_tools.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna::test;

namespace {

const QString kRender = QStringLiteral(VURNA_RENDER);

struct Case {
  const char* name;
  const char* report;
  QStringList options;
  size_t pages;
};

// Each case gives the report's text, extra options and the pages the PDF must have: two copies of
// a one-page report give 2, and "--pages 1" keeps only the blank first page of two.
const Case kCases[] = {
    {"a report without items", "SETPAGE(80,60,VERTICAL)\r\n", {}, 1},
    {"a report that only moves", "SETPAGE(80,60,VERTICAL)\r\nGOTOXY(10,10)\r\nSETFONTBOLD(ON)\r\n",
     {}, 1},
    {"an empty first page chosen", "SETPAGE(80,60,VERTICAL)\r\nGOTOXY(1,1)\r\nPAGE\r\nPRINT(b)\r\n",
     {"--pages", "1"}, 1},
    {"two copies of an empty page", "SETPAGE(80,60,VERTICAL)\r\n", {"--copies", "2"}, 2},
};

// Truncates, so a shorter report leaves no tail of the previous case; the path is returned even if
// opening fails, which the expectation records.
QString write(const TempFolder& dir, const QString& name, const QByteArray& bytes) {
  const QString path = qt_path(dir, name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  return path;
}

}  // namespace

TEST(NothingDrawn, APdfOfBlankPagesReplacesTheOldFile) {
  TempFolder dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const QString report = write(dir, "empty.VRN", c.report);
    // Rewritten before each case, so the page count can only pass if vurna-render replaced this
    // file.
    const QString pdf = write(dir, "out.pdf", "the old file");
    const ProcessResult r = run_program(kRender, QStringList{report, "-o", pdf} + c.options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(pdf_pages(pdf).size(), c.pages);
  }
}

TEST(NothingDrawn, BlankPagesGoToTheQueueWithARealRequestId) {
  // Skipped when the variable is unset, or when the spooler directory holds an "unavailable" file,
  // whose text is given as the reason.
  const QString cups = qEnvironmentVariable("VURNA_CUPS_DIR");
  if (cups.isEmpty()) GTEST_SKIP() << "VURNA_CUPS_DIR is not set: run this test through ctest";
  QFile reason(cups + "/unavailable");
  if (reason.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "no private spooler: " << reason.readAll().toStdString();
  TempFolder dir;
  // The whole output must be exactly this one line: the queue's name, a numeric id and one file,
  // for the two-copies case as well.
  const QRegularExpression said("^request id is vurna-test-pdf-\\d+ \\(1 file\\(s\\)\\)\n$");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const QString report = write(dir, "empty.VRN", c.report);
    const ProcessResult r = run_program(
        kRender, QStringList{report, "--print", "--printer", "vurna-test-pdf"} + c.options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Only the request line is checked here; the page counts are checked by the PDF test.
    EXPECT_TRUE(said.match(QString::fromStdString(r.out)).hasMatch()) << r.out;
  }
}
