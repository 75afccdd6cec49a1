// The text rule shared by report files and the wire: line ends, per-line
// character sets, byte-order marks and UTF-16.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/encoding.h"
#include "report/line_splitter.h"

using namespace vurna;

namespace {

using namespace std::string_literals;

// The callback returns true for every line. The result is the reference split that each streamed
// split must match.
std::vector<std::string> whole_text_lines(std::string_view text) {
  std::vector<std::string> lines;
  for_each_line(text, [&](std::string_view l) {
    lines.emplace_back(l);
    return true;
  });
  return lines;
}

// The lines a streaming splitter gives when the text arrives in pieces of
// the given size, the unfinished last line delivered at the end.
std::vector<std::string> streamed_lines(std::string_view text, size_t piece) {
  std::vector<std::string> lines;
  LineSplitter s;
  auto on_line = [&](std::string_view l) {
    lines.emplace_back(l);
    return true;
  };
  // The rows are short, so the long-line callback has nothing to do.
  auto on_long = [] {};
  // substr gives a shorter last piece: a 5-byte text in pieces of 2 is fed as 2, 2 and 1 bytes.
  for (size_t i = 0; i < text.size(); i += piece) s.feed(text.substr(i, piece), on_line, on_long);
  // finish hands over a last line that has no end, such as "PAGE" in the row with no end at all.
  s.finish(on_line, on_long);
  return lines;
}

}  // namespace

// CR LF, LF and CR are each one end. CR CR LF is a CR and then a CR LF, which yields an empty
// line. LF CR is two ends. A final end adds no empty trailing line.
TEST(TextRule, LineEnds) {
  using Lines = std::vector<std::string>;
  struct Row {
    const char* name;
    std::string text;
    Lines lines;
  };
  const Row rows[] = {
      {"CR LF", "SETPAGE(1,2,VERTICAL)\r\nPAGE\r\n", {"SETPAGE(1,2,VERTICAL)", "PAGE"}},
      {"LF alone", "a\nb\n", {"a", "b"}},
      {"CR alone", "a\rb\rc", {"a", "b", "c"}},
      {"CR CR LF is an end and an empty line", "PRINT(a)\r\r\nPAGE\r\r\n",
       {"PRINT(a)", "", "PAGE", ""}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"last line ends in a lone CR", "PRINT(a)\r\nPAGE\r", {"PRINT(a)", "PAGE"}},
      {"mixed ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"empty lines count", "\r\n\n\r", {"", "", ""}},
      {"no end at all", "PAGE", {"PAGE"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(whole_text_lines(r.text), r.lines);
    // Piece sizes 1 to 3 split CR LF across feeds; with size 1 the CR and LF arrive separately and
    // must still count as one end. size + 1 feeds the whole text at once.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, r.text.size() + 1})
      EXPECT_EQ(streamed_lines(r.text, piece), r.lines) << "in pieces of " << piece;
  }
}

// A valid UTF-8 line passes unchanged, and any other line is read as Windows-1252. A UTF-8
// byte-order mark is dropped at the start of any line. A UTF-16 mark at the start of the text
// switches the whole text to UTF-16, where broken surrogates and an odd last byte become U+FFFD
// (EF BF BD).
TEST(TextRule, CharactersAreDecidedLineByLine) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string utf8;
  };
  const Row rows[] = {
      {"a Windows-1252 line leaves UTF-8 lines alone",
       "PRINT(caf\xC3\xA9)\r\nPRINT(\xE9t\xE9 \x80)\r\nPRINT(\xE2\x82\xAC)\r\n",
       "PRINT(caf\xC3\xA9)\r\nPRINT(\xC3\xA9t\xC3\xA9 \xE2\x82\xAC)\r\nPRINT(\xE2\x82\xAC)\r\n"},
      {"a byte-order mark is dropped though a later line is not UTF-8",
       "\xEF\xBB\xBFSETPAGE(80,60,VERTICAL)\r\nPRINT(\xFC)\r\n",
       "SETPAGE(80,60,VERTICAL)\r\nPRINT(\xC3\xBC)\r\n"},
      {"a mark on a Windows-1252 line is dropped too", "\xEF\xBB\xBFPRINT(\xE9)",
       "PRINT(\xC3\xA9)"},
      {"a mark at the start of a later line", "PAGE\n\xEF\xBB\xBFPAGE\n", "PAGE\nPAGE\n"},
      {"lone CR ends stay line ends", "PRINT(\xE9)\rPRINT(\xC3\xA9)\r",
       "PRINT(\xC3\xA9)\rPRINT(\xC3\xA9)\r"},
      {"UTF-16 little end first", "\xFF\xFEP\0A\0G\0E\0\r\0\n\0\xE9\0"s, "PAGE\r\n\xC3\xA9"},
      {"UTF-16 big end first", "\xFE\xFF\0P\0A\0G\0E\0\n\x20\xAC"s, "PAGE\n\xE2\x82\xAC"},
      {"UTF-16 surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
      {"UTF-16 unpaired surrogate", "\xFF\xFE\x3D\xD8P\0"s, "\xEF\xBF\xBDP"},
      {"UTF-16 odd last byte", "\xFF\xFEP\0A"s, "P\xEF\xBF\xBD"},
      {"UTF-16 marks at the start of later lines", "\xFF\xFEP\0\n\0\xFF\xFEQ\0\r\0\xFF\xFER\0"s,
       "P\nQ\rR"},
      {"UTF-16 mark inside a line is kept", "\xFF\xFEP\0\xFF\xFE"s, "P\xEF\xBB\xBF"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(decode_report_text(r.bytes), r.utf8);
    // Every row, broken UTF-16 included, must decode to valid UTF-8.
    EXPECT_TRUE(is_valid_utf8(decode_report_text(r.bytes)));
  }
}

// decode_line applies the same rule to one line. line_is_plain_utf8 is false exactly in the cases
// shown where decoding would change the line: a mark, or a non-UTF-8 byte.
TEST(TextRule, OneLineAsTheWireTakesIt) {
  EXPECT_EQ(decode_line("PRINT(caf\xC3\xA9)"), "PRINT(caf\xC3\xA9)");
  EXPECT_EQ(decode_line("PRINT(caf\xE9)"), "PRINT(caf\xC3\xA9)");
  EXPECT_EQ(decode_line("\xEF\xBB\xBFPAGE"), "PAGE");
  EXPECT_TRUE(line_is_plain_utf8("PRINT(caf\xC3\xA9)"));
  EXPECT_FALSE(line_is_plain_utf8("\xEF\xBB\xBFPAGE"));
  EXPECT_FALSE(line_is_plain_utf8("PRINT(caf\xE9)"));
}

// decode_report_bytes takes a line already cut, so a leading FF FE is read as two Windows-1252
// characters. Whole text starting with the same bytes is read as UTF-16.
TEST(TextRule, LinesAlreadyCutAreNeverTakenForUtf16) {
  // A Windows-1252 line that happens to start with the bytes of a UTF-16
  // mark, as a client sends it.
  EXPECT_EQ(decode_report_bytes("\xFF\xFEPRINT(a)"), "\xC3\xBF\xC3\xBEPRINT(a)");
  EXPECT_EQ(decode_report_text("\xFF\xFEP\0"s), "P");
}
