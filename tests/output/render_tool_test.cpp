// vurna-render's PDF and PNG outputs, run as a user runs the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "pdf_tools.h"
#include "report/page_setup.h"
#include "report/report_file.h"

using namespace vurna;
using namespace vurna::test;

namespace {

const QString kRender = QStringLiteral(VURNA_RENDER);
const QString kData = QStringLiteral(VURNA_TEST_DATA);

ProcessResult render(const QStringList& args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");  // the program chooses the offscreen platform itself
  return run_program(kRender, args, env);
}

int32_t page_count_of(const QString& file) {
  Report report;
  StandInPrinter printer;
  EXPECT_FALSE(read_report_file(file.toStdString(), report, printer));
  return report.page_count();
}

}  // namespace

TEST(RenderTool, PdfHoldsTheTextsOnTheReportsPages) {
  QTemporaryDir dir;
  struct Case {
    QString report;
    std::vector<std::string> texts;
    bool landscape;
  } cases[] = {
      {kData + "/three_pages.VRN", {"Hello", "Total", "Second page", "Third page"}, false},
      {kData + "/landscape.VRN", {"Wide one", "Wide two", "Schöne Grüße"}, true},
  };
  for (const Case& c : cases) {
    const QString out = dir.filePath("out.pdf");
    const ProcessResult r = render({c.report, "-o", out});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::vector<PdfPage> pages = pdf_pages(out);
    EXPECT_EQ(static_cast<int32_t>(pages.size()), page_count_of(c.report));
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages[0].width > pages[0].height, c.landscape);
    const std::string text = pdf_text(out);
    for (const std::string& t : c.texts)
      EXPECT_NE(text.find(t), std::string::npos) << t << " missing from " << text;
  }
}

TEST(RenderTool, RejectedLinesGoToStandardErrorAsCheckListsThem) {
  QTemporaryDir dir;
  const QString report = kData + "/landscape.VRN";
  const ProcessResult check = render({"--check", report});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(check.out,
            "(8)   SKIP(oops)\tParameter type mismatch\n(9)   PRNT(x)\tUnrecognized Command\n");
  const ProcessResult pdf = render({report, "-o", dir.filePath("x.pdf")});
  EXPECT_EQ(pdf.exit_code, 0);
  EXPECT_EQ(pdf.err, check.out);
}

TEST(RenderTool, PngSheetsOfOnePageOrEvery) {
  QTemporaryDir dir;
  const QString report = kData + "/three_pages.VRN";
  ASSERT_EQ(render({report, "-o", dir.filePath("one.png")}).exit_code, 0);
  const QImage full(dir.filePath("one.png"));
  EXPECT_EQ(full.size(), QSize(794, 1123));  // A4 at 96 pixels per inch
  ASSERT_EQ(render({report, "-o", dir.filePath("half.png"), "--page", "2", "--zoom", "2"}).exit_code, 0);
  EXPECT_EQ(QImage(dir.filePath("half.png")).size(), QSize(397, 561));
  ASSERT_EQ(render({report, "-o", dir.filePath("page-%d.png"), "--zoom", "3.5"}).exit_code, 0);
  for (int p = 1; p <= 3; ++p)
    EXPECT_TRUE(QImage(dir.filePath(QString("page-%1.png").arg(p))).width() == 227) << p;
  EXPECT_FALSE(QFile::exists(dir.filePath("page-4.png")));
}

TEST(RenderTool, FailuresHaveTheirOwnExitStatus) {
  QTemporaryDir dir;
  const QString report = kData + "/three_pages.VRN";
  const struct {
    QStringList args;
    int exit_code;
  } cases[] = {
      {{report, "-o", dir.filePath("x.txt")}, 64},
      {{report, "-o", dir.filePath("x.pdf"), "--page", "2"}, 64},
      {{report, "-o", dir.filePath("x.png"), "--page", "4"}, 64},
      {{report, "-o", dir.filePath("x.png"), "--zoom", "0"}, 64},
      {{report, "--print", "-o", dir.filePath("x.pdf")}, 64},
      {{dir.filePath("missing.VRN"), "-o", dir.filePath("x.pdf")}, 2},
      {{report, "-o", "/nonexistent-folder/x.pdf"}, 3},
      {{report, "--print", "--printer", "no-such-queue"}, 3},
  };
  for (const auto& c : cases) {
    const ProcessResult r = render(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args.join(' ').toStdString() << "\n" << r.err;
    EXPECT_FALSE(r.err.empty());
  }
}
