// Finding text in a report's items: what counts as a match, in which
// order occurrences come, and how they are counted and numbered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/text_finder.h"
#include "report/command.h"
#include "report/page_setup.h"

namespace vurna {
namespace {

// Builds a report from command lines as a file read does.
Report report_of(const std::vector<std::string>& lines) {
  // Reports are built as a file read builds them: a page of 80 by 60 in VERTICAL, then each line
  // through PVW_command with its 1-based line number.
  Report r;
  StandInPrinter printer;
  r.RPT_start(80, 60, "VERTICAL");
  int n = 0;
  for (const std::string& l : lines) PVW_command(r, printer, ++n, l);
  return r;
}

// Occurrences of an ASCII needle counted the plain way, text by text.
int count_slowly(const Report& r, const std::string& folded_needle) {
  int n = 0;
  // Items are numbered from 1 to item_count inclusive.
  for (int32_t i = 1; i <= r.item_count(); ++i) {
    std::string t(shown_text(r.item(i)));
    // Only single bytes are lowered, so this count is right only for ASCII needles.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The search resumes after the whole previous match, so occurrences never overlap: "aa" in
    // "aaaaa" counts 2, the finder's rule too.
    for (size_t at = t.find(folded_needle); at != std::string::npos;
         at = t.find(folded_needle, at + folded_needle.size()))
      ++n;
  }
  return n;
}

TEST(TextFinder, WhatMatchesInOneText) {
  struct Case {
    const char* name;
    const char* query;
    bool match_case;
    const char* text;
    std::vector<int> offsets;  // byte offsets of the occurrences
  };
  // Offsets count UTF-8 bytes: Ñ and Ú take two bytes each, so "ÑANDÚ y " is 10 bytes and the
  // second "ñandú" starts at 10; ß takes two, so "DUE" starts at 8.
  const Case cases[] = {
      {"ignores case", "total", false, "Total TOTAL total", {0, 6, 12}},
      {"keeps case when asked", "Total", true, "Total TOTAL total", {0}},
      {"never overlaps", "aa", false, "aaaaa", {0, 2}},
      {"folds letters beyond ASCII", "ñandú", false, "ÑANDÚ y ñandú", {0, 10}},
      {"exact letters beyond ASCII", "ñandú", true, "ÑANDÚ y ñandú", {10}},
      {"ASCII query in a text beyond ASCII", "due", false, "Straße DUE", {8}},
      {"empty query matches nothing", "", false, "anything", {}},
      {"text shorter than the query", "longer", false, "long", {}},
      {"no occurrence", "zebra", false, "Total due", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextFinder f(QString::fromUtf8(c.query), c.match_case);
    std::vector<int> got;
    // Every match is checked as well as its offset: with case ignored the matched bytes may differ
    // in case from the query, but never once both are folded.
    for (const TextMatch& m : f.matches_in(c.text, 1)) {
      got.push_back(m.offset);
      // The matched bytes, folded, are the query folded.
      EXPECT_EQ(QString::fromUtf8(std::string(c.text).substr(m.offset, m.length)).toCaseFolded(),
                QString::fromUtf8(c.query).toCaseFolded());
    }
    EXPECT_EQ(got, c.offsets);
    // count_in must agree with the number of matches listed, including zero for an empty query.
    EXPECT_EQ(f.count_in(c.text), static_cast<int>(c.offsets.size()));
  }
}

TEST(TextFinder, SearchesOnlyTheTextsThePageShows) {
  // Seven commands name the word, but only PRINT, PRINTAT and PRINTTO put it on the page; neither
  // the font name nor the picture's file name counts.
  const Report r = report_of({"SETFONTNAME(Total)", "PRINT(Total due)", "PRINTAT(10,total)",
                              "PRINTTO(70,TOTAL)", "GOTOXY(1,1)", "PICTURE(total.bmp)",
                              "SETFONTSIZE(12)"});
  const TextFinder f(QStringLiteral("total"), false);
  MatchCounter counter;
  counter.restart(r.item_count());
  // count_some is called with a slice of 2 until it returns true, which means the whole report has
  // been counted.
  while (!counter.count_some(f, r, 2)) {
  }
  EXPECT_EQ(counter.total(), 3);  // the font name is not on the page
  std::vector<ItemKind> kinds;
  TextMatch m = f.first_from(r, 1, 0);
  // Walking forward from the first match, the three matches come in item order.
  for (int k = 0; k < 3; ++k, m = f.next(r, m, false)) kinds.push_back(r.item(m.item).kind);
  EXPECT_EQ(kinds, (std::vector<ItemKind>{ItemKind::Print, ItemKind::PrintAt, ItemKind::PrintTo}));
}

TEST(TextFinder, NextAndPreviousGoRoundTheReport) {
  // Three items; the middle one holds two occurrences.
  const Report r = report_of({"PRINT(a x)", "PRINT(x b x)", "PRINT(c x)"});
  const TextFinder f(QStringLiteral("x"), false);
  const TextMatch first = f.first_from(r, 1, 0);
  struct Step { bool backwards; int item; int offset; };
  // After the last occurrence, in item 3, going forward wraps to the first, in item 1.
  const Step forward[] = {{false, 2, 0}, {false, 2, 4}, {false, 3, 2}, {false, 1, 2}};
  TextMatch m = first;
  EXPECT_EQ(m, (TextMatch{1, 2, 1}));
  for (const Step& s : forward) {
    m = f.next(r, m, s.backwards);
    EXPECT_EQ(m, (TextMatch{s.item, s.offset, 1}));
  }
  // Going backwards from item 1 wraps to the last occurrence, in item 3, and takes item 2's two
  // occurrences from the later one.
  const Step backward[] = {{true, 3, 2}, {true, 2, 4}, {true, 2, 0}, {true, 1, 2}};
  for (const Step& s : backward) {
    m = f.next(r, m, s.backwards);
    EXPECT_EQ(m, (TextMatch{s.item, s.offset, 1}));
  }
  // Starting in the middle of the report finds the first occurrence from there.
  EXPECT_EQ(f.first_from(r, 3, 0), (TextMatch{3, 2, 1}));
  // Starting at byte 1 of item 2 passes over the x at byte 0, so the next one, at 4, is found.
  EXPECT_EQ(f.first_from(r, 2, 1), (TextMatch{2, 4, 1}));
}

TEST(TextFinder, OnlyOccurrenceFoundAgainFromItself) {
  const Report r = report_of({"PRINT(one)", "PRINT(needle)", "PRINT(three)"});
  const TextFinder f(QStringLiteral("NEEDLE"), false);
  // Starting from item 3 finds nothing there and wraps to item 2; the upper-case query matches
  // since case is ignored, with length 6.
  const TextMatch m = f.first_from(r, 3, 0);
  EXPECT_EQ(m, (TextMatch{2, 0, 6}));
  EXPECT_EQ(f.next(r, m, false), m);
  EXPECT_EQ(f.next(r, m, true), m);
  // A search that finds nothing yields a match that tests false.
  EXPECT_FALSE(TextFinder(QStringLiteral("absent"), false).first_from(r, 1, 0));
}

TEST(TextFinder, CounterNumbersEveryOccurrenceInOrder) {
  std::vector<std::string> lines;
  for (int i = 0; i < 500; ++i) {
    // Each row line holds one occurrence, or three when i is a multiple of 7 (72 such i from 0 to
    // 497), so the PRINT lines hold 500 + 2 × 72 = 644.
    lines.push_back("PRINT(row " + std::to_string(i) + (i % 7 == 0 ? " Row row" : "") + ")");
    if (i % 60 == 59) lines.push_back("PAGE");
  }
  const Report r = report_of(lines);
  const TextFinder f(QStringLiteral("row"), false);
  MatchCounter counter;
  counter.restart(r.item_count());
  // Before any counting has been done, every ordinal is 0.
  EXPECT_EQ(counter.ordinal(f, r, f.first_from(r, 1, 0)), 0);  // not counted yet
  int slices = 0;
  while (!counter.count_some(f, r, 37)) ++slices;
  EXPECT_GT(slices, 1);
  EXPECT_EQ(counter.total(), count_slowly(r, "row"));
  // Walking through every occurrence numbers them 1, 2, 3 ... in order.
  TextMatch m = f.first_from(r, 1, 0);
  // Ordinals run 1, 2, 3 … along the forward walk, up to the total counted.
  for (int64_t n = 1; n <= counter.total(); ++n, m = f.next(r, m, false)) {
    ASSERT_EQ(counter.ordinal(f, r, m), n);
  }
  EXPECT_EQ(counter.ordinal(f, r, m), 1);  // round again
}

TEST(MissingQuery, AQueryHoldingOneThatMatchedNothingMatchesNothing) {
  struct Case {
    const char* name;
    const char* missing;
    bool missing_case;
    const char* query;
    bool match_case;
    bool covered;
  };
  // A remembered miss covers a query only when the query holds it: folded when case is ignored,
  // exactly when case is asked for; a miss found ignoring case does not cover a query that asks
  // for case.
  const Case cases[] = {
      {"typed on", "zeb", false, "zebra", false, true},
      {"typed before", "zeb", false, "a zeb", false, true},
      {"other case, case ignored", "zeb", false, "ZEBRA", false, true},
      {"beyond ASCII, case ignored", "ñandú", false, "¡ÑANDÚ!", false, true},
      {"case asked for now", "zeb", false, "zebra", true, false},
      {"case asked for, same case", "Zeb", true, "Zebra", true, true},
      {"case asked for, other case", "Zeb", true, "zebra", true, false},
      {"shorter", "zebra", false, "zeb", false, false},
      {"another word", "zebra", false, "horse", false, false},
      {"nothing remembered", "", false, "zebra", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MissingQuery m;
    m.remember(QString::fromUtf8(c.missing), c.missing_case);
    EXPECT_EQ(m.covers(QString::fromUtf8(c.query), c.match_case), c.covered);
    // After forget, nothing is covered, whatever was remembered.
    m.forget();
    EXPECT_FALSE(m.covers(QString::fromUtf8(c.query), c.match_case)) << "forgotten";
  }
}

}  // namespace
}  // namespace vurna
