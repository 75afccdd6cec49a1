/*
 * Each test drives PVW_command one line at a time against a Report started at 80 x 60 VERTICAL
 * with a StandInPrinter, then reads back the items and errors the report collected. A command
 * either adds one item, adds one error, restarts the report (SETPAGE), or does nothing (blank
 * lines). Errors record the line number given to the call and the command text as sent. PICTURE is
 * the only command that looks at the file system, and PVW_command can take an optional folder that
 * relative picture names are joined to.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "report/command.h"
#include "tests/support/temp_folder.h"

using namespace vurna;

namespace {

// One report and printer per run. The constructor starts the report before any command is sent.
// The n passed to cmd is the line number that error texts show.
struct Session {
  Report report;
  StandInPrinter printer;
  Session() { report.RPT_start(80, 60, "VERTICAL"); }
  void cmd(std::string_view c, int n = 1) { PVW_command(report, printer, n, c); }
};

// Expected item: its kind and both argument texts. For PRINTAT and PRINTTO the cases put the text
// in arg1 and the column number in arg2. arg2 is empty for commands with one argument.
struct Accepted {
  ItemKind kind;
  const char* arg1;
  const char* arg2;
};

struct Case {
  const char* command;
  std::optional<Accepted> item;  // the item added, or none
  const char* message;           // the error message, or nullptr
};

}  // namespace

// Each case runs in a fresh Session, so no item or error carries over between cases. Each case
// adds at most one item and at most one error.
TEST(CommandLanguage, CommandTable) {
  // Command words match in any case and blanks around the whole line are dropped, but text inside
  // the parentheses is kept as is (" 12 "). One-text commands take the whole text, commas
  // included, while GOTOXY drops pieces past its two. A blank before "(", or "()" on PAGE, is an
  // unrecognized command.
  const Case cases[] = {
      // every command of the language
      {"SETFONTNAME(Times New Roman)", Accepted{ItemKind::Font, "Times New Roman", ""}, nullptr},
      {"SETFONTNAME(a,b)", Accepted{ItemKind::Font, "a", ""}, nullptr},
      {"SETFONTSIZE( 12 )", Accepted{ItemKind::Size, " 12 ", ""}, nullptr},
      {"SETFONTITALIC(on)", Accepted{ItemKind::Italic, "on", ""}, nullptr},
      {"SETFONTBOLD( ON)", Accepted{ItemKind::Bold, " ON", ""}, nullptr},
      {"SETFONTUNDERLINE(OFF)", Accepted{ItemKind::Underline, "OFF", ""}, nullptr},
      {"GOTOXY( 10 , 20 )", Accepted{ItemKind::GotoXY, " 10 ", " 20 "}, nullptr},
      {"GOTOXY(10,20,30)", Accepted{ItemKind::GotoXY, "10", "20"}, nullptr},
      {"print(Hello)", Accepted{ItemKind::Print, "Hello", ""}, nullptr},
      {"  PRINT(Hello)  ", Accepted{ItemKind::Print, "Hello", ""}, nullptr},
      {"PRINT( Hello )", Accepted{ItemKind::Print, " Hello ", ""}, nullptr},
      {"PRINT(a,b,,c)", Accepted{ItemKind::Print, "a,b,,c", ""}, nullptr},
      {"PRINT()", Accepted{ItemKind::Print, "", ""}, nullptr},
      {"PRINT(f(x))", Accepted{ItemKind::Print, "f(x)", ""}, nullptr},
      {"PRINTAT(10,Total: 5,00)", Accepted{ItemKind::PrintAt, "Total: 5,00", "10"}, nullptr},
      {"PrintTo(40,Total)", Accepted{ItemKind::PrintTo, "Total", "40"}, nullptr},
      {"PRINTAT(10,)", Accepted{ItemKind::PrintAt, "", "10"}, nullptr},
      {"SKIP(-1)", Accepted{ItemKind::Skip, "-1", ""}, nullptr},
      {"LINE(1.5,2e1)", Accepted{ItemKind::Line, "1.5", "2e1"}, nullptr},
      {"SETLINEWIDTH(0)", Accepted{ItemKind::LineWidth, "0", ""}, nullptr},
      {"BOX(70,50)", Accepted{ItemKind::Box, "70", "50"}, nullptr},
      {"page", Accepted{ItemKind::Page, "", ""}, nullptr},
      {"  PAGE ", Accepted{ItemKind::Page, "", ""}, nullptr},
      // ignored
      {"", std::nullopt, nullptr},
      {"    ", std::nullopt, nullptr},
      // "No corresponding ) found"
      {"PRINT(Hello", std::nullopt, "No corresponding ) found"},
      {"PRINT(Hello)x", std::nullopt, "No corresponding ) found"},
      {"PRINT(", std::nullopt, "No corresponding ) found"},
      {"HELLO(1", std::nullopt, "No corresponding ) found"},
      // "Parameter type mismatch"
      {"PRINTAT(abc,Hello)", std::nullopt, "Parameter type mismatch"},
      {"GOTOXY(10,)", std::nullopt, "Parameter type mismatch"},
      {"SKIP()", std::nullopt, "Parameter type mismatch"},
      {"SETFONTSIZE(12pt)", std::nullopt, "Parameter type mismatch"},
      {"BOX(a,b)", std::nullopt, "Parameter type mismatch"},
      {"SETLINEWIDTH(inf)", std::nullopt, "Parameter type mismatch"},
      {"LINE(0x10,1)", std::nullopt, "Parameter type mismatch"},
      // fewer pieces than the command reads
      {"GOTOXY(10)", std::nullopt, "Parameter type mismatch"},
      {"LINE(10)", std::nullopt, "Parameter type mismatch"},
      {"BOX(10)", std::nullopt, "Parameter type mismatch"},
      {"PRINTAT(5)", std::nullopt, "Parameter type mismatch"},
      {"PRINTTO(5)", std::nullopt, "Parameter type mismatch"},
      // "Unrecognized Command"
      {"PRINT (Hello)", std::nullopt, "Unrecognized Command"},
      {"PAGE()", std::nullopt, "Unrecognized Command"},
      {"PAGE 2", std::nullopt, "Unrecognized Command"},
      {"HELLO", std::nullopt, "Unrecognized Command"},
      {"HELLO(1)", std::nullopt, "Unrecognized Command"},
      {"(1)", std::nullopt, "Unrecognized Command"},
      // PICTURE of a file that does not exist
      {"PICTURE(nofile.bmp)", std::nullopt, "Can not find file 'nofile.bmp'"},
      {"PICTURE( nofile.bmp ,x)", std::nullopt, "Can not find file 'nofile.bmp'"},
      {"PICTURE()", std::nullopt, "Can not find file ''"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Session run;
    // Line number 7 makes the error prefix "(7)   " visible, so the check below can tell it from
    // the default 1.
    run.cmd(c.command, 7);
    if (c.item) {
      ASSERT_EQ(run.report.item_count(), 1);
      const ReportItem it = run.report.item(1);
      EXPECT_EQ(it.kind, c.item->kind);
      EXPECT_EQ(it.arg1, c.item->arg1);
      EXPECT_EQ(it.arg2, c.item->arg2);
    } else {
      EXPECT_EQ(run.report.item_count(), 0);
    }
    if (c.message) {
      ASSERT_EQ(run.report.error_count(), 1);
      EXPECT_EQ(run.report.error(1).message, c.message);
      // The stored line is the number in parentheses, three spaces, then the command exactly as
      // sent, untrimmed.
      EXPECT_EQ(run.report.error(1).line_text, std::string("(7)   ") + c.command);
    } else {
      EXPECT_EQ(run.report.error_count(), 0);
    }
  }
}

// The orientation word is matched in any case but not trimmed, so " HORIZONTAL" gives portrait.
// The report keeps the word as written. The restart drops items and the bold setting made before
// it.
TEST(CommandLanguage, SetPageTurnsThePrinterAndRestarts) {
  struct Case { const char* command; int orientation; const char* word; };
  const Case cases[] = {
      {"SETPAGE(80,60,horizontal)", kLandscape, "horizontal"},
      {"SETPAGE(80,60,HORIZONTAL)", kLandscape, "HORIZONTAL"},
      {"SETPAGE(80,60, HORIZONTAL)", kPortrait, " HORIZONTAL"},
      {"SETPAGE(80,60,VERTICAL)", kPortrait, "VERTICAL"},
      {"SETPAGE(80,60,)", kPortrait, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Session run;
    // The printer starts in the other orientation, so every case proves that SETPAGE set it rather
    // than left it.
    run.printer.set_orientation(kLandscape == c.orientation ? kPortrait : kLandscape);
    run.cmd("PRINT(a)");
    run.cmd("SETFONTBOLD(ON)");
    run.cmd(c.command);
    EXPECT_EQ(run.printer.orientation(), c.orientation);
    EXPECT_EQ(run.report.orientation(), c.word);
    EXPECT_EQ(run.report.item_count(), 0);
    EXPECT_FALSE(run.report.cur_bold());
    // After the restart, the report's paper size is the size the printer gives in twips for its
    // new orientation.
    EXPECT_EQ(run.report.paper_width, run.printer.page_width_twips());
    EXPECT_EQ(run.report.paper_height, run.printer.page_height_twips());
  }
  // Three items, then SETPAGE with a new size, leaves one empty page of 100 x 50.
  Session run;
  for (int i = 0; i < 3; ++i) run.cmd("PRINT(x)");
  run.cmd("SETPAGE(100,50,VERTICAL)");
  EXPECT_EQ(run.report.item_count(), 0);
  EXPECT_EQ(run.report.page_count(), 1);
  EXPECT_EQ(run.report.page_width(), 100);
  EXPECT_EQ(run.report.page_height(), 50);
}

// A non-numeric size, or fewer than three pieces, is a type mismatch that leaves the printer, the
// paper width and the earlier item as they were.
TEST(CommandLanguage, RejectedSetPageChangesNothing) {
  for (const char* bad : {"SETPAGE(80,x,VERTICAL)", "SETPAGE(80)", "SETPAGE(80,60)", "SETPAGE()"}) {
    SCOPED_TRACE(bad);
    Session run;
    run.printer.set_orientation(kLandscape);
    // Setting the paper width by hand means any restart taking it from the printer would show up
    // as a change.
    run.report.paper_width = 1;
    run.cmd("PRINT(a)");
    run.cmd(bad, 2);
    EXPECT_EQ(run.printer.orientation(), kLandscape);
    EXPECT_EQ(run.report.paper_width, 1);
    EXPECT_EQ(run.report.item_count(), 1);
    ASSERT_EQ(run.report.error_count(), 1);
    EXPECT_EQ(run.report.error(1).message, "Parameter type mismatch");
  }
}

// SETPAGE clears items but not errors. Both errors stay in the order sent, and the second keeps
// the blanks of "  BAR  " after its prefix.
TEST(CommandLanguage, ErrorsSurviveSetPageAndKeepTheirOrder) {
  Session run;
  run.cmd("FOO", 1);
  run.cmd("SETPAGE(10,10,VERTICAL)", 2);
  run.cmd("  BAR  ", 3);
  ASSERT_EQ(run.report.error_count(), 2);
  EXPECT_EQ(run.report.error(1).line_text, "(1)   FOO");
  EXPECT_EQ(run.report.error(2).line_text, "(3)     BAR  ");  // untrimmed
}

// Only the first piece has to name an existing file; the item's arg1 still holds the whole
// argument text, ",extra" included. The contents are never checked, only that the file exists.
TEST(CommandLanguage, PictureOfAnExistingFile) {
  const test::TempFolder folder_of_test("vurna-cmd-test");
  const auto& dir = folder_of_test.path();
  const auto pic = (dir / "logo.bmp").string();
  std::ofstream(pic) << "not really a picture";
  Session run;
  run.cmd("PICTURE(" + pic + ",extra)");
  ASSERT_EQ(run.report.item_count(), 1);
  EXPECT_EQ(run.report.item(1).arg1, pic + ",extra");  // the whole argument text
  // The folder exists, yet it gives an error, so existence alone is not enough.
  run.cmd("PICTURE(" + dir.string() + ")");  // a folder is not a picture file
  EXPECT_EQ(run.report.error_count(), 1);
}

// Font sizes outside int32 are clamped to its max and min. SETPAGE accepts 1e999 without an error
// and keeps a width above 1e300, so page sizes are not clamped to int32.
TEST(CommandLanguage, EnormousNumbersNeverOverflow) {
  Session run;
  run.cmd("SETFONTSIZE(1e308)");
  run.cmd("SETFONTSIZE(-1e999)");
  ASSERT_EQ(run.report.item_count(), 2);
  EXPECT_EQ(run.report.item(1).font_size, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(run.report.item(2).font_size, std::numeric_limits<int32_t>::min());
  run.cmd("SETPAGE(1e999,-1e999,VERTICAL)");
  EXPECT_EQ(run.report.error_count(), 0);
  EXPECT_GT(run.report.page_width(), 1e300);
}

// A folder, a FIFO and /dev/zero are each refused with the same message as a missing file, so
// nothing is opened that could block or never end.
TEST(CommandLanguage, OnlyARegularFileIsAPicture) {
  const test::TempFolder folder_of_test("vurna-cmd-nonregular");
  const auto& dir = folder_of_test.path();
  // The FIFO lives in the temporary folder, so it goes away with it.
  const auto fifo = (dir / "pipe.png").string();
  ::mkfifo(fifo.c_str(), 0600);
  struct Row {
    const char* name;
    std::string path;
  };
  const Row rows[] = {
      {"a folder", dir.string()},
      {"a FIFO", fifo},
      {"a device that never ends", "/dev/zero"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Session run;
    run.cmd("PICTURE(" + r.path + ")");
    EXPECT_EQ(run.report.item_count(), 0);
    ASSERT_EQ(run.report.error_count(), 1);
    EXPECT_EQ(run.report.error(1).message, "Can not find file '" + r.path + "'");
  }
}

// With a folder, a relative first piece is joined as folder + "/" + name, and the joined path
// leads arg1, followed by any remaining text. An absolute name is used unchanged, an empty name is
// not joined, and a missing file's message names the path that was tried.
TEST(CommandLanguage, RelativePictureNamesInAFileFolder) {
  const test::TempFolder folder_of_test("vurna-cmd-folder");
  const auto& dir = folder_of_test.path();
  std::ofstream(dir / "logo.png") << "beside the report";
  const std::string folder = dir.string();
  struct Row {
    const char* name;
    const char* command;
    std::string arg1;     // the item's text, empty when rejected
    std::string message;  // the rejection, empty when accepted
  };
  const Row rows[] = {
      {"relative name beside the file", "PICTURE(logo.png)", folder + "/logo.png", ""},
      {"the rest of the text follows", "PICTURE(logo.png,x)", folder + "/logo.png,x", ""},
      {"absolute name kept", "PICTURE(/nonexistent/logo.png)", "",
       "Can not find file '/nonexistent/logo.png'"},
      {"missing relative name says where it looked", "PICTURE(gone.png)", "",
       "Can not find file '" + folder + "/gone.png'"},
      {"empty name", "PICTURE()", "", "Can not find file ''"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Session run;
    PVW_command(run.report, run.printer, 1, r.command, folder);
    if (r.message.empty()) {
      ASSERT_EQ(run.report.item_count(), 1);
      EXPECT_EQ(run.report.item(1).arg1, r.arg1);
    } else {
      ASSERT_EQ(run.report.error_count(), 1);
      EXPECT_EQ(run.report.error(1).message, r.message);
    }
  }
  // Without a folder the working folder counts, as for a conversation.
  Session run;
  // With no folder, the name resolves against the working folder, so the expected error count
  // follows whether logo.png exists there.
  run.cmd("PICTURE(logo.png)");
  EXPECT_EQ(run.report.error_count(), std::filesystem::exists("logo.png") ? 0 : 1);
}
