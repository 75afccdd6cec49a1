// Print jobs on the recording printer: page ranges, copies and collation,
// and Cancel between pages.
#include <gtest/gtest.h>

#include "output/print_job.h"
#include "recording_devices.h"
#include "report_builder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// A printer with a choice of pages and copies, as a dialog leaves it.
class ChoosingPrinter : public RecordingPrinter {
 public:
  PrintChoice choice;
  bool spooler = false;
  int abandoned = 0;
  PrintChoice print_choice() const override { return choice; }
  bool makes_copies() const override { return spooler; }
  void abandon_document() override { ++abandoned; }
};

// The texts printed, page by page ("|" between pages), the page break's
// blank left out.
std::string printed(const RecordingPrinter& printer) {
  std::string out;
  for (const Call& c : printer.calls) {
    if (c.op == "new_page") out += "|";
    if (c.op == "text" && c.text != " ") out += c.text;
  }
  return out;
}

const std::initializer_list<std::string_view> kFourPages = {
    "SETLINEWIDTH(3)", "PRINT(a)", "PAGE", "PRINT(b)", "PAGE", "SETLINEWIDTH(7)", "PRINT(c)",
    "PAGE", "PRINT(d)", "LINE(10,10)"};

}  // namespace

TEST(PrintJob, PagesCopiesAndCollation) {
  const struct {
    const char* name;
    std::vector<PageSpan> pages;
    int copies;
    bool collate, spooler;
    std::string texts;
  } cases[] = {
      {"the whole report", {}, 1, true, false, "a|b|c|d"},
      {"pages 2 to 3", {{2, 3}}, 1, true, false, "b|c"},
      {"page 4 and a span past the end", {{4, 4}, {3, 99}}, 1, true, false, "c|d"},
      {"two collated copies", {{1, 2}}, 2, true, false, "a|b|a|b"},
      {"two uncollated copies", {{1, 2}}, 2, false, false, "a|a|b|b"},
      {"copies left to the spooler", {{3, 4}}, 3, false, true, "c|d"},
      {"a range outside the report", {{7, 9}}, 1, true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChoosingPrinter printer;
    printer.choice = {c.pages, c.copies, c.collate};
    printer.spooler = c.spooler;
    ScriptedDialog dialog({DialogOutcome::Accepted, {}});
    EXPECT_EQ(print_job(build_report(kFourPages), printer, dialog).kind, DialogOutcome::Accepted);
    EXPECT_EQ(printed(printer), c.texts);
  }
}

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

TEST(PrintJob, CancelAbandonsTheDocument) {
  ChoosingPrinter printer;
  ScriptedDialog dialog({DialogOutcome::Accepted, {}});
  std::vector<int64_t> seen;
  const DialogOutcome got = print_job(build_report(kFourPages), printer, dialog, [&](int64_t done, int64_t all) {
    seen.push_back(done * 10 + all);
    return done < 2;
  });
  EXPECT_EQ(got.kind, DialogOutcome::Cancelled);
  EXPECT_EQ(seen, (std::vector<int64_t>{14, 24}));
  EXPECT_EQ(printer.abandoned, 1);
  EXPECT_EQ(printer.documents, 0);
}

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
    if (c.ok) EXPECT_EQ(spans, c.spans);
    else EXPECT_FALSE(error.empty());
  }
}
