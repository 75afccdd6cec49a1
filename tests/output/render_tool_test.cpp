// vurna-render's PDF and PNG outputs, run as a user runs the program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QImage>

#include "tests/output/pdf_tools.h"
#include "report/page_setup.h"
#include "report/report_file.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;
using namespace std::string_literals;

namespace {

const QString kRender = QStringLiteral(VURNA_RENDER);
const QString kData = QStringLiteral(VURNA_TEST_DATA);

// Starts from the caller's environment but drops every variable that could point Qt at a display,
// so each test renders with no display at all.
ProcessResult run_render(const QStringList& args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");  // the program chooses the offscreen platform itself
  return run_program(kRender, args, env);
}

// Counts the report's pages through the report library instead of the program, so a PDF's page
// count can be checked against a separate reading; the test expects read_report_file to return
// false for these sample files, the one with rejected lines included.
int32_t page_count_of(const QString& file) {
  Report report;
  StandInPrinter printer;
  EXPECT_FALSE(read_report_file(file.toStdString(), report, printer));
  return report.page_count();
}

}  // namespace

// Each case writes to the same out.pdf, replacing the previous case's file, then checks three
// things: the page count, the orientation, and that each listed text can be found. The umlauts in
// "Schöne Grüße" check that non-ASCII text reaches the PDF as text.
TEST(RenderTool, PdfHoldsTheTextsOnTheReportsPages) {
  TempFolder dir;
  struct Case {
    QString report;
    std::vector<std::string> texts;
    bool landscape;
  } cases[] = {
      {kData + "/three_pages.VRN", {"Hello", "Total", "Second page", "Third page"}, false},
      {kData + "/landscape.VRN", {"Wide one", "Wide two", "Schöne Grüße"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report.toStdString());
    const QString out = qt_path(dir, "out.pdf");
    const ProcessResult r = run_render({c.report, "-o", out});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::vector<PdfPage> pages = pdf_pages(out);
    EXPECT_EQ(static_cast<int32_t>(pages.size()), page_count_of(c.report));
    // ASSERT rather than EXPECT, because pages[0] below would be out of range on an empty list; a
    // failure here also ends the whole test and skips any later case.
    ASSERT_FALSE(pages.empty());
    // Orientation is judged from the first page only: landscape means its width is greater than
    // its height.
    EXPECT_EQ(pages[0].width > pages[0].height, c.landscape);
    const std::string text = pdf_text(out);
    for (const std::string& t : c.texts)
      EXPECT_NE(text.find(t), std::string::npos) << t << " missing from " << text;
  }
}

// --check exits 1 when lines are rejected, while the PDF run still exits 0, so rejected lines are
// reported but do not stop rendering.
TEST(RenderTool, RejectedLinesGoToStandardErrorAsCheckListsThem) {
  TempFolder dir;
  const QString report = kData + "/landscape.VRN";
  const ProcessResult check = run_render({"--check", report});
  EXPECT_EQ(check.exit_code, 1);
  // Each line is the report's line number in parentheses, padded with blanks, then the command as
  // written and, after a tab, the reason.
  EXPECT_EQ(check.out,
            "(8)   SKIP(oops)\tParameter type mismatch\n(9)   PRNT(x)\tUnrecognized Command\n");
  const ProcessResult pdf = run_render({report, "-o", qt_path(dir, "x.pdf")});
  EXPECT_EQ(pdf.exit_code, 0);
  // The comparison is exact, so the PDF run may write nothing to standard error beyond the lines
  // --check lists.
  EXPECT_EQ(pdf.err, check.out);
}

TEST(RenderTool, RejectedLinesAreWrittenWholeWithTheirNulCharacters) {
  TempFolder dir;
  const QString report = qt_path(dir, QStringLiteral("nul.VRN"));
  QFile f(report);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The s suffix makes std::string literals; a plain literal would end at the first \0 and drop
  // the rest of the line.
  f.write(QByteArray::fromStdString("SETPAGE(80,60,VERTICAL)\r\nFOO\0BAR\r\nPICTURE(a\0b.png)\r\n"s));
  f.close();
  const ProcessResult check = run_render({"--check", report});
  EXPECT_EQ(check.exit_code, 1);
  // The picture name is resolved against the report's folder and keeps its NUL byte; each piece is
  // built with ""s so no part is cut at a \0.
  EXPECT_EQ(check.out, "(2)   FOO\0BAR\tUnrecognized Command\n(3)   PICTURE(a\0b.png)\t"s +
                           "Can not find file '" + dir.str() + "/a\0b.png'\n"s);
}

TEST(RenderTool, RefusesWhatIsNoRegularFile) {
  // A pipe given by name is read as standard input is (the shell's <(...));
  // a device or a folder is no report.
  TempFolder dir;
  // The folder carries the .VRN suffix, so the refusal must come from what the path is and not
  // from its name.
  const QString folder = qt_path(dir, QStringLiteral("folder.VRN"));
  ASSERT_TRUE(QDir().mkdir(folder));
  // Each reason is the end of the message that follows "cannot read <path>: ".
  const std::pair<QString, std::string> cases[] = {{folder, "Is a directory"},
                                                    {QStringLiteral("/dev/zero"), "not a regular file"}};
  for (const auto& [file, reason] : cases) {
    SCOPED_TRACE(file.toStdString());
    const ProcessResult check = run_render({"--check", file});
    // Both --check and a PNG run give status 2 for these inputs; only the --check message is
    // compared.
    EXPECT_EQ(check.exit_code, 2);
    EXPECT_EQ(check.err, "vurna-render: cannot read " + file.toStdString() + ": " + reason + "\n");
    const ProcessResult png = run_render({file, "-o", qt_path(dir, QStringLiteral("x.png"))});
    EXPECT_EQ(png.exit_code, 2);
  }
}

// A named pipe is refused at once, with no writer and with one that never
// writes alike: reading it would wait without end. The program runs as a
// child with a time limit, so that a wait fails the test instead of
// holding it.
TEST(RenderTool, RefusesANamedPipeAtOnce) {
  TempFolder dir;
  const QString fifo = qt_path(dir, QStringLiteral("fifo.VRN"));
  // Mode 0600 makes the pipe readable and writable by its owner only; ASSERT, so no pass runs
  // without the pipe.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  // Both --check and PDF output give this same message, which points the user to standard input
  // instead.
  const std::string said =
      "vurna-render: cannot read " + fifo.toStdString() +
      ": a named pipe, not a regular file (give its text on standard input: - < FILE)\n";
  // Declared outside the loop so the writer started in the second pass keeps running until the
  // kill after the loop.
  QProcess writer;  // holds the pipe open for writing and writes nothing
  for (const bool with_writer : {false, true}) {
    SCOPED_TRACE(with_writer ? "a writer that never writes" : "no writer");
    if (with_writer) {
      // The shell opens the pipe ("$0", the argument after the script) for reading and writing on
      // descriptor 3 and then sleeps for 30 seconds, longer than the 10-second limit given to each
      // run.
      writer.start(QStringLiteral("/bin/sh"), {"-c", "exec 3<>\"$0\"; sleep 30", fifo});
      ASSERT_TRUE(writer.waitForStarted());
    }
    // Calls run_program directly rather than run_render in order to pass the 10000 limit; the
    // display variables are left in the environment.
    const ProcessResult check =
        run_program(kRender, {"--check", fifo}, QProcessEnvironment::systemEnvironment(), 10000);
    EXPECT_EQ(check.exit_code, 2) << "still waiting after 10 s";
    EXPECT_EQ(check.err, said);
    const ProcessResult pdf = run_program(kRender, {fifo, "-o", qt_path(dir, QStringLiteral("x.pdf"))},
                                          QProcessEnvironment::systemEnvironment(), 10000);
    EXPECT_EQ(pdf.exit_code, 2) << "still waiting after 10 s";
    EXPECT_EQ(pdf.err, said);
    // A refused pipe must leave no output file behind; nothing else in this test writes x.pdf.
    EXPECT_FALSE(QFile::exists(qt_path(dir, QStringLiteral("x.pdf"))));
  }
  // Stops the sleeping shell so it does not outlive the test.
  writer.kill();
  writer.waitForFinished();
}

TEST(RenderTool, RelativePicturesAreFoundBesideTheReport) {
  TempFolder dir;
  // The black square covers pixel (5, 5) only if it is drawn at the page's corner, which is what
  // the check at the end reads.
  QImage logo(30, 30, QImage::Format_RGB32);
  logo.fill(Qt::black);
  ASSERT_TRUE(logo.save(qt_path(dir, QStringLiteral("logo.png"))));
  const QString report = qt_path(dir, QStringLiteral("pic.VRN"));
  QFile f(report);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("SETPAGE(80,60,VERTICAL)\r\nGOTOXY(1,1)\r\nPICTURE(logo.png)\r\n");
  f.close();
  // Run from another folder: the picture is beside the report, not here.
  QProcess p;
  // From the root folder, a lookup relative to the working directory would not find logo.png.
  p.setWorkingDirectory(QDir::rootPath());
  // Unlike run_render, this keeps QT_QPA_PLATFORM and removes only the display variables.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  p.setProcessEnvironment(env);
  const QString png = qt_path(dir, QStringLiteral("page.png"));
  p.start(kRender, {report, "-o", png});
  // ASSERT, so the exit code is never read from a process that is still running after 60 s.
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QImage page(png);
  ASSERT_FALSE(page.isNull());
  // Masking with 0xffffff drops the alpha byte, so only the pixel's colour is compared with black.
  EXPECT_EQ(page.pixel(5, 5) & 0xffffff, 0u) << "the picture is drawn at the page's corner";
}

TEST(RenderTool, PngSheetsOfOnePageOrEvery) {
  TempFolder dir;
  const QString report = kData + "/three_pages.VRN";
  // With no --page, a single .png name receives page 1 at zoom 1.
  ASSERT_EQ(run_render({report, "-o", qt_path(dir, "one.png")}).exit_code, 0);
  const QImage full(qt_path(dir, "one.png"));
  EXPECT_EQ(full.size(), QSize(794, 1123));  // A4 at 96 pixels per inch
  // Zoom divides each side: 794 / 2 gives 397 across, and 1123 / 2 gives about 561 down.
  ASSERT_EQ(run_render({report, "-o", qt_path(dir, "half.png"), "--page", "2", "--zoom", "2"}).exit_code, 0);
  EXPECT_EQ(QImage(qt_path(dir, "half.png")).size(), QSize(397, 561));
  // %d in the name writes one file per page, numbered from 1; 794 / 3.5 ≈ 226.9, which comes out
  // as 227.
  ASSERT_EQ(run_render({report, "-o", qt_path(dir, "page-%d.png"), "--zoom", "3.5"}).exit_code, 0);
  for (int p = 1; p <= 3; ++p)
    EXPECT_TRUE(QImage(qt_path(dir, QString("page-%1.png").arg(p))).width() == 227) << p;
  // The report has three pages, so no fourth file may appear.
  EXPECT_FALSE(QFile::exists(qt_path(dir, "page-4.png")));
}

TEST(RenderTool, FailuresHaveTheirOwnExitStatus) {
  TempFolder dir;
  const QString report = kData + "/three_pages.VRN";
  // Usage errors get status 64, a report that cannot be read gets 2, and output that cannot be
  // written or sent to a printer gets 3.
  const struct {
    const char* name;
    QStringList args;
    int exit_code;
  } cases[] = {
      {"an unknown output kind", {report, "-o", qt_path(dir, "x.txt")}, 64},
      {"a page for a PDF", {report, "-o", qt_path(dir, "x.pdf"), "--page", "2"}, 64},
      {"a page past the last", {report, "-o", qt_path(dir, "x.png"), "--page", "4"}, 64},
      {"zoom 0", {report, "-o", qt_path(dir, "x.png"), "--zoom", "0"}, 64},
      {"print and a file at once", {report, "--print", "-o", qt_path(dir, "x.pdf")}, 64},
      {"a missing report", {qt_path(dir, "missing.VRN"), "-o", qt_path(dir, "x.pdf")}, 2},
      {"an output folder that does not exist", {report, "-o", "/nonexistent-folder/x.pdf"}, 3},
      {"an unknown printer", {report, "--print", "--printer", "no-such-queue"}, 3},
  };
  // Whatever the status, each failure must also say something on standard error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = run_render(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args.join(' ').toStdString() << "\n" << r.err;
    EXPECT_FALSE(r.err.empty());
  }
}

TEST(RenderTool, CommandLineFollowsTheConventions) {
  TempFolder dir;
  const QString report = kData + "/three_pages.VRN";
  const QString pdf = qt_path(dir, "x.pdf");
  // out and err are substrings, and an empty one is found in any text, so "" checks nothing.
  // "1,3-" selects two of the three pages, --copies 2 doubles three pages to six, and three copies
  // of page 2 make three pages.
  const struct {
    const char* name;
    QStringList args;
    int exit_code;
    size_t pages;       // of x.pdf afterwards; 0: not written
    const char* out;    // part of standard output
    const char* err;    // part of standard error
  } cases[] = {
      {"--opt=value", {report, "--output=" + pdf}, 0, 3, "", ""},
      {"-o=value", {report, "-o=" + pdf}, 0, 3, "", ""},
      {"options after the file", {"-o", pdf, report, "--pages", "2-3"}, 0, 2, "", ""},
      {"--pages with a list", {report, "-o", pdf, "--pages=1,3-"}, 0, 2, "", ""},
      {"--copies", {report, "-o", pdf, "--copies", "2"}, 0, 6, "", ""},
      {"uncollated copies of a range", {report, "-o", pdf, "--copies=3", "--pages", "2"}, 0, 3, "", ""},
      {"-- ends the options", {"-o", pdf, "--", report}, 0, 3, "", ""},
      {"--version", {"--version"}, 0, 0, "vurna-render (VURNA) 1.0", ""},
      {"unknown option", {report, "--x"}, 64, 0, "",
       "vurna-render: unknown option '--x'\nTry 'vurna-render --help'.\n"},
      {"a value missing", {report, "-o"}, 64, 0, "", "Try 'vurna-render --help'."},
      {"a bad page list", {report, "-o", pdf, "--pages", "3-2"}, 64, 0, "", "--pages"},
      {"pages past the end", {report, "-o", pdf, "--pages", "5-"}, 64, 0, "", "--pages selects none"},
      {"--paper goes with -o", {report, "--print", "--paper", "A5"}, 64, 0, "", "--paper"},
      {"a zoom past its bound names both bounds",
       {report, "-o", qt_path(dir, "x.png"), "--zoom", "101"}, 64, 0, "",
       "greater than 0 and at most 100"},
      {"a missing folder", {report, "-o", qt_path(dir, "no/such/folder/x.pdf")}, 3, 0, "",
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed before each case, so a file left by an earlier case cannot pass a case that must
    // write nothing.
    QFile::remove(pdf);
    const ProcessResult r = run_render(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(pdf_pages(pdf).size(), c.pages);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // Qt's own QPainter warnings must not reach standard error alongside the reason.
    EXPECT_EQ(r.err.find("QPainter"), std::string::npos) << "one line with the reason: " << r.err;
  }
}

TEST(RenderTool, StandardInputAndOutputAndSeveralChecks) {
  TempFolder dir;
  const QString report = kData + "/three_pages.VRN";
  // "-" reads the report from standard input, "-o -" writes the PDF out.
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", ":999");  // a stale display must not matter
  p.setProcessEnvironment(env);
  // Standard input comes from the report and standard output goes to piped.pdf, so "-" and "-o -"
  // are the only way the program reaches them.
  p.setStandardInputFile(report);
  p.setStandardOutputFile(qt_path(dir, "piped.pdf"));
  p.start(kRender, {"-", "-o", "-"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(pdf_pages(qt_path(dir, "piped.pdf")).size(), 3u);

  // --check takes several files; each line names its file.
  const QString bad = kData + "/landscape.VRN";
  // With several files, each line gains the file's path and a tab before the single-file format;
  // the clean report adds no lines, and one file with rejected lines is enough for status 1.
  const ProcessResult check = run_render({"--check", report, bad});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(check.out, (bad + "\t(8)   SKIP(oops)\tParameter type mismatch\n" + bad +
                        "\t(9)   PRNT(x)\tUnrecognized Command\n")
                           .toStdString());
  // A missing file among several gives 2, the same status as a single unreadable report.
  EXPECT_EQ(run_render({"--check", report, qt_path(dir, "missing.VRN")}).exit_code, 2);
}

// Sizes are in points of 1/72 inch: Letter is 8.5 by 11 inches, 612 by 792. A tolerance of 1 point
// allows for rounding of the metric sizes, and the lowercase "legal" is accepted too.
TEST(RenderTool, PaperSizesForPdfs) {
  TempFolder dir;
  const QString report = kData + "/three_pages.VRN";
  const struct {
    const char* paper;
    double width, height;  // points
  } cases[] = {{"A4", 595.3, 841.9}, {"Letter", 612, 792}, {"legal", 612, 1008},
               {"A3", 841.9, 1190.6}, {"A5", 419.5, 595.3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper);
    const QString pdf = qt_path(dir, "paper.pdf");
    ASSERT_EQ(run_render({report, "-o", pdf, QString("--paper=") + c.paper}).exit_code, 0);
    const auto pages = pdf_pages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NEAR(pages[0].width, c.width, 1);
    EXPECT_NEAR(pages[0].height, c.height, 1);
  }
}
