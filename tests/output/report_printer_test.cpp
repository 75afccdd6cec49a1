// The report printer's rules, on a recording printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "output/printer_routines.h"
#include "output/report_printer.h"
#include "tests/output/recording_devices.h"
#include "tests/output/report_builder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// The answer of a dialog the user accepted, with an empty description.
const DialogOutcome kOk{DialogOutcome::Accepted, {}};

// Prints the whole report through a dialog that accepts, and returns the recording printer so a
// test can read its calls. EXPECT rather than ASSERT, so the recording is still returned if the
// outcome differs.
RecordingPrinter print(const Report& report) {
  RecordingPrinter printer;
  ScriptedDialog dialog(kOk);
  EXPECT_EQ(RPT_printall(report, printer, dialog).kind, DialogOutcome::Accepted);
  return printer;
}

// Puts a call's two points in one vector, so a mismatch shows all four values at once.
std::vector<double> corners(const Call& c) { return {c.x, c.y, c.x2, c.y2}; }

}  // namespace

// The report is landscape and the printer's line width is set to 3 beforehand, so the later checks
// show that a cancelled or failed dialog leaves the printer untouched. The failure's description
// passes through unchanged.
TEST(ReportPrinter, CancelOrFailurePrintsNothingAndChangesNothing) {
  const Report report = build_report({"SETPAGE(80,60,HORIZONTAL)", "PRINT(a)", "PAGE"});
  for (const DialogOutcome& answer :
       {DialogOutcome{DialogOutcome::Cancelled, {}},
        DialogOutcome{DialogOutcome::Failed, "no printer is available"}}) {
    RecordingPrinter printer;
    printer.set_line_width(3);
    ScriptedDialog dialog(answer);
    const DialogOutcome got = RPT_printall(report, printer, dialog);
    EXPECT_EQ(got.kind, answer.kind);
    EXPECT_EQ(got.description, answer.description);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_TRUE(printer.calls.empty());
    EXPECT_EQ(printer.orientation(), kPortrait);
    EXPECT_FALSE(printer.scale_set);
    EXPECT_FALSE(printer.fill_transparent);
    EXPECT_EQ(printer.line_width, 3);
  }
}

// Even an empty report counts one page: the dialog is still shown, and end_document is the only
// call, with no new_page before it.
TEST(ReportPrinter, EmptyReportShowsTheDialogAndPrintsItsOneBlankPage) {
  RecordingPrinter printer;
  ScriptedDialog dialog(kOk);
  EXPECT_EQ(RPT_printall(build_report({}), printer, dialog).kind, DialogOutcome::Accepted);
  EXPECT_EQ(dialog.shown, 1);
  ASSERT_EQ(printer.calls.size(), 1u);  // nothing drawn before the end
  EXPECT_EQ(printer.calls[0].op, "end_document");
  EXPECT_EQ(printer.documents, 1);
  EXPECT_EQ(printer.pages_in_last_document, 1);
}

// HORIZONTAL in any letter case gives landscape; every other word, including "landscape", one with
// a trailing blank, and an empty one, gives portrait. Either way the dialog's own choice is
// overridden.
TEST(ReportPrinter, ReportOrientationWinsOverTheDialog) {
  const std::pair<const char*, int> cases[] = {
      {"SETPAGE(80,60,HORIZONTAL)", kLandscape}, {"SETPAGE(80,60,horizontal)", kLandscape},
      {"SETPAGE(80,60,Horizontal)", kLandscape}, {"SETPAGE(80,60,VERTICAL)", kPortrait},
      {"SETPAGE(80,60,landscape)", kPortrait},   {"SETPAGE(80,60,HORIZONTAL )", kPortrait},
      {"SETPAGE(80,60,)", kPortrait}};
  for (const auto& [setpage, expected] : cases) {
    const Report report = build_report({setpage, "PRINT(a)"});
    for (int picked : {kPortrait, kLandscape}) {
      RecordingPrinter printer;
      // The dialog is given the printer and an orientation to set on it, standing for what the
      // user picked.
      ScriptedDialog dialog(kOk, printer, picked);
      ASSERT_EQ(RPT_printall(report, printer, dialog).kind, DialogOutcome::Accepted);
      EXPECT_EQ(printer.orientation(), expected) << setpage << ", dialog picked " << picked;
    }
  }
}

// The scale runs from (1, 1) to the page size rounded half to even: 80.5 gives 80, 81.5 gives 82,
// and 60.5 gives 60. Negative sizes are kept, and 3e9 is clamped to 2147483647.
TEST(ReportPrinter, ScaleFromWholePageSizeAndTransparentFill) {
  struct Case {
    const char* setpage;
    double w, h;
  } cases[] = {{"SETPAGE(80.5,60,VERTICAL)", 80, 60},
               {"SETPAGE(81.5,60.5,VERTICAL)", 82, 60},
               {"SETPAGE(100000,-100000,VERTICAL)", 100000, -100000},
               {"SETPAGE(3e9,60,VERTICAL)", 2147483647, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setpage);
    const RecordingPrinter printer = print(build_report({c.setpage}));
    EXPECT_TRUE(printer.scale_set);
    EXPECT_EQ(std::vector<double>({printer.scale_x1, printer.scale_y1, printer.scale_x2,
                                   printer.scale_y2}),
              std::vector<double>({1, 1, c.w, c.h}));
    EXPECT_TRUE(printer.fill_transparent);
  }
}

TEST(ReportPrinter, PositionsAreWholeUnits) {
  struct Case {
    const char* name;
    std::initializer_list<std::string_view> commands;
    std::vector<std::pair<std::string, std::pair<double, double>>> expected;
  } cases[] = {
      {"goto rounds half to even",
       {"GOTOXY(10.5,5)", "PRINT(a)", "GOTOXY(11.5,5.5)", "PRINT(b)"},
       {{"a", {10, 5}}, {"b", {12, 6}}}},
      {"the next print starts at x 0, one line down",
       {"GOTOXY(10,5)", "PRINT(a)", "PRINT(b)"},
       {{"a", {10, 5}}, {"b", {0, 7}}}},
      {"printat and printto", {"PRINTAT(2.5,a)", "PRINTTO(40,Total)"},
       {{"a", {2, 0}}, {"Total", {35, 2}}}},
      {"skip(0) one line, skip(-1) none, skip(2) three",
       {"SKIP(0)", "SKIP(-1)", "PRINT(a)", "SKIP(2)"},
       {{"", {0, 0}}, {"a", {0, 2}}, {"", {0, 4}}, {"", {0, 6}}, {"", {0, 8}}}},
      {"values past 16 bits stay as they are, as on the sheet",
       {"GOTOXY(40000,-40000)", "PRINT(a)", "PRINTAT(1e9,b)", "PRINTTO(-70000,c)"},
       {{"a", {40000, -40000}}, {"b", {1e9, -39998}}, {"c", {-70001, -39996}}}},
      {"values past 32 bits are clamped, never wrapped",
       {"GOTOXY(3e9,-3e9)", "PRINT(a)", "PRINTAT(-1e300,b)"},
       {{"a", {2147483647, -2147483648.0}}, {"b", {-2147483648.0, -2147483646.0}}}},
  };
  // Unlike the sheet, the printer rounds GOTOXY too: 11.5 and 5.5 give (12, 6). Each line is 2
  // units, so b at y -39998 is -40000 + 2. A clamped y of -2147483648 plus one line gives
  // -2147483646.
  for (const Case& c : cases) {
    const RecordingPrinter printer = print(build_report(c.commands));
    std::vector<std::pair<std::string, std::pair<double, double>>> got;
    for (const Call& t : printer.of("text")) got.push_back({t.text, {t.x, t.y}});
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(ReportPrinter, LinesAndBoxesFromTheWholeCurrentPosition) {
  // Size 13 gives a line of 2.6 units: after the print y is 7.6, and the
  // box's first corner takes it to 8.
  const RecordingPrinter printer =
      print(build_report({"GOTOXY(3,5)", "SETFONTSIZE(13)", "PRINT(a)", "BOX(20.5,30)",
                          "LINE(40000,3.5)", "GOTOXY(1,1)", "BOX(-40000,2)"}));
  // The line starts at the box's far corner (20, 30), and 3.5 rounds half to even to 4; the second
  // box starts at the GOTOXY point (1, 1).
  const auto boxes = printer.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(corners(boxes[0]), std::vector<double>({0, 8, 20, 30}));
  EXPECT_EQ(corners(boxes[1]), std::vector<double>({1, 1, -40000, 2}));
  const auto lines = printer.of("line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(corners(lines[0]), std::vector<double>({20, 30, 40000, 4}));
}

// Traced through the width calls: 0 and -2 give 1, 7 stays 7, and 1e9 is clamped to 32767.
TEST(ReportPrinter, LineWidthAtLeastOneAndNotTakenFromAnEarlierPrint) {
  const Report report = build_report({"LINE(1,1)", "SETLINEWIDTH(0)", "LINE(2,2)",
                                      "SETLINEWIDTH(7)", "LINE(3,3)", "SETLINEWIDTH(-2)",
                                      "LINE(4,4)", "SETLINEWIDTH(1e9)", "LINE(5,5)"});
  RecordingPrinter printer;
  printer.set_line_width(4);  // left by an earlier print
  ScriptedDialog dialog(kOk);
  ASSERT_EQ(RPT_printall(report, printer, dialog).kind, DialogOutcome::Accepted);
  std::vector<int> widths;
  for (const Call& l : printer.of("line")) widths.push_back(l.width);
  // A document starts with width 1, so that a print does not depend on
  // what another window printed before.
  EXPECT_EQ(widths, (std::vector<int>{1, 1, 7, 1, 32767}));
}

// Each PAGE gives new_page and then one blank " " text at the origin, so two PAGEs in a row make
// an empty page, and a final PAGE still adds a fourth page.
TEST(ReportPrinter, PageItemsBreakPagesWithASingleBlank) {
  const RecordingPrinter printer = print(
      build_report({"GOTOXY(10,10)", "PRINT(a)", "PAGE", "PAGE", "PRINT(b)", "PAGE"}));
  std::vector<std::string> seen;
  for (const Call& c : printer.calls)
    seen.push_back(c.op + ":" + c.text + "@" + std::to_string(c.page) + "(" +
                   std::to_string(static_cast<int>(c.x)) + "," +
                   std::to_string(static_cast<int>(c.y)) + ")");
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "text:a@1(10,10)", "new_page:@2(0,0)", "text: @2(0,0)", "new_page:@3(0,0)",
                      "text: @3(0,0)", "text:b@3(0,0)", "new_page:@4(0,0)", "text: @4(0,0)",
                      "end_document:@4(0,0)"}));
  EXPECT_EQ(printer.documents, 1);
  EXPECT_EQ(printer.pages_in_last_document, 4);
}

// Size 11.5 rounds half to even to 12, and Arial is the starting font. Italic is never switched,
// so it stays off.
TEST(ReportPrinter, FontsAtFullSizeFromEveryItem) {
  const RecordingPrinter printer = print(build_report(
      {"SETFONTSIZE(10)", "PRINT(a)", "SETFONTSIZE(11.5)", "SETFONTNAME(Courier New)",
       "SETFONTBOLD(on)", "SETFONTUNDERLINE(ON)", "PRINT(b)"}));
  const auto t = printer.of("text");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].font.size, 10);
  EXPECT_EQ(t[0].font.name, "Arial");
  EXPECT_EQ(t[1].font.size, 12);
  EXPECT_EQ(t[1].font.name, "Courier New");
  EXPECT_TRUE(t[1].font.bold);  // the item's own state: "on" reads as ON there
  EXPECT_TRUE(t[1].font.underline);
  EXPECT_FALSE(t[1].font.italic);
}

// Only "ON" and "OFF" exactly change a switch; lowercase, a leading blank, an empty word or any
// other word leaves the starting value.
TEST(PrinterRoutines, SwitchWordsAreExactlyOnOrOff) {
  const std::pair<const char*, int> cases[] = {
      // -1: unchanged
      {"ON", 1}, {"OFF", 0}, {"on", -1}, {"off", -1}, {" ON", -1}, {"", -1}, {"YES", -1}};
  for (const auto& [word, expected] : cases) {
    for (bool start : {false, true}) {
      RecordingPrinter p;
      p.font.bold = p.font.italic = p.font.underline = start;
      prn_bold(p, word);
      prn_italic(p, word);
      prn_underline(p, word);
      // -1 means the switch keeps the value it started with.
      const bool want = expected == -1 ? start : expected == 1;
      EXPECT_EQ(p.font.bold, want) << word;
      EXPECT_EQ(p.font.italic, want) << word;
      EXPECT_EQ(p.font.underline, want) << word;
    }
    RecordingPrinter p;
    // Starting from landscape, only "OFF" switches to portrait; every other word leaves landscape
    // in place.
    p.set_orientation(kLandscape);
    prn_orientation(p, word);
    EXPECT_EQ(p.orientation(), expected == 0 ? kPortrait : kLandscape) << word;
  }
}

// The blank " " text is the same mark that a PAGE item leaves on each new page.
TEST(PrinterRoutines, NewPageLeavesThePositionAtTheOrigin) {
  RecordingPrinter p;
  p.set_current_x(20);
  p.set_current_y(30);
  prn_new_page(p);
  EXPECT_EQ(p.current_x(), 0);
  EXPECT_EQ(p.current_y(), 0);
  ASSERT_EQ(p.of("text").size(), 1u);
  EXPECT_EQ(p.of("text")[0].text, " ");
}

TEST(ReportPrinter, PicturesAtNaturalSizeAndSkippedWhenUnreadable) {
  const std::string path = ::testing::TempDir() + "vurna_print_picture.png";
  // The file exists only so that PICTURE is accepted, and it is deleted before printing; what gets
  // drawn depends only on each printer's pictures map.
  std::ofstream(path) << "stand-in";
  Report r = build_report({"GOTOXY(7,8)"});
  StandInPrinter stand_in;
  PVW_command(r, stand_in, 2, "PICTURE(" + path + ")");
  PVW_command(r, stand_in, 3, "PRINT(after)");
  std::remove(path.c_str());

  RecordingPrinter readable;
  readable.pictures[path] = {1440, 720};
  ScriptedDialog dialog(kOk);
  ASSERT_EQ(RPT_printall(r, readable, dialog).kind, DialogOutcome::Accepted);
  ASSERT_EQ(readable.of("picture").size(), 1u);
  // The second pair is the picture's 1440 by 720 size as the printer reports it, not a far corner.
  EXPECT_EQ(corners(readable.of("picture")[0]), std::vector<double>({7, 8, 1440, 720}));
  EXPECT_EQ(readable.of("text")[0].x, 7);  // the position stays

  RecordingPrinter unreadable;
  ASSERT_EQ(RPT_printall(r, unreadable, dialog).kind, DialogOutcome::Accepted);
  EXPECT_TRUE(unreadable.of("picture").empty());
  ASSERT_EQ(unreadable.of("text").size(), 1u);
  EXPECT_EQ(unreadable.of("text")[0].text, "after");
  EXPECT_EQ(unreadable.documents, 1);
}

TEST(ReportPrinter, FailedDocumentsReported) {
  // Overrides output_error so the printer reports a write failure once the document ends.
  struct FailingPrinter : RecordingPrinter {
    std::string output_error() const override { return "Cannot write the file 'x.pdf'"; }
  };
  const Report report = build_report({"PRINT(a)", "PAGE", "PRINT(b)"});
  FailingPrinter printer;
  ScriptedDialog dialog(kOk);
  const DialogOutcome got = RPT_printall(report, printer, dialog);
  EXPECT_EQ(got.kind, DialogOutcome::Failed);
  EXPECT_EQ(got.description, "Cannot write the file 'x.pdf'");
  // Both pages are printed before the failure is reported.
  EXPECT_EQ(printer.pages_in_last_document, 2);
}

TEST(ReportPrinter, HugeSkipsMoveInOneStepPastThePage) {
  // SKIP(1e9) is 1e9 + 1 lines of 2 units, as on the sheet.
  const RecordingPrinter printer = print(build_report({"SKIP(1e9)", "PRINT(after)"}));
  const auto t = printer.of("text");
  // 256 blank lines are drawn one by one, then the rest of the move happens in a single step, so
  // "after" is the 257th text.
  ASSERT_EQ(t.size(), 257u);
  EXPECT_EQ(t.back().text, "after");
  EXPECT_DOUBLE_EQ(t.back().y, (1e9 + 1) * 2);
}
