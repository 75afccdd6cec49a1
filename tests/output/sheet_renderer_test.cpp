// The sheet renderer's rules, on a recording sheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "output/sheet_renderer.h"
#include "tests/output/recording_devices.h"
#include "tests/output/report_builder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// Equality covers the text and both coordinates; operator<< lets gtest print a mismatch in a
// readable form.
struct TextAt {
  std::string text;
  double x, y;
  friend bool operator==(const TextAt&, const TextAt&) = default;
  friend std::ostream& operator<<(std::ostream& o, const TextAt& t) {
    return o << "'" << t.text << "' at (" << t.x << ", " << t.y << ")";
  }
};

// Keeps only the text calls, in the order they were drawn.
std::vector<TextAt> texts(const RecordingSurface& sheet) {
  std::vector<TextAt> out;
  for (const Call& c : sheet.of("text")) out.push_back({c.text, c.x, c.y});
  return out;
}

// Draws one page at the given zoom on a fresh recording sheet, so nothing carries over from an
// earlier drawing.
RecordingSurface draw(const Report& report, int32_t page = 1, double zoom = 1) {
  RecordingSurface sheet;
  PVW_printpag(report, page, zoom, sheet);
  return sheet;
}

// Line height of the recording sheet at size 10.
constexpr double kLine = 2;

struct PositionCase {
  const char* name;
  std::initializer_list<std::string_view> commands;
  std::vector<TextAt> expected;
};

}  // namespace

TEST(SheetRenderer, TextPositions) {
  const PositionCase cases[] = {
      {"goto then print; the next print starts at x 0 one line down",
       {"GOTOXY(10,5)", "PRINT(Total)", "PRINT(Next)"},
       {{"Total", 10, 5}, {"Next", 0, 5 + kLine}}},
      {"goto keeps fractions", {"GOTOXY(10.5,5.25)", "PRINT(a)"}, {{"a", 10.5, 5.25}}},
      {"printat columns round half to even",
       {"PRINTAT(2.5,a)", "PRINTAT(3.5,b)", "PRINTAT(-1.5,c)"},
       {{"a", 2, 0}, {"b", 4, kLine}, {"c", -2, 2 * kLine}}},
      {"printto ends the text at the column", {"PRINTTO(40,Total)"}, {{"Total", 35, 0}}},
      {"printto measures in the item's own font",
       {"SETFONTSIZE(20)", "PRINTTO(40,Total)"},
       {{"Total", 30, 0}}},
      {"printto column rounds half to even", {"PRINTTO(40.5,ab)"}, {{"ab", 38, 0}}},
      {"skip(0) moves one line", {"SKIP(0)", "PRINT(a)"}, {{"", 0, 0}, {"a", 0, kLine}}},
      {"skip(2) moves three lines",
       {"SKIP(2)", "PRINT(a)"},
       {{"", 0, 0}, {"", 0, kLine}, {"", 0, 2 * kLine}, {"a", 0, 3 * kLine}}},
      {"skip(-1) moves nothing", {"SKIP(-1)", "PRINT(a)"}, {{"a", 0, 0}}},
      {"skip(1.5) rounds to 2: three lines",
       {"SKIP(1.5)"},
       {{"", 0, 0}, {"", 0, kLine}, {"", 0, 2 * kLine}}},
      {"line height follows the item's size",
       {"SETFONTSIZE(20)", "PRINT(a)", "SETFONTSIZE(10)", "PRINT(b)", "PRINT(c)"},
       {{"a", 0, 0}, {"b", 0, 4}, {"c", 0, 6}}},
  };
  for (const PositionCase& c : cases) {
    const Report report = build_report(c.commands);
    EXPECT_EQ(texts(draw(report)), c.expected) << c.name;
  }
}

// The font size is divided by the zoom: 11.5 rounds to 12, so zoom 2 gives 6. Each character is
// size / 10 wide, so at zoom 2 "ab" starts at 40 - 2 * 0.6 = 38.8.
TEST(SheetRenderer, TextSizeFollowsZoom) {
  const Report report = build_report({"SETFONTSIZE(11.5)", "PRINT(a)", "PRINTTO(40,ab)"});
  for (double zoom : {1.0, 2.0, 2.5, 3.5}) {
    const RecordingSurface sheet = draw(report, 1, zoom);
    const auto t = sheet.of("text");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[0].font.size, 12 / zoom) << "zoom " << zoom;
    // The column is measured in the zoomed font: the text still ends at 40.
    EXPECT_DOUBLE_EQ(t[1].x, 40 - 2 * (12 / zoom) / 10) << "zoom " << zoom;
  }
}

// Each text carries the font in force at its own item: italic and underline stay on after bold is
// switched off.
TEST(SheetRenderer, FontOfEveryItem) {
  const Report report = build_report({"PRINT(plain)", "SETFONTNAME(Courier New)",
                                      "SETFONTBOLD(on)", "SETFONTITALIC(ON)",
                                      "SETFONTUNDERLINE(ON)", "PRINT(styled)",
                                      "SETFONTBOLD(OFF)", "SETFONTNAME(Times New Roman)",
                                      "PRINT(serif)"});
  const auto t = draw(report).of("text");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].font.name, "Arial");
  EXPECT_FALSE(t[0].font.bold || t[0].font.italic || t[0].font.underline);
  EXPECT_EQ(t[1].font.name, "Courier New");
  EXPECT_TRUE(t[1].font.bold && t[1].font.italic && t[1].font.underline);
  EXPECT_EQ(t[2].font.name, "Times New Roman");
  EXPECT_FALSE(t[2].font.bold);
  EXPECT_TRUE(t[2].font.italic && t[2].font.underline);
}

TEST(SheetRenderer, LinesAndBoxesAtWholeUnitsFromTheCurrentPoint) {
  const Report report =
      build_report({"GOTOXY(10.5,5)", "BOX(20.5,30)", "LINE(3.5,4.5)", "GOTOXY(1,2)", "LINE(7,8)"});
  const RecordingSurface sheet = draw(report);
  const auto boxes = sheet.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  // The box starts at the fractional point and ends at whole units.
  EXPECT_EQ(boxes[0].x, 10.5);
  EXPECT_EQ(boxes[0].y, 5);
  EXPECT_EQ(boxes[0].x2, 20);
  EXPECT_EQ(boxes[0].y2, 30);
  const auto lines = sheet.of("line");
  ASSERT_EQ(lines.size(), 2u);
  // A line continues from the box's far corner.
  EXPECT_EQ(std::vector<double>({lines[0].x, lines[0].y, lines[0].x2, lines[0].y2}),
            std::vector<double>({20, 30, 4, 4}));
  EXPECT_EQ(std::vector<double>({lines[1].x, lines[1].y, lines[1].x2, lines[1].y2}),
            std::vector<double>({1, 2, 7, 8}));
}

// 2.5 gives 2, and 100000 is clamped to 32767.
TEST(SheetRenderer, LineWidthNeverBelowOneAndWithinSixteenBits) {
  const std::pair<const char*, int> cases[] = {
      {"SETLINEWIDTH(0)", 1}, {"SETLINEWIDTH(-3)", 1}, {"SETLINEWIDTH(5)", 5},
      {"SETLINEWIDTH(2.5)", 2}, {"SETLINEWIDTH(100000)", 32767}};
  for (const auto& [command, width] : cases) {
    const Report report = build_report({command, "LINE(10,10)"});
    const auto lines = draw(report).of("line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].width, width) << command;
  }
}

// One sheet is reused for all four drawings, so the width that page 2 sets stays on the sheet.
TEST(SheetRenderer, LineWidthCarriesOverBetweenDrawingsAndZooms) {
  const Report report = build_report({"LINE(10,10)", "PAGE", "SETLINEWIDTH(5)", "BOX(10,10)"});
  RecordingSurface sheet;
  PVW_printpag(report, 1, 1, sheet);
  EXPECT_EQ(sheet.of("line").back().width, 1);  // a fresh sheet draws with width 1
  PVW_printpag(report, 2, 1, sheet);
  EXPECT_EQ(sheet.of("box").back().width, 5);
  PVW_printpag(report, 1, 1, sheet);
  EXPECT_EQ(sheet.of("line").back().width, 5);  // page 1 has no width of its own
  PVW_printpag(report, 1, 2.5, sheet);
  EXPECT_EQ(sheet.of("line").back().width, 5);  // nor does a zoom change reset it
}

// RPT_tag marks the item just added: "total" tags "tagged", and " x " tags the line. A blank-only
// tag leaves the box untagged. Items before any tag keep the sheet's starting colour, and untagged
// items after a tag are drawn in black.
TEST(SheetRenderer, TaggedItemsInDarkBlueAndBlackAfterThem) {
  Report report = build_report({"PRINT(before)", "PRINT(tagged)"});
  StandInPrinter printer;
  report.RPT_tag("total");
  PVW_command(report, printer, 3, "PRINT(after)");
  PVW_command(report, printer, 4, "LINE(10,10)");
  report.RPT_tag(" x ");
  PVW_command(report, printer, 5, "BOX(20,20)");
  report.RPT_tag("   ");  // blanks only: not tagged
  RecordingSurface sheet;
  // Read before drawing, so the check below compares against the sheet's starting colour.
  const Rgb window_text = sheet.color;
  PVW_printpag(report, 1, 1, sheet);
  const auto t = sheet.of("text");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].color, window_text);
  EXPECT_EQ(t[1].color, kTagColor);
  EXPECT_EQ(t[2].color, kBlack);
  EXPECT_EQ(sheet.of("line")[0].color, kTagColor);
  EXPECT_EQ(sheet.of("box")[0].color, kBlack);
  EXPECT_EQ(sheet.color, kBlack);
}

// Labels are "  Page N/total", starting with two blanks. Out-of-range pages are drawn as the
// nearest real page: 0 and -7 give page 1, and 9 gives page 3. Every drawing starts with a clear.
TEST(SheetRenderer, PagesAndLabels) {
  const Report report = build_report(
      {"PRINT(one)", "PAGE", "PRINT(two)", "LINE(5,5)", "PAGE", "PRINT(three)"});
  struct Case {
    const char* name;
    int32_t asked;
    std::string label;
    std::vector<std::string> drawn;
  } cases[] = {
      {"the first page", 1, "  Page 1/3", {"one"}},
      {"a middle page", 2, "  Page 2/3", {"two"}},
      {"the last page", 3, "  Page 3/3", {"three"}},
      // Pages that do not exist draw the nearest one that does.
      {"page 0", 0, "  Page 1/3", {"one"}},
      {"a negative page", -7, "  Page 1/3", {"one"}},
      {"past the last page", 9, "  Page 3/3", {"three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSurface sheet;
    EXPECT_EQ(PVW_printpag(report, c.asked, 1, sheet), c.label);
    ASSERT_FALSE(sheet.calls.empty());
    EXPECT_EQ(sheet.calls.front().op, "clear");
    std::vector<std::string> drawn;
    for (const Call& t : sheet.of("text")) drawn.push_back(t.text);
    EXPECT_EQ(drawn, c.drawn);
  }
  EXPECT_EQ(page_label(2, 5), "  Page 2/5");
}

// An empty report still has one page: only the clear is drawn, and the current x goes back from 33
// to 0. A report that ends with PAGE has an empty second page.
TEST(SheetRenderer, EmptyPagesGiveABlankSheet) {
  RecordingSurface sheet;
  sheet.set_current_x(33);
  EXPECT_EQ(PVW_printpag(build_report({}), 1, 1, sheet), "  Page 1/1");
  ASSERT_EQ(sheet.calls.size(), 1u);
  EXPECT_EQ(sheet.calls[0].op, "clear");
  EXPECT_EQ(sheet.current_x(), 0);

  const Report ends_with_page = build_report({"PRINT(a)", "PAGE"});
  RecordingSurface last;
  EXPECT_EQ(PVW_printpag(ends_with_page, 2, 1, last), "  Page 2/2");
  EXPECT_EQ(last.calls.size(), 1u);
}

class SheetPictures : public ::testing::Test {
 protected:
  // The file lives in gtest's temporary folder; each test gets a fresh one, which TearDown
  // deletes.
  void SetUp() override {
    path_ = ::testing::TempDir() + "vurna_sheet_picture.bmp";
    std::ofstream(path_) << "stand-in";  // the command language asks only that it exists
  }
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_;
};

TEST_F(SheetPictures, PictureSizeFollowsZoomAndThePositionStays) {
  Report r = build_report({"GOTOXY(10.5,5)"});
  StandInPrinter printer;
  PVW_command(r, printer, 2, "PICTURE(" + path_ + ")");
  PVW_command(r, printer, 3, "PRINT(after)");
  ASSERT_EQ(r.error_count(), 0);
  RecordingSurface sheet;
  sheet.pictures[path_] = {1440, 720};
  PVW_printpag(r, 1, 2, sheet);
  const auto pictures = sheet.of("picture");
  ASSERT_EQ(pictures.size(), 1u);
  // 1440 by 720 twips at zoom 2 cover what 720 by 360 twips of sheet cover.
  EXPECT_EQ(std::vector<double>({pictures[0].x, pictures[0].y, pictures[0].x2, pictures[0].y2}),
            std::vector<double>({10.5, 5, 72, 36}));
  // The picture does not move the position, so "after" prints at the GOTOXY point.
  EXPECT_EQ(texts(sheet), (std::vector<TextAt>{{"after", 10.5, 5}}));
}

TEST_F(SheetPictures, PictureThatCannotBeLoadedIsSkipped) {
  Report r = build_report({"GOTOXY(3,4)"});
  StandInPrinter printer;
  PVW_command(r, printer, 2, "PICTURE(" + path_ + ")");
  PVW_command(r, printer, 3, "PRINT(after)");
  // The sheet's pictures map has no entry for the path, so loading fails and only the picture is
  // skipped.
  RecordingSurface sheet;  // knows no picture: the file cannot be read
  PVW_printpag(r, 1, 1, sheet);
  EXPECT_TRUE(sheet.of("picture").empty());
  EXPECT_EQ(texts(sheet), (std::vector<TextAt>{{"after", 3, 4}}));
}

// SKIP(n) moves n + 1 lines, but at most 256 blank lines are drawn before the rest is covered in
// one step. For 1e308 the count is clamped so that it moves 2147483647 + 1 lines.
TEST(SheetRenderer, HugeSkipsMoveInOneStepPastThePage) {
  struct Row {
    const char* name;
    const char* skip;
    double lines;  // lines the position moves
  };
  const Row rows[] = {
      {"a count past 32 bits", "SKIP(1e308)", 2147483648.0},
      {"a billion", "SKIP(1e9)", 1e9 + 1},
      {"just past the stepped lines", "SKIP(256)", 257},
      {"exactly the stepped lines", "SKIP(255)", 256},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Report report = build_report({r.skip, "PRINT(after)"});
    const auto t = texts(draw(report));
    // Blank lines drawn plus "after": SKIP(255) draws all 256 of its lines, while SKIP(256) draws
    // 256 and jumps over the last one.
    ASSERT_EQ(t.size(), static_cast<size_t>(std::min(r.lines, 256.0)) + 1);
    EXPECT_DOUBLE_EQ(t.back().y, r.lines * kLine);
    EXPECT_EQ(t.back().text, "after");
  }
}
