/*
 * Checks the in-memory Report model. RPT_start resets the report, and each RPT_ call appends an
 * item carrying its arguments plus a copy of the current page and font state. PAGE items open new
 * pages, tags attach to the newest item, and the error list survives restarts. Each test starts
 * from the same 80 by 60 vertical report.
 */
#include <gtest/gtest.h>

#include "report/report.h"

using namespace vurna;

namespace {
Report fresh() {
  Report r;
  r.RPT_start(80, 60, "VERTICAL");
  return r;
}
}  // namespace

TEST(ReportModel, FreshReport) {
  const Report r = fresh();
  EXPECT_EQ(r.item_count(), 0);
  EXPECT_EQ(r.page_count(), 1);
  // Page 1 starts at item 1 even while there are no items.
  EXPECT_EQ(r.page_start(1), 1);
  EXPECT_EQ(r.page_width(), 80);
  EXPECT_EQ(r.page_height(), 60);
  EXPECT_EQ(r.orientation(), "VERTICAL");
  EXPECT_EQ(r.cur_font_name(), "Arial");
  EXPECT_EQ(r.cur_font_size(), 10);
  EXPECT_FALSE(r.cur_bold() || r.cur_italic() || r.cur_underline());
}

TEST(ReportModel, ItemFieldsAndArgumentPlacement) {
  Report r = fresh();
  r.RPT_print("Hello");
  r.RPT_printat("40", "Total");
  r.RPT_gotoxy("40", "12");
  r.RPT_printto(" 7 ", "x");
  const ReportItem a = r.item(1);
  EXPECT_EQ(a.kind_text(), "PRINT");
  EXPECT_EQ(a.arg1, "Hello");
  EXPECT_EQ(a.arg2, "");
  EXPECT_EQ(a.tag, "");
  EXPECT_EQ(a.page, 1);
  EXPECT_EQ(a.font_name, "Arial");
  EXPECT_EQ(a.font_size, 10);
  EXPECT_FALSE(a.bold || a.italic || a.underline);
  // RPT_printat keeps the text in arg1 and the position in arg2, while RPT_gotoxy keeps x in arg1
  // and y in arg2.
  EXPECT_EQ(r.item(2).arg1, "Total");
  EXPECT_EQ(r.item(2).arg2, "40");
  EXPECT_EQ(r.item(3).arg1, "40");
  EXPECT_EQ(r.item(3).arg2, "12");
  EXPECT_EQ(r.item(4).arg2, " 7 ");  // stored as received
}

TEST(ReportModel, FontSizeRoundsHalfToEvenInItemsButKeepsFraction) {
  // Item 1 is the size item itself. Its arg1 keeps the text as given while font_size is rounded
  // half to even, so 10.5 gives 10 and 11.5 gives 12. The report's own current size keeps the
  // fraction.
  const std::pair<const char*, int> cases[] = {{"10.5", 10}, {"11.5", 12}, {"9.6", 10}, {"10.50", 10}};
  for (const auto& [text, whole] : cases) {
    Report r = fresh();
    r.RPT_size(text);
    r.RPT_print("x");
    EXPECT_EQ(r.item(1).arg1, text);
    EXPECT_EQ(r.item(1).font_size, whole);
    EXPECT_EQ(r.item(2).font_size, whole);
  }
  Report r = fresh();
  r.RPT_size("10.5");
  EXPECT_EQ(r.cur_font_size(), 10.5);
}

TEST(ReportModel, SwitchWords) {
  // Only the word on, in any letter case, turns a switch on. Anything else, including 1, a padded
  // ON or an empty word, turns it off.
  const std::pair<const char*, bool> cases[] = {
      {"on", true}, {"On", true}, {"ON", true}, {"OFF", false}, {"1", false},
      {"ON ", false}, {" ON", false}, {"", false}};
  for (const auto& [word, on] : cases) {
    Report r = fresh();
    r.RPT_bold(word);
    r.RPT_italic(word);
    r.RPT_underline(word);
    EXPECT_EQ(r.cur_bold(), on) << word;
    EXPECT_EQ(r.item(1).bold, on) << word;  // the BOLD item carries the new state
    // Item 3 is the UNDERLINE item, which carries the italic state set by item 2 as well as its
    // own underline.
    EXPECT_EQ(r.item(3).italic, on);
    EXPECT_EQ(r.item(3).underline, on);
  }
}

TEST(ReportModel, FontStateIsCopiedIntoEachItem) {
  Report r = fresh();
  r.RPT_font("Courier New");
  r.RPT_print("a");
  r.RPT_font("Times New Roman");
  r.RPT_print("b");
  EXPECT_EQ(r.item(1).font_name, "Courier New");
  EXPECT_EQ(r.item(2).font_name, "Courier New");
  EXPECT_EQ(r.item(3).font_name, "Times New Roman");
  EXPECT_EQ(r.item(4).font_name, "Times New Roman");
}

TEST(ReportModel, PagesAndPageStarts) {
  Report r = fresh();
  r.RPT_print("a");
  r.RPT_page();
  r.RPT_print("b");
  // A PAGE item belongs to the page it ends, and the next page starts at the following item. A
  // PAGE as the last item opens a page whose start is one past the last item.
  EXPECT_EQ(r.item(2).kind, ItemKind::Page);
  EXPECT_EQ(r.item(2).page, 1);
  EXPECT_EQ(r.item(3).page, 2);
  EXPECT_EQ(r.page_count(), 2);
  EXPECT_EQ(r.page_start(2), 3);

  Report e = fresh();
  e.RPT_page();
  EXPECT_EQ(e.item(1).page, 1);
  EXPECT_EQ(e.page_count(), 2);
  EXPECT_EQ(e.page_start(2), e.item_count() + 1);
}

TEST(ReportModel, TagsOnlyTheNewestItem) {
  Report r = fresh();
  // A tag given before any item exists is dropped without creating an item.
  r.RPT_tag("x");
  EXPECT_EQ(r.item_count(), 0);
  r.RPT_print("a");
  r.RPT_print("b");
  r.RPT_tag("hot");
  EXPECT_EQ(r.item(1).tag, "");
  EXPECT_EQ(r.item(2).tag, "hot");
  EXPECT_TRUE(r.item(2).tagged());
  // Tagging with only spaces leaves the item untagged.
  r.RPT_tag("  ");
  EXPECT_FALSE(r.item(2).tagged());
}

TEST(ReportModel, RestartKeepsErrorsAndPaper) {
  Report r = fresh();
  r.paper_width = 11906;
  r.PVW_adderror("(1)   X", "Unrecognized Command");
  r.RPT_bold("ON");
  r.RPT_print("a");
  r.RPT_page();
  // RPT_start clears items, pages and font state but keeps the error list and paper_width. The
  // orientation keeps the case it was given, and horizontal still counts as landscape.
  r.RPT_start(100, 50, "horizontal");
  EXPECT_EQ(r.error_count(), 1);
  EXPECT_EQ(r.paper_width, 11906);
  EXPECT_EQ(r.item_count(), 0);
  EXPECT_EQ(r.page_count(), 1);
  EXPECT_FALSE(r.cur_bold());
  EXPECT_EQ(r.orientation(), "horizontal");
  EXPECT_TRUE(r.landscape());
}

TEST(ReportModel, ErrorList) {
  Report r = fresh();
  r.PVW_adderror("(1)   A", "one");
  // PVW_inierror empties the list. PVW_inferror is 1-based and gives an empty text for 0 or for an
  // index past the end.
  r.PVW_inierror();
  r.PVW_adderror("(2)   B", "Parameter type mismatch");
  EXPECT_EQ(r.error_count(), 1);
  EXPECT_EQ(r.PVW_inferror(1), "Parameter type mismatch");
  EXPECT_EQ(r.PVW_inferror(0), "");
  EXPECT_EQ(r.PVW_inferror(2), "");
}

TEST(ReportModel, LongTextsAndManyItemsStayIntact) {
  Report r = fresh();
  const std::string long_text(100000, 'x');
  // Every thousandth item carries the 100000-byte text, so item 19001, made when i is 19000, must
  // give it back whole.
  for (int i = 0; i < 20000; ++i) r.RPT_print(i % 1000 == 0 ? long_text : "item " + std::to_string(i));
  ASSERT_EQ(r.item_count(), 20000);
  EXPECT_EQ(r.item(1).arg1, long_text);
  EXPECT_EQ(r.item(2).arg1, "item 1");
  EXPECT_EQ(r.item(19999).arg1, "item 19998");
  EXPECT_EQ(r.item(19001).arg1, long_text);
}
