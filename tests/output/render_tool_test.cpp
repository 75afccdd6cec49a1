// vurna-render's PDF and PNG outputs, run as a user runs the program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QImage>
#include <QTemporaryDir>

#include "pdf_tools.h"
#include "report/page_setup.h"
#include "report/report_file.h"

using namespace vurna;
using namespace vurna::test;
using namespace std::string_literals;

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

TEST(RenderTool, RejectedLinesAreWrittenWholeWithTheirNulCharacters) {
  QTemporaryDir dir;
  const QString report = dir.filePath(QStringLiteral("nul.VRN"));
  QFile f(report);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::fromStdString("SETPAGE(80,60,VERTICAL)\r\nFOO\0BAR\r\nPICTURE(a\0b.png)\r\n"s));
  f.close();
  const ProcessResult check = render({"--check", report});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(check.out, "(2)   FOO\0BAR\tUnrecognized Command\n(3)   PICTURE(a\0b.png)\t"s +
                           "Can not find file '" + dir.path().toStdString() + "/a\0b.png'\n"s);
}

TEST(RenderTool, RefusesWhatIsNoRegularFile) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("pipe.VRN"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& file : {fifo, QStringLiteral("/dev/zero")}) {
    SCOPED_TRACE(file.toStdString());
    const ProcessResult check = render({"--check", file});
    EXPECT_EQ(check.exit_code, 2);
    EXPECT_EQ(check.err, "vurna-render: cannot read " + file.toStdString() +
                             ": not a regular file\n");
    const ProcessResult png = render({file, "-o", dir.filePath(QStringLiteral("x.png"))});
    EXPECT_EQ(png.exit_code, 2);
  }
}

TEST(RenderTool, RelativePicturesAreFoundBesideTheReport) {
  QTemporaryDir dir;
  QImage logo(30, 30, QImage::Format_RGB32);
  logo.fill(Qt::black);
  ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("logo.png"))));
  const QString report = dir.filePath(QStringLiteral("pic.VRN"));
  QFile f(report);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("SETPAGE(80,60,VERTICAL)\r\nGOTOXY(1,1)\r\nPICTURE(logo.png)\r\n");
  f.close();
  // Run from another folder: the picture is beside the report, not here.
  QProcess p;
  p.setWorkingDirectory(QDir::rootPath());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  p.setProcessEnvironment(env);
  const QString png = dir.filePath(QStringLiteral("page.png"));
  p.start(kRender, {report, "-o", png});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QImage page(png);
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.pixel(5, 5) & 0xffffff, 0u) << "the picture is drawn at the page's corner";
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
