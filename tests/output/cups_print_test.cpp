// One print through a real spooler: a private cupsd (started by the test
// fixture, see private_cups.sh) with a cups-pdf queue. The report goes
// through RPT_printall on the Qt printer, as the Print command sends it, and
// the PDF that the queue writes is checked as a person would check paper.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include "output/qt/qt_printer_device.h"
#include "output/report_printer.h"
#include "pdf_tools.h"
#include "recording_devices.h"
#include "report_builder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

constexpr double kA4WidthPt = 595.276, kA4HeightPt = 841.89;

class CupsPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qEnvironmentVariable("VURNA_CUPS_DIR");
    if (dir_.isEmpty()) GTEST_SKIP() << "VURNA_CUPS_DIR is not set: run this test through ctest";
    QFile reason(dir_ + "/unavailable");
    if (reason.open(QIODevice::ReadOnly))
      GTEST_SKIP() << "no private spooler: " << reason.readAll().toStdString();
  }

  QStringList spooled() const {
    return QDir(dir_ + "/pdf").entryList({"*.pdf"}, QDir::Files, QDir::Name);
  }

  // The PDF that the queue wrote for the job just sent: waits until the
  // spooler has no job left and a new file is there (a minute at most).
  QString wait_for_new_pdf(const QStringList& before) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
      const bool idle = run_program("lpstat", {"-o"}).out.empty();
      for (const QString& f : spooled())
        if (idle && !before.contains(f)) return dir_ + "/pdf/" + f;
      QThread::msleep(200);
    }
    return {};
  }

  QString dir_;
};

// The extent of the ink on page 1, as a fraction of the page's width and
// height.
QSizeF ink_extent(const QString& pdf) {
  const ProcessResult r = run_program("pdftoppm", {"-r", "20", "-gray", "-f", "1", "-l", "1", pdf});
  const QImage page = QImage::fromData(QByteArray::fromStdString(r.out), "PGM");
  if (page.isNull()) return {};
  QRect ink;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
  return QSizeF(double(ink.width()) / page.width(), double(ink.height()) / page.height());
}

}  // namespace

TEST_F(CupsPrint, ReportsComeOutOfTheQueueWithTheirPagesAndOrientation) {
  QtPrinterDevice printer;
  ASSERT_TRUE(printer.printer_available());
  EXPECT_EQ(printer.qprinter().printerName(), "vurna-test-pdf");
  EXPECT_EQ(printer.page_width_twips(), 11906);  // the queue's A4 paper

  struct Case {
    const char* name;
    std::initializer_list<std::string_view> commands;
    int picked_in_dialog;
    size_t pages;
    bool landscape;
  } cases[] = {
      // Page 1 of each holds a rule across the page and nothing else.
      {"portrait report, landscape picked in the dialog",
       {"SETPAGE(80,60,VERTICAL)", "SETLINEWIDTH(20)", "GOTOXY(1,30)", "LINE(80,30)", "PAGE",
        "GOTOXY(10,10)", "PRINT(two)", "PAGE", "GOTOXY(10,10)", "PRINT(three)"},
       kLandscape, 3, false},
      {"landscape report",
       {"SETPAGE(80,60,HORIZONTAL)", "SETLINEWIDTH(20)", "GOTOXY(1,30)", "LINE(80,30)", "PAGE",
        "GOTOXY(10,10)", "PRINT(two)"},
       kPortrait, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList before = spooled();
    ScriptedDialog dialog({DialogOutcome::Accepted, {}}, c.picked_in_dialog);
    ASSERT_EQ(RPT_printall(build_report(c.commands), printer, dialog).kind,
              DialogOutcome::Accepted);
    const QString pdf = wait_for_new_pdf(before);
    ASSERT_FALSE(pdf.isEmpty()) << "the queue wrote no PDF; see " << dir_.toStdString() << "/log";
    const std::vector<PdfPage> pages = pdf_pages(pdf);
    ASSERT_EQ(pages.size(), c.pages);
    // The paper is A4 portrait; a landscape report is turned on it.
    EXPECT_NEAR(pages[0].width, kA4WidthPt, 1.5);
    EXPECT_NEAR(pages[0].height, kA4HeightPt, 1.5);
    const QSizeF ink = ink_extent(pdf);
    if (c.landscape) {
      EXPECT_GT(ink.height(), 0.9) << "the rule should run along the paper's long side";
      EXPECT_LT(ink.width(), 0.1);
    } else {
      EXPECT_GT(ink.width(), 0.9) << "the rule should run across the paper";
      EXPECT_LT(ink.height(), 0.1);
    }
  }
}

TEST_F(CupsPrint, RenderToolPrintsOnANamedQueue) {
  const QStringList before = spooled();
  const ProcessResult r = run_program(
      QStringLiteral(VURNA_RENDER),
      {QStringLiteral(VURNA_TEST_DATA) + "/three_pages.VRN", "--print", "--printer", "vurna-test-pdf"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const QString pdf = wait_for_new_pdf(before);
  ASSERT_FALSE(pdf.isEmpty()) << "the queue wrote no PDF; see " << dir_.toStdString() << "/log";
  EXPECT_EQ(pdf_pages(pdf).size(), 3u);
}
