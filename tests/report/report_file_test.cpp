/*
 * Checks the report file format end to end. Writing turns a Report into one SETPAGE line followed
 * by one command line per item, each ended by CR LF. Reading feeds text back through the command
 * parser after decoding UTF-8 or Windows-1252 bytes. The write tests require that a failed write
 * keeps the old file and that a replacing write keeps its inode, links, owner and permissions. The
 * read tests require that errors name the path and leave the target report unchanged. A seeded
 * random round trip checks that a written and re-read report matches the original field by field.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "report/command.h"
#include "report/report_file.h"
#include "tests/support/temp_folder.h"

using namespace vurna;
namespace fs = std::filesystem;

namespace {


// Writes raw bytes with no newline translation. The temporary stream is flushed and closed at the
// end of the statement.
void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file back byte for byte, so CR LF endings can be compared exactly.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Starts an 80 by 60 vertical report and runs each command through PVW_command, numbering them
// from 1 as lines of a file would be.
Report build(std::initializer_list<std::string_view> commands, StandInPrinter& printer) {
  Report r;
  r.RPT_start(80, 60, "VERTICAL");
  int n = 0;
  for (auto c : commands) PVW_command(r, printer, ++n, c);
  return r;
}

// Everything a written report file must preserve.
void expect_same_report(const Report& a, const Report& b) {
  ASSERT_EQ(a.item_count(), b.item_count());
  ASSERT_EQ(a.page_count(), b.page_count());
  // Page starts are compared for pages 1 through page_count.
  for (int32_t p = 1; p <= a.page_count(); ++p) EXPECT_EQ(a.page_start(p), b.page_start(p));
  for (int32_t i = 1; i <= a.item_count(); ++i) {
    const ReportItem x = a.item(i), y = b.item(i);
    ASSERT_EQ(x.kind, y.kind) << i;
    EXPECT_EQ(x.arg1, y.arg1) << i;
    EXPECT_EQ(x.arg2, y.arg2) << i;
    EXPECT_EQ(x.page, y.page) << i;
    EXPECT_EQ(x.font_name, y.font_name) << i;
    EXPECT_EQ(x.font_size, y.font_size) << i;
    EXPECT_EQ(x.bold, y.bold) << i;
    EXPECT_EQ(x.italic, y.italic) << i;
    EXPECT_EQ(x.underline, y.underline) << i;
  }
  // Besides the items, the page size, the orientation and the font state current after the last
  // item must also match.
  EXPECT_EQ(a.page_width(), b.page_width());
  EXPECT_EQ(a.page_height(), b.page_height());
  EXPECT_EQ(a.landscape(), b.landscape());
  EXPECT_EQ(a.cur_font_name(), b.cur_font_name());
  EXPECT_EQ(a.cur_font_size(), b.cur_font_size());
  EXPECT_EQ(a.cur_bold(), b.cur_bold());
}

}  // namespace

TEST(ReportFileWriter, WritesTheLinesOfEveryItem) {
  StandInPrinter printer;
  Report r = build({"GOTOXY(10,5)", "SETFONTSIZE(12)", "PRINT(Total)", "PAGE", "PRINTAT(40,Sum)",
                    "PRINTTO( 7 ,a, b )", "SKIP(2)", "LINE(1,2)", "SETLINEWIDTH(3)", "BOX(4,5)",
                    "SETFONTNAME(Courier New)", "SETFONTBOLD(on)", "SETFONTITALIC(x)",
                    "SETFONTUNDERLINE(OFF)"},
                   printer);
  // Each item gives back its command line as received, including inner spaces and the case of
  // switch words, after one SETPAGE line built from the start values.
  EXPECT_EQ(report_file_text(r),
            "SETPAGE(80,60,VERTICAL)\r\nGOTOXY(10,5)\r\nSETFONTSIZE(12)\r\nPRINT(Total)\r\n"
            "PAGE\r\nPRINTAT(40,Sum)\r\nPRINTTO( 7 ,a, b )\r\nSKIP(2)\r\nLINE(1,2)\r\n"
            "SETLINEWIDTH(3)\r\nBOX(4,5)\r\nSETFONTNAME(Courier New)\r\nSETFONTBOLD(on)\r\n"
            "SETFONTITALIC(x)\r\nSETFONTUNDERLINE(OFF)\r\n");
}

TEST(ReportFileWriter, SetPageLine) {
  Report r;
  r.RPT_start(80, 60, "VERTICAL");
  EXPECT_EQ(report_file_text(r), "SETPAGE(80,60,VERTICAL)\r\n");
  // Page sizes use the fifteen-digit decimal text, so 12.50 becomes 12.5 and 1/3 becomes
  // 0.333333333333333. The orientation is uppercased, and any word other than horizontal is
  // written as VERTICAL.
  r.RPT_start(12.50, 1.0 / 3, "horizontal");
  EXPECT_EQ(setpage_line(r), "SETPAGE(12.5,0.333333333333333,HORIZONTAL)");
  r.RPT_start(80, 60, "sideways");
  EXPECT_EQ(setpage_line(r), "SETPAGE(80,60,VERTICAL)");
}

TEST(ReportFileReader, LineEndsAndLineNumbers) {
  const std::pair<const char*, const char*> files[] = {
      {"crlf", "SETPAGE(80,60,VERTICAL)\r\nPRINT(a)\r\n\r\nPRINT(b)\r\nFOO\r\n"},
      {"lf", "SETPAGE(80,60,VERTICAL)\nPRINT(a)\n\nPRINT(b)\nFOO\n"},
      {"no final end", "SETPAGE(80,60,VERTICAL)\nPRINT(a)\r\n\nPRINT(b)\nFOO"},
  };
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    StandInPrinter printer;
    Report r;
    EXPECT_TRUE(feed_report_text(text, r, printer));
    ASSERT_EQ(r.item_count(), 2);
    EXPECT_EQ(r.item(2).arg1, "b");
    ASSERT_EQ(r.error_count(), 1);
    // Error lines take the form "(n)" followed by three spaces and the line's text.
    EXPECT_EQ(r.error(1).line_text, "(5)   FOO");
    EXPECT_EQ(r.error(1).message, "Unrecognized Command");
  }
}

TEST(ReportFileReader, StartsFromThePrinterPageAndEmptiesErrors) {
  // Without a SETPAGE line, the printer's 12240 by 15840 page becomes the start, and the error
  // entry added before is dropped by the new read.
  StandInPrinter printer(12240, 15840);
  Report r;
  r.PVW_adderror("(1)   old", "old");
  feed_report_text("PRINT(no setpage)\n", r, printer);
  EXPECT_EQ(r.page_width(), 12240);
  EXPECT_EQ(r.page_height(), 15840);
  EXPECT_EQ(r.orientation(), "VERTICAL");
  EXPECT_EQ(r.error_count(), 0);
  EXPECT_EQ(r.item_count(), 1);

  // Even an empty text leaves a started report with one page and no items.
  Report empty;
  feed_report_text("", empty, printer);
  EXPECT_EQ(empty.item_count(), 0);
  EXPECT_EQ(empty.page_count(), 1);
}

TEST(ReportFileReader, CallbackRunsBetweenLinesAndCanStop) {
  StandInPrinter printer;
  Report r;
  int calls = 0;
  EXPECT_TRUE(feed_report_text("PRINT(a)\nPRINT(b)\n", r, printer, [&] { ++calls; return true; }));
  EXPECT_EQ(calls, 3);  // after the restart and before each line
  Report s;
  calls = 0;
  // Returning false stops the read and makes feed_report_text return false. Here the third call,
  // made before the second line, returns false, so only PRINT(a) is kept.
  EXPECT_FALSE(feed_report_text("PRINT(a)\nPRINT(b)\nPRINT(c)\n", s, printer,
                                [&] { return ++calls < 3; }));
  EXPECT_EQ(s.item_count(), 1);
}

TEST(ReportFileReader, Encodings) {
  // UTF-8 is kept, a BOM is dropped, anything else is read as Windows-1252.
  EXPECT_EQ(decode_report_bytes("PRINT(Gr\xC3\xBC\xC3\x9F""e \xE2\x82\xAC)"),
            "PRINT(Gr\xC3\xBC\xC3\x9F""e \xE2\x82\xAC)");
  EXPECT_EQ(decode_report_bytes("\xEF\xBB\xBFPAGE"), "PAGE");
  // A text that is not valid UTF-8 is converted from Windows-1252, so each single high byte
  // becomes a multi-byte UTF-8 sequence.
  EXPECT_EQ(decode_report_bytes("PRINT(Gr\xFC\xDF""e \x80 \x93)"),
            "PRINT(Gr\xC3\xBC\xC3\x9F""e \xE2\x82\xAC \xE2\x80\x9C)");
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(is_valid_utf8("abc\xE2\x82"));       // cut short
  EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x98\x80 ok"));
}

TEST(ReportFile, RoundTripOfRandomReports) {
  // Commands whose texts survive a file: no line breaks, no text that a
  // reader would trim away from the whole line.
  const char* pool[] = {
      "PRINT(Hello)",         "PRINT( a, (b) ,c )", "PRINT()",          "PRINTAT(40,Sum, Total)",
      "PRINTTO( 12.50 ,x)",   "GOTOXY(10.5,5)",     "SKIP(-1)",         "LINE(1e1,2)",
      "SETLINEWIDTH(0)",      "BOX(70,50)",         "PAGE",             "SETFONTNAME(Courier New)",
      "SETFONTNAME(Times)",   "SETFONTSIZE(10.5)",  "SETFONTSIZE( 12 )", "SETFONTBOLD(on)",
      "SETFONTBOLD(OFF)",     "SETFONTITALIC(On)",  "SETFONTUNDERLINE(ON)", "PRINT(\xC3\xA9t\xC3\xA9)",
      "SETPAGE(100,50.25,horizontal)", "SETPAGE(80,60,VERTICAL)", "FOO", "BOX(a,b)",
  };
  // A fixed seed draws the same 200 reports on every run, so a failure can be reproduced. Each
  // report gets up to 59 commands from the pool.
  std::mt19937 rng(12345);
  const test::TempFolder dir("vurna-file-test");
  for (int round = 0; round < 200; ++round) {
    StandInPrinter printer;
    Report original;
    original.RPT_start(80, 60, "VERTICAL");
    const int n = static_cast<int>(rng() % 60);
    for (int i = 1; i <= n; ++i)
      PVW_command(original, printer, i, pool[rng() % (sizeof pool / sizeof *pool)]);
    const std::string path = dir.file("round.VRN");
    // Both file calls return an empty optional on success. Because the pool holds FOO and
    // BOX(a,b), commands the parser refuses must leave nothing in the file, since the re-read
    // report is expected to have no errors.
    ASSERT_FALSE(write_report_file(path, original));
    Report back;
    ASSERT_FALSE(read_report_file(path, back, printer));
    EXPECT_EQ(back.error_count(), 0);
    expect_same_report(original, back);
    // Stopping at the first failing round keeps one bad report from flooding the output.
    if (HasFailure()) break;
  }
}

TEST(ReportFile, ReadErrorsNameTheFileAndLeaveTheReportAlone) {
  const test::TempFolder dir("vurna-file-test");
  StandInPrinter printer;
  Report r = build({"PRINT(keep me)"}, printer);
  // Both a missing file and a path with an empty file name must fail. The error carries the path,
  // a non-empty reason and a message containing the path, and the report built before keeps its
  // one item.
  for (const std::string& path : {dir.file("missing.VRN"), dir.file("")}) {
    const auto err = read_report_file(path, r, printer);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->path, path);
    EXPECT_FALSE(err->reason.empty());
    EXPECT_NE(err->message().find(path), std::string::npos);
    EXPECT_EQ(r.item_count(), 1);
    EXPECT_EQ(r.item(1).arg1, "keep me");
  }
}

TEST(ReportFile, FailedWriteKeepsTheOldFile) {
  const test::TempFolder dir("vurna-file-test");
  StandInPrinter printer;
  const Report r = build({"PRINT(new)"}, printer);
  // a folder in the way
  EXPECT_TRUE(write_report_file(dir.file(""), r));
  // a read-only file is not replaced
  const std::string ro = dir.file("ro.VRN");
  write_bytes(ro, "OLD");
  ::chmod(ro.c_str(), 0444);
  // Root bypasses file permissions, so the read-only check runs only for other users.
  if (::geteuid() != 0) {
    const auto err = write_report_file(ro, r);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->path, ro);
  }
  // a folder that cannot be written takes no new file
  fs::create_directory(dir.file("locked"));
  ::chmod(dir.file("locked").c_str(), 0555);
  if (::geteuid() != 0) {
    EXPECT_TRUE(write_report_file(dir.file("locked/job.VRN"), r));
  }
  EXPECT_FALSE(fs::exists(dir.file("locked/job.VRN")));
  // a folder that does not exist
  EXPECT_TRUE(write_report_file(dir.file("nowhere/job.VRN"), r));
}

TEST(ReportFile, WriteReplacesAndKeepsPermissions) {
  const test::TempFolder dir("vurna-file-test");
  StandInPrinter printer;
  const Report r = build({"PRINT(new)"}, printer);
  const std::string path = dir.file("job.VRN");
  // Old content longer than the new text shows that the file is truncated rather than partly
  // overwritten, and mode 0640 must survive the write.
  write_bytes(path, "OLD CONTENT THAT IS LONGER THAN THE NEW ONE\r\n");
  ::chmod(path.c_str(), 0640);
  ASSERT_FALSE(write_report_file(path, r));
  EXPECT_EQ(read_bytes(path), "SETPAGE(80,60,VERTICAL)\r\nPRINT(new)\r\n");
  struct stat st {};
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // no temporary file is left behind
  int files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) { (void)e; ++files; }
  EXPECT_EQ(files, 1);
}

TEST(ReportFileReader, OneEightBitByteLeavesTheOtherLinesAlone) {
  // UTF-8 on line 2, one Windows-1252 byte on line 43, a byte-order mark.
  std::string file = "\xEF\xBB\xBFSETPAGE(80,60,VERTICAL)\r\nPRINT(caf\xC3\xA9 cr\xC3\xA8me)\r\n";
  for (int line = 3; line < 43; ++line) file += "PRINT(x)\r\n";
  file += "PRINT(na\xEFve)\r\n";
  const test::TempFolder dir("vurna-file-test");
  const std::string path = dir.file("mixed.VRN");
  write_bytes(path, file);
  StandInPrinter printer;
  Report r;
  // The file as a whole is not valid UTF-8, yet item 1 keeps its UTF-8 bytes while item 42 has its
  // single byte converted. The encoding choice therefore cannot be made once for the whole file.
  ASSERT_FALSE(read_report_file(path, r, printer));
  EXPECT_EQ(r.error_count(), 0);
  EXPECT_EQ(r.page_width(), 80);
  ASSERT_EQ(r.item_count(), 42);
  EXPECT_EQ(r.item(1).arg1, "caf\xC3\xA9 cr\xC3\xA8me");
  EXPECT_EQ(r.item(42).arg1, "na\xC3\xAFve");
}

TEST(ReportFileReader, StrayCarriageReturnsAreLineEnds) {
  struct Row {
    const char* name;
    const char* text;
  };
  // A CR not followed by LF also ends a line, and CR CR LF yields an empty line. None of these
  // texts may produce errors, and items 1 and 3 must hold a and b with no CR left in them.
  const Row rows[] = {
      {"CR CR LF", "SETPAGE(80,60,VERTICAL)\r\r\nPRINT(a)\r\r\nPAGE\r\r\nPRINT(b)\r\r\n"},
      {"CR only", "SETPAGE(80,60,VERTICAL)\rPRINT(a)\rPAGE\rPRINT(b)\r"},
      {"last line PAGE and CR", "SETPAGE(80,60,VERTICAL)\nPRINT(a)\nPAGE\nPRINT(b)\nPAGE\r"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StandInPrinter printer;
    Report r;
    feed_report_text(row.text, r, printer);
    EXPECT_EQ(r.error_count(), 0) << (r.error_count() ? r.error(1).line_text : "");
    EXPECT_EQ(r.page_width(), 80);
    ASSERT_GE(r.item_count(), 3);
    EXPECT_EQ(r.item(1).arg1, "a");
    EXPECT_EQ(r.item(3).arg1, "b");
  }
}

TEST(ReportFileReader, LineNumbersStopAtTheLargestNumber) {
  // Line numbers saturate at INT32_MAX instead of wrapping to a negative value.
  EXPECT_EQ(next_line_number(0), 1);
  EXPECT_EQ(next_line_number(41), 42);
  EXPECT_EQ(next_line_number(std::numeric_limits<int32_t>::max()),
            std::numeric_limits<int32_t>::max());
}

TEST(ReportFileReader, OnlyRegularFilesAreRead) {
  const test::TempFolder dir("vurna-file-test");
  const std::string fifo = dir.file("pipe.VRN");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Row {
    const char* name;
    std::string path;
  };
  // Each of these must be refused as not a regular file without the read hanging, even though the
  // FIFO has no writer and /dev/zero never ends.
  const Row rows[] = {
      {"a FIFO nobody writes to", fifo},
      {"a device without end", "/dev/zero"},
      {"an empty device", "/dev/null"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StandInPrinter printer;
    Report r = build({"PRINT(keep me)"}, printer);
    const auto err = read_report_file(row.path, r, printer);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->message(), row.path + ": not a regular file");
    EXPECT_EQ(r.item_count(), 1);
  }
}

TEST(ReportFileReader, RelativePicturesAreFoundBesideTheFile) {
  const test::TempFolder dir("vurna-file-test");
  fs::create_directory(dir.file("client"));
  write_bytes(dir.file("client/logo.png"), "a picture");
  // A relative PICTURE name is looked up in the folder of the .VRN file. The found picture becomes
  // an item holding the full path, and the missing one becomes an error naming the path that was
  // tried.
  write_bytes(dir.file("client/pic.VRN"),
              "SETPAGE(80,60,VERTICAL)\r\nPICTURE(logo.png)\r\nPICTURE(missing.png)\r\n");
  StandInPrinter printer;
  Report r;
  ASSERT_FALSE(read_report_file(dir.file("client/pic.VRN"), r, printer));
  ASSERT_EQ(r.item_count(), 1);
  EXPECT_EQ(r.item(1).arg1, dir.file("client/logo.png"));
  ASSERT_EQ(r.error_count(), 1);
  EXPECT_EQ(r.error(1).message, "Can not find file '" + dir.file("client/missing.png") + "'");
  // A bare name has no folder, an absolute path keeps its folder, and a relative path is made
  // absolute against the current folder.
  EXPECT_EQ(folder_of("pic.VRN"), "");
  EXPECT_EQ(folder_of("/a/b/pic.VRN"), "/a/b");
  EXPECT_EQ(folder_of("b/pic.VRN"), (fs::current_path() / "b").string());
}

TEST(ReportFile, WriteKeepsLinksOwnerAndInodeWhereAReplaceWouldNot) {
  const test::TempFolder dir("vurna-file-test");
  StandInPrinter printer;
  const Report r = build({"PRINT(new)"}, printer);
  const std::string expected = "SETPAGE(80,60,VERTICAL)\r\nPRINT(new)\r\n";
  struct Row {
    const char* name;
    std::function<bool(const std::string&)> prepare;  // false: cannot be set up here
  };
  // Each row sets up a case where writing a new file and renaming it over the old one would lose
  // something: the second link would keep the old text, the owner would change, or the folder
  // would refuse the new file. The write must keep the same inode.
  const Row rows[] = {
      {"a file with a second hard link",
       [&](const std::string& p) { return ::link(p.c_str(), (p + ".link").c_str()) == 0; }},
      {"a file of another owner", [](const std::string& p) {
         // Only root can give the file another owner.
         return ::geteuid() == 0 && ::chown(p.c_str(), 65534, 65534) == 0;
       }},
      {"a folder that cannot be written", [&](const std::string& p) {
         // As root, the folder's mode would not stop the writer, so this row runs only for other
         // users.
         return ::geteuid() != 0 && ::chmod(fs::path(p).parent_path().c_str(), 0555) == 0;
       }},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = dir.file("case" + std::to_string(++n));
    fs::create_directory(folder);
    const std::string path = folder + "/job.VRN";
    write_bytes(path, "OLD CONTENT THAT IS LONGER THAN THE NEW ONE\r\n");
    ::chmod(path.c_str(), 0666);
    // Rows that cannot be set up under the current user are skipped.
    if (!row.prepare(path)) continue;
    struct stat before {}, after {};
    ::stat(path.c_str(), &before);
    // After the write the folder is made writable again, so the temporary folder can be removed.
    ASSERT_FALSE(write_report_file(path, r));
    ::chmod(folder.c_str(), 0755);
    ::stat(path.c_str(), &after);
    EXPECT_EQ(read_bytes(path), expected);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // The second link must show the new text too, which proves the shared inode itself was
    // rewritten.
    if (before.st_nlink > 1) {
      EXPECT_EQ(read_bytes(path + ".link"), expected);
    }
  }
}
