// Print jobs on the recording printer: page ranges, copies and collation,
// and Cancel between pages.
#include <gtest/gtest.h>

#include <sstream>

#include "output/print_job.h"
#include "tests/output/recording_devices.h"
#include "tests/output/report_builder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// A printer with a choice of pages and copies, as a dialog leaves it.
class ChoosingPrinter : public RecordingPrinter {
 public:
  // The choice that print_job reads, as though a dialog had set it.
  PrintChoice choice;
  // When true, the device makes the copies itself, so one set of pages is sent (see "copies left
  // to the spooler").
  bool spooler = false;
  // Counts calls to abandon_document.
  int abandoned = 0;
  PrintChoice print_choice() const override { return choice; }
  bool makes_copies() const override { return spooler; }
  void abandon_document() override { ++abandoned; }
};

// The texts printed, page by page ("|" between pages), the page break's
// blank left out.
std::string printed(const RecordingPrinter& printer) {
  // For example, a four-page report gives "a|b|c|d": a "|" marks each new_page call between pages,
  // and a lone " " text is the page break's blank, so it is skipped.
  std::string out;
  for (const Call& c : printer.calls) {
    if (c.op == "new_page") out += "|";
    if (c.op == "text" && c.text != " ") out += c.text;
  }
  return out;
}

// The calls that drew document page n, each with its state, in order; the
// page break's own new_page left out.
std::vector<std::string> page_calls(const RecordingPrinter& printer, int n) {
  std::vector<std::string> out;
  for (const Call& c : printer.calls) {
    // Calls of other pages and the job-level calls are dropped, so the same page printed at
    // different points in a job compares equal.
    if (c.page != n || c.op == "new_page" || c.op == "end_document") continue;
    std::ostringstream line;
    // Each call becomes one line holding its points, font flags and line width, so an equal
    // comparison also means equal drawing state.
    line << c.op << " '" << c.text << "' " << c.x << "," << c.y << " " << c.x2 << "," << c.y2
         << " " << c.font.name << " " << c.font.size << (c.font.bold ? " bold" : "")
         << (c.font.italic ? " italic" : "") << (c.font.underline ? " underline" : "")
         << " width " << c.width;
    out.push_back(line.str());
  }
  return out;
}

// Four pages: a, b, c, d. Width 3 is set on page 1 and width 7 on page 3, and page 4 draws a line.
const std::initializer_list<std::string_view> kFourPages = {
    "SETLINEWIDTH(3)", "PRINT(a)", "PAGE", "PRINT(b)", "PAGE", "SETLINEWIDTH(7)", "PRINT(c)",
    "PAGE", "PRINT(d)", "LINE(10,10)"};

}  // namespace

// Cases check these rules. Spans past the end are cut off. Overlapping spans print each page once,
// in report order. Collated copies repeat the set, uncollated ones repeat each page. A device that
// makes its own copies gets one set. Odd and Even filter by the report's page number within the
// spans.
TEST(PrintJob, PagesCopiesAndCollation) {
  using Set = PrintChoice::PageSet;
  const struct {
    const char* name;
    std::vector<PageSpan> pages;
    int copies;
    bool collate, spooler;
    std::string texts;
    Set page_set = Set::All;
  } cases[] = {
      {"the whole report", {}, 1, true, false, "a|b|c|d"},
      {"pages 2 to 3", {{2, 3}}, 1, true, false, "b|c"},
      {"page 4 and a span past the end", {{4, 4}, {3, 99}}, 1, true, false, "c|d"},
      {"two collated copies", {{1, 2}}, 2, true, false, "a|b|a|b"},
      {"two uncollated copies", {{1, 2}}, 2, false, false, "a|a|b|b"},
      {"copies left to the spooler", {{3, 4}}, 3, false, true, "c|d"},
      {"a range outside the report", {{7, 9}}, 1, true, false, ""},
      {"odd pages", {}, 1, true, false, "a|c", Set::Odd},
      {"even pages of 2 to 4, two copies", {{2, 4}}, 2, true, false, "b|d|b|d", Set::Even},
      {"odd pages of page 2 alone: none", {{2, 2}}, 1, true, false, "", Set::Odd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new printer per case, so recorded calls never carry over.
    ChoosingPrinter printer;
    printer.choice = {c.pages, c.copies, c.collate, c.page_set};
    printer.spooler = c.spooler;
    ScriptedDialog dialog({DialogOutcome::Accepted, {}});
    EXPECT_EQ(print_job(build_report(kFourPages), printer, dialog).kind, DialogOutcome::Accepted);
    EXPECT_EQ(printed(printer), c.texts);
  }
}

// Page 4 printed alone still draws its line at width 7 and starts at (0, 0). The earlier pages'
// settings are applied without drawing them.
TEST(PrintJob, APageStartsAsItDoesInAWholePrint) {
  // Page 4 alone: the line width of the LINEWIDTH on page 3, position (0, 0)
  // after the page break's blank.
  ChoosingPrinter printer;
  printer.choice.pages = {{4, 4}};
  ScriptedDialog dialog({DialogOutcome::Accepted, {}});
  ASSERT_EQ(print_job(build_report(kFourPages), printer, dialog).kind, DialogOutcome::Accepted);
  ASSERT_GE(printer.calls.size(), 3u);
  EXPECT_EQ(printer.calls[0].op, "text");
  EXPECT_EQ(printer.calls[0].text, " ");
  EXPECT_EQ(printer.calls[1].text, "d");
  EXPECT_EQ(printer.calls[1].x, 0);
  EXPECT_EQ(printer.calls[1].y, 0);
  EXPECT_EQ(printer.calls[2].op, "line");
  EXPECT_EQ(printer.calls[2].width, 7);
}

TEST(PrintJob, APageAloneIsThatPageOfTheWholePrint) {
  // Fonts and widths change on every page; page 3 draws nothing but its
  // page break's blank.
  const Report report = build_report(
      {"SETFONTUNDERLINE(ON)", "SETLINEWIDTH(3)", "GOTOXY(4,4)", "PRINT(a)", "LINE(5,5)", "PAGE",
       "SETFONTBOLD(ON)", "SETFONTSIZE(14)", "PRINT(b)", "BOX(9,9)", "PAGE", "SETLINEWIDTH(7)",
       "SETFONTUNDERLINE(OFF)", "PAGE", "SETFONTNAME(Courier New)", "LINE(9,9)"});
  ChoosingPrinter whole;
  ScriptedDialog dialog({DialogOutcome::Accepted, {}});
  ASSERT_EQ(print_job(report, whole, dialog).kind, DialogOutcome::Accepted);
  ASSERT_EQ(whole.pages_in_last_document, 4);
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    ChoosingPrinter alone;
    // This state is left on the device so that the test shows print_job setting it anew, not
    // inheriting it.
    alone.set_line_width(9);  // left by an earlier print
    alone.set_current_x(30);
    // Fields in order: spans, copies, collate.
    alone.choice = {{{p, p}}, 2, true};  // two copies: the second opens as a later page
    ASSERT_EQ(print_job(report, alone, dialog).kind, DialogOutcome::Accepted);
    ASSERT_EQ(alone.pages_in_last_document, 2);
    EXPECT_EQ(page_calls(alone, 1), page_calls(whole, p));
    EXPECT_EQ(page_calls(alone, 2), page_calls(whole, p));
  }
  // The blank that opens page 2 is underlined, as the PAGE item before it.
  ASSERT_FALSE(page_calls(whole, 2).empty());
  // Underline and width 3 come from page 1, and this blank comes before page 2's bold and size 14
  // take effect.
  EXPECT_EQ(page_calls(whole, 2)[0], "text ' ' 0,0 0,0 Arial 10 underline width 3");
}

// An empty report, or one that only moves, still gives one page. Choosing pages 1 and 3 gives two
// pages in a single document.
TEST(PrintJob, EveryChosenPageComesOutEvenWhenNothingIsDrawnOnIt) {
  const struct {
    const char* name;
    std::initializer_list<std::string_view> commands;
    std::vector<PageSpan> pages;
    int pages_out;
  } cases[] = {
      {"an empty report", {}, {}, 1},
      {"a report that only moves", {"GOTOXY(10,10)", "SETFONTBOLD(ON)"}, {}, 1},
      {"an empty first page chosen", {"GOTOXY(1,1)", "PAGE", "PRINT(b)"}, {{1, 1}}, 1},
      {"an empty first page twice", {"PAGE", "PRINT(b)", "PAGE"}, {{1, 1}, {3, 3}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChoosingPrinter printer;
    printer.choice.pages = c.pages;
    ScriptedDialog dialog({DialogOutcome::Accepted, {}});
    ASSERT_EQ(print_job(build_report(c.commands), printer, dialog).kind, DialogOutcome::Accepted);
    EXPECT_EQ(printer.documents, 1);
    EXPECT_EQ(printer.pages_in_last_document, c.pages_out);
  }
}

// The progress callback is called only when the dialog was accepted, once per page (four here),
// and the dialog has been shown exactly once by the first call.
TEST(PrintJob, ProgressOnlyAfterTheDialogWasAccepted) {
  for (const DialogOutcome& answer : {DialogOutcome{DialogOutcome::Cancelled, {}},
                                      DialogOutcome{DialogOutcome::Failed, "no printer"},
                                      DialogOutcome{DialogOutcome::Accepted, {}}}) {
    ChoosingPrinter printer;
    ScriptedDialog dialog(answer);
    std::vector<int> shown_at_progress;
    (void)print_job(build_report(kFourPages), printer, dialog, [&](int64_t, int64_t) {
      shown_at_progress.push_back(dialog.shown);
      return true;
    });
    const std::vector<int> expected =
        answer.kind == DialogOutcome::Accepted ? std::vector<int>{1, 1, 1, 1} : std::vector<int>{};
    EXPECT_EQ(shown_at_progress, expected) << answer.kind;
  }
}

TEST(PrintJob, CancelAbandonsTheDocument) {
  ChoosingPrinter printer;
  ScriptedDialog dialog({DialogOutcome::Accepted, {}});
  std::vector<int64_t> seen;
  // done × 10 + all puts both numbers in one value: 14 means page 1 of 4. Returning false when
  // done reaches 2 stops the job.
  const DialogOutcome got = print_job(build_report(kFourPages), printer, dialog, [&](int64_t done, int64_t all) {
    seen.push_back(done * 10 + all);
    return done < 2;
  });
  EXPECT_EQ(got.kind, DialogOutcome::Cancelled);
  EXPECT_EQ(seen, (std::vector<int64_t>{14, 24}));
  EXPECT_EQ(printer.abandoned, 1);
  // After the cancel, abandon_document was called once and no document was finished.
  EXPECT_EQ(printer.documents, 0);
}

// "4-" runs to INT32_MAX and "-2" starts at 1. Reversed spans, page 0, an empty item, a
// non-number, empty text, a lone dash and a number too large are refused with an error.
TEST(PrintJob, PageListsParse) {
  const struct {
    const char* text;
    bool ok;
    std::vector<PageSpan> spans;
  } cases[] = {
      {"2-5,9", true, {{2, 5}, {9, 9}}},
      {"3", true, {{3, 3}}},
      {"4-", true, {{4, INT32_MAX}}},
      {"-2", true, {{1, 2}}},
      {"5-2", false, {}},
      {"0", false, {}},
      {"1,,2", false, {}},
      {"x", false, {}},
      {"", false, {}},
      {"-", false, {}},
      {"99999999999", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<PageSpan> spans;
    std::string error;
    EXPECT_EQ(parse_page_spans(c.text, spans, error), c.ok);
    // Spans are compared only on success. On failure, only a non-empty error is required.
    if (c.ok) EXPECT_EQ(spans, c.spans);
    else EXPECT_FALSE(error.empty());
  }
}
