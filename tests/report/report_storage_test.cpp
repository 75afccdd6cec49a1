// How a report keeps its items: the two texts of an item come back byte for
// byte whatever their sizes (kept in the item itself, beside it, or with
// their sizes written ahead when long), and the font state of every item is
// its own however often the state goes back and forth. Rejected commands
// keep their lines and messages, shared or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report.h"

using namespace vurna;

namespace {

// A text of n bytes that differs from its neighbours and holds a NUL.
std::string text_of(size_t n, char first) {
  std::string s(n, first);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(first + i % 7);
  if (n > 2) s[n / 2] = '\0';
  return s;
}

struct SizeCase {
  const char* name;
  size_t arg1;
  size_t arg2;
};

const SizeCase kSizes[] = {
    {"both_empty", 0, 0},          {"first_only_short", 3, 0},
    {"second_only_short", 0, 5},   {"together_just_fit_in_the_item", 5, 3},
    {"together_one_past", 5, 4},   {"first_fills_the_item", 8, 0},
    {"largest_plain_sizes", 8190, 8190}, {"first_long", 8191, 2},
    {"second_long", 2, 8191},      {"both_long", 20000, 70000},
    {"long_first_empty_second", 100000, 0},
};

}  // namespace

TEST(ReportStorage, TextsOfEverySizeComeBackIntact) {
  Report r;
  r.RPT_start(80, 60, "VERTICAL");
  for (const SizeCase& c : kSizes) {
    r.RPT_gotoxy(text_of(c.arg1, 'a'), text_of(c.arg2, 'A'));
    r.RPT_tag("t");
  }
  ASSERT_EQ(r.item_count(), static_cast<int32_t>(std::size(kSizes)));
  for (size_t k = 0; k < std::size(kSizes); ++k) {
    const SizeCase& c = kSizes[k];
    const ReportItem it = r.item(static_cast<int32_t>(k + 1));
    EXPECT_EQ(it.kind, ItemKind::GotoXY) << c.name;
    EXPECT_EQ(it.arg1, text_of(c.arg1, 'a')) << c.name;
    EXPECT_EQ(it.arg2, text_of(c.arg2, 'A')) << c.name;
    EXPECT_EQ(it.tag, "t") << c.name;
  }
}

TEST(ReportStorage, EachItemKeepsTheFontStateItWasMadeIn) {
  Report r;
  r.RPT_start(80, 60, "VERTICAL");
  struct Expected {
    std::string font;
    int32_t size;
    bool bold, italic, underline;
  };
  std::vector<Expected> expected;
  for (int i = 0; i < 300; ++i) {
    const std::string font = i % 3 == 0 ? "Courier New" : (i % 3 == 1 ? "Arial" : "Tahoma");
    r.RPT_font(font);
    r.RPT_size(std::to_string(8 + i % 5) + ".5");  // halves round to even
    r.RPT_bold(i % 2 ? "ON" : "OFF");
    r.RPT_italic(i % 4 < 2 ? "on" : "off");
    r.RPT_underline(i % 7 == 0 ? "ON" : "OFF");
    r.RPT_print(std::to_string(i));
    const int whole = 8 + i % 5;
    expected.push_back({font, whole % 2 ? whole + 1 : whole, i % 2 == 1, i % 4 < 2, i % 7 == 0});
  }
  for (int i = 0; i < 300; ++i) {
    const ReportItem it = r.item(6 * (i + 1));
    const Expected& e = expected[static_cast<size_t>(i)];
    ASSERT_EQ(it.arg1, std::to_string(i));
    EXPECT_EQ(it.font_name, e.font) << i;
    EXPECT_EQ(it.font_size, e.size) << i;
    EXPECT_EQ(it.bold, e.bold) << i;
    EXPECT_EQ(it.italic, e.italic) << i;
    EXPECT_EQ(it.underline, e.underline) << i;
  }
  // A restart forgets the states: the first item is in the starting state.
  r.RPT_start(80, 60, "VERTICAL");
  r.RPT_print("x");
  EXPECT_EQ(r.item(1).font_name, "Arial");
  EXPECT_EQ(r.item(1).font_size, 10);
  EXPECT_FALSE(r.item(1).bold || r.item(1).italic || r.item(1).underline);
}

TEST(ReportStorage, ErrorEntriesKeepTheirLinesAndMessages) {
  Report r;
  r.PVW_adderror("(1)   A", "Unrecognized Command");
  r.add_rejected(2, "B(x", "Parameter type mismatch");
  r.add_rejected(3, "", "Unrecognized Command");
  r.add_rejected(2147483647, std::string(20000, 'c'), "Can not find file 'c'");
  r.add_rejected(5, "D", "Unrecognized Command");
  ASSERT_EQ(r.error_count(), 5);
  EXPECT_EQ(r.error(1).line_text, "(1)   A");
  EXPECT_EQ(r.error(2).line_text, "(2)   B(x");
  EXPECT_EQ(r.error(3).line_text, "(3)   ");
  EXPECT_EQ(r.error(4).line_text, "(2147483647)   " + std::string(20000, 'c'));
  EXPECT_EQ(r.error(5).line_text, "(5)   D");
  const char* messages[] = {"Unrecognized Command", "Parameter type mismatch",
                            "Unrecognized Command", "Can not find file 'c'",
                            "Unrecognized Command"};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(r.error(i).message, messages[i - 1]) << i;
  EXPECT_EQ(r.PVW_inferror(4), "Can not find file 'c'");

  Report moved(std::move(r));  // a moved report keeps its entries
  EXPECT_EQ(moved.error(2).message, "Parameter type mismatch");
  moved.PVW_inierror();
  EXPECT_EQ(moved.error_count(), 0);
  moved.add_rejected(1, "E", "Parameter type mismatch");
  EXPECT_EQ(moved.error(1).line_text, "(1)   E");
  EXPECT_EQ(moved.error(1).message, "Parameter type mismatch");
}
