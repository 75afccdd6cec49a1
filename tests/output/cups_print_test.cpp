// Prints through a real spooler: a private cupsd (started by the test
// fixture, see private_cups.sh) with a cups-pdf queue. The report goes
// through RPT_printall on the Qt printer, as the Print command sends it, and
// the PDF that the queue writes is checked as a person would check paper.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "tests/output/cups_fixture.h"
#include "output/print_job.h"
#include "output/qt/qt_printer_device.h"
#include "output/report_printer.h"
#include "tests/output/recording_devices.h"
#include "tests/output/report_builder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

constexpr double kA4WidthPt = 595.276, kA4HeightPt = 841.89;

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
  EXPECT_EQ(printer.use_default_printer(), "");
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
    ScriptedDialog dialog({DialogOutcome::Accepted, {}}, printer, c.picked_in_dialog);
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

TEST_F(CupsPrint, RenderToolSaysWhenTheQueueTakesNoJob) {
  const QString report = QStringLiteral(VURNA_TEST_DATA) + "/three_pages.VRN";
  const struct {
    const char* name;
    const char* stop;   // what the administrator did to the queue
    const char* start;  // and how it is undone
    QString printer;
    const char* says;
  } cases[] = {
      {"not accepting jobs", "cupsreject", "cupsaccept", kQueue, "is not accepting jobs"},
      {"stopped", "cupsdisable", "cupsenable", kQueue, "is stopped"},
      {"no such printer", nullptr, nullptr, "vurna-no-such-queue", "there is no printer named"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stop != nullptr) {
      ASSERT_EQ(run_program(c.stop, {kQueue}).exit_code, 0);
    }
    const int before = jobs_known();
    const ProcessResult r =
        run_program(QStringLiteral(VURNA_RENDER), {report, "--print", "--printer", c.printer});
    // The window's Print goes the same way and shows the text in its error box.
    QtPrinterDevice printer;
    const bool selected = printer.select_printer(c.printer);
    AcceptingPrinterDialog dialog;
    const DialogOutcome window =
        selected ? print_job(build_report({"PRINT(x)"}), printer, dialog) : DialogOutcome{};
    if (c.start != nullptr) run_program(c.start, {kQueue});
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    if (selected) {
      EXPECT_EQ(window.kind, DialogOutcome::Failed);
      EXPECT_NE(window.description.find(c.says), std::string::npos) << window.description;
    }
    EXPECT_EQ(jobs_known(), before) << "no job may reach the queue";
  }
}

TEST_F(CupsPrint, AJobIsNamedAndItsIdShown) {
  const QStringList before = spooled();
  const ProcessResult r = run_program(
      QStringLiteral(VURNA_RENDER),
      {QStringLiteral(VURNA_TEST_DATA) + "/three_pages.VRN", "--print", "--printer", kQueue,
       "--pages", "2-3"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(QRegularExpression("^request id is vurna-test-pdf-\\d+ \\(1 file\\(s\\)\\)\n$")
                  .match(QString::fromStdString(r.out))
                  .hasMatch())
      << r.out;
  const QString pdf = wait_for_new_pdf(before);
  ASSERT_FALSE(pdf.isEmpty());
  EXPECT_TRUE(QFileInfo(pdf).fileName().contains("three_pages")) << pdf.toStdString();
  EXPECT_EQ(pdf_pages(pdf).size(), 2u);
}

TEST_F(CupsPrint, ABoxAtThePageCornersReachesThePaperCorners) {
  // The queue's paper can be printed to its edges: the drawable area is the
  // whole sheet, not Qt's default margins.
  const QStringList before = spooled();
  QtPrinterDevice printer;
  ASSERT_TRUE(printer.select_printer(kQueue));
  AcceptingPrinterDialog dialog;
  ASSERT_EQ(print_job(build_report({"GOTOXY(1,1)", "BOX(80,60)"}), printer, dialog).kind,
            DialogOutcome::Accepted);
  const QString pdf = wait_for_new_pdf(before);
  ASSERT_FALSE(pdf.isEmpty());
  // One pixel is one point.
  const ProcessResult r = run_program("pdftoppm", {"-r", "72", "-gray", "-f", "1", "-l", "1", pdf});
  const QImage page = QImage::fromData(QByteArray::fromStdString(r.out), "PGM");
  ASSERT_FALSE(page.isNull());
  QRect ink;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 200) ink |= QRect(x, y, 1, 1);
  EXPECT_LE(ink.left(), 1);
  EXPECT_LE(ink.top(), 1);
  EXPECT_GE(ink.right(), page.width() - 2);
  EXPECT_GE(ink.bottom(), page.height() - 2);
}

TEST_F(CupsPrint, CancelInTheMiddleLeavesNoJob) {
  const int before = jobs_known();
  QtPrinterDevice printer;
  ASSERT_TRUE(printer.select_printer(kQueue));
  AcceptingPrinterDialog dialog;
  int pages_done = 0;
  const DialogOutcome got = print_job(
      build_report({"PRINT(one)", "PAGE", "PRINT(two)", "PAGE", "PRINT(three)"}), printer, dialog,
      [&](int64_t done, int64_t) {
        pages_done = static_cast<int>(done);
        return done < 2;  // Cancel after the second page
      });
  EXPECT_EQ(got.kind, DialogOutcome::Cancelled);
  EXPECT_EQ(pages_done, 2);
  EXPECT_EQ(jobs_known(), before);
  EXPECT_EQ(printer.last_job(), "");
}

namespace {

// The regular files this process has open for writing: their names as
// /proc shows them and what fstat says of them.
struct OpenFile {
  std::string name;
  struct stat st;
};
std::vector<OpenFile> files_open_for_writing() {
  std::vector<OpenFile> files;
  for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files)) {
    QFile info("/proc/self/fdinfo/" + fd.fileName());
    if (!info.open(QIODevice::ReadOnly)) continue;
    const QRegularExpressionMatch flags =
        QRegularExpression(R"(flags:\s*([0-7]+))").match(QString::fromLatin1(info.readAll()));
    if (!flags.hasMatch() || (flags.captured(1).toUInt(nullptr, 8) & 3) == 0) continue;  // read only
    OpenFile f{fd.symLinkTarget().toStdString(), {}};
    if (::stat(fd.absoluteFilePath().toLocal8Bit().constData(), &f.st) == 0 && S_ISREG(f.st.st_mode))
      files.push_back(f);
  }
  return files;
}

}  // namespace

TEST_F(CupsPrint, TheSpooledJobIsUnnamedAndOnlyItsOwnerCanReadIt) {
  // Names another local user could take or read: the temporary folder's
  // "vurna-job-<pid>-<n>.pdf". A file there must neither block a job nor be
  // touched by one.
  std::vector<QString> taken;
  for (int n = 0; n < 4; ++n) {
    taken.push_back(QDir::tempPath() + QString("/vurna-job-%1-%2.pdf").arg(::getpid()).arg(n));
    QFile f(taken.back());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("someone else's");
  }
  const QStringList before = spooled();
  QtPrinterDevice printer;
  ASSERT_TRUE(printer.select_printer(kQueue));
  AcceptingPrinterDialog dialog;
  std::vector<OpenFile> named, unnamed;
  const std::vector<OpenFile> at_start = files_open_for_writing();
  const DialogOutcome got = print_job(
      build_report({"PRINT(one)", "PAGE", "PRINT(two)", "PAGE", "PRINT(three)"}), printer, dialog,
      [&](int64_t, int64_t) {
        // The job's file is open while its pages are drawn.
        for (const OpenFile& f : files_open_for_writing()) {
          const bool old = std::any_of(at_start.begin(), at_start.end(), [&](const OpenFile& o) {
            return o.st.st_ino == f.st.st_ino && o.st.st_dev == f.st.st_dev;
          });
          if (!old) (f.st.st_nlink == 0 ? unnamed : named).push_back(f);
        }
        return true;
      });
  ASSERT_EQ(got.kind, DialogOutcome::Accepted) << got.description;
  for (const OpenFile& f : named) ADD_FAILURE() << "the job was written to a named file: " << f.name;
  ASSERT_FALSE(unnamed.empty()) << "no file of the job was seen";
  for (const OpenFile& f : unnamed) EXPECT_EQ(f.st.st_mode & 0777, 0600u) << f.name;
  const QString pdf = wait_for_new_pdf(before);
  ASSERT_FALSE(pdf.isEmpty()) << "the queue wrote no PDF; see " << dir_.toStdString() << "/log";
  EXPECT_EQ(pdf_pages(pdf).size(), 3u);
  for (const QString& name : taken) {
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(f.readAll(), "someone else's") << name.toStdString();
    f.remove();
  }
}

TEST_F(CupsPrint, VurnasWriterPrintsEveryReportOnTheQueueWithThePagesChosen) {
  // Four pages, each with its rule (see page_numbers()) and its words.
  const Report own = build_report({"SETLINEWIDTH(30)", "GOTOXY(1,10)", "LINE(80,10)", "GOTOXY(5,50)",
                                   "PRINT(First page words)", "PAGE", "SETLINEWIDTH(30)", "GOTOXY(1,20)",
                                   "LINE(80,20)", "GOTOXY(5,50)", "PRINT(Second page words)", "PAGE",
                                   "SETLINEWIDTH(30)", "GOTOXY(1,30)", "LINE(80,30)", "GOTOXY(5,50)",
                                   "PRINT(Third page words)", "PAGE", "SETLINEWIDTH(30)", "GOTOXY(1,40)",
                                   "LINE(80,40)", "GOTOXY(5,50)", "PRINT(Fourth page words)"});
  // Text the text engine shapes and a picture that cannot be drawn (its
  // frame says why), drawn by the same writer.
  const Report shaped = build_report({"GOTOXY(5,50)", "PRINT(שלום Shaped words)"});
  const Report framed = build_report(
      {"GOTOXY(5,50)", "PRINT(Framed words)", "PICTURE(" VURNA_TEST_DATA "/landscape.VRN)"});
  const struct {
    const char* name;
    const Report& report;
    std::vector<PageSpan> pages;
    std::vector<int> sheets;
    std::vector<std::string> words;
  } cases[] = {
      {"pages 2 to 4", own, {{2, 4}}, {2, 3, 4},
       {"Second page words", "Third page words", "Fourth page words"}},
      {"pages 3 and 1", own, {{3, 3}, {1, 1}}, {1, 3},
       {"First page words", "Third page words"}},
      {"shaped text", shaped, {}, {}, {"Shaped words"}},
      {"a framed picture", framed, {}, {}, {"Framed words"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QtPrinterDevice printer;
    ASSERT_TRUE(printer.select_printer(kQueue));
    const QStringList before = spooled();
    printer.set_print_choice({c.pages, 1, true});
    AcceptingPrinterDialog dialog;
    ASSERT_EQ(print_job(c.report, printer, dialog).kind, DialogOutcome::Accepted)
        << printer.output_error();
    const std::string job = printer.last_delivery().job;
    ASSERT_FALSE(job.empty());
    const QString pdf = wait_for_new_pdf(before);
    ASSERT_FALSE(pdf.isEmpty()) << "the queue wrote no PDF; see " << dir_.toStdString() << "/log";
    if (!c.sheets.empty()) {
      EXPECT_EQ(page_numbers(pdf), c.sheets);
    }
    // The print system rewrites the text beyond reading; the job as sent
    // holds it, written by the writer expected.
    const QString sent = job_document(job);
    const std::string text = pdf_text(sent), info = run_program("pdfinfo", {sent}).out;
    for (const std::string& w : c.words) EXPECT_NE(text.find(w), std::string::npos) << w << " in\n" << text;
    EXPECT_NE(info.find("Producer:        VURNA"), std::string::npos) << info;
  }
}
