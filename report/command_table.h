// The printer command language as one table: every command word, the
// argument pieces it needs and tests, the item it adds with that item's
// kind word, and the report-file line that writes the item back. The
// command language, the report model, the report file writer and the check
// of the fuzzing dictionary all read this table: a new command is one row
// here plus its building operation on Report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace vurna {

// What a command hands its building operation.
enum class Takes : uint8_t {
  Nothing,       // no argument list at all: the command has no parentheses
  Whole,         // the whole argument text, commas included
  First,         // piece 1
  FirstTwo,      // pieces 1 and 2
  FirstAndRest,  // piece 1, then the argument text after the first comma
  PageSetup,     // pieces 1 to 3, to the page set-up and the printer
};

// The check a command passes before it acts. Pieces: at least `pieces`
// pieces and the `numbers` among them numeric ("Parameter type mismatch").
// File: piece 1 names an existing file ("Can not find file '...'").
enum class Check : uint8_t { Pieces, File };

// The report-file line of an item: the command word, then
enum class LineForm : uint8_t {
  None,      // no line: the command adds no item
  Bare,      // nothing more
  Arg1,      // "(" arg1 ")"
  Arg1Arg2,  // "(" arg1 "," arg2 ")"
  Arg2Arg1,  // "(" arg2 "," arg1 ")": PRINTAT and PRINTTO keep the column in arg2
};

// The commands that add an item, one row each, in the order of ItemKind:
//   kind     the ItemKind of the item added
//   word     the command word (compared in upper case)
//   kword    the item's kind word
//   takes    what the building operation receives
//   pieces   pieces that must be present
//   numbers  pieces that must read as numbers: bit k-1 for piece k
//   check    the check before acting
//   build    the building operation of Report
//   line     the report-file line that reproduces the item
#define VURNA_ITEM_COMMANDS(X)                                                                          \
  X(Print,     "PRINT",            "PRINT",     Whole,        1, 0b00, Pieces, RPT_print,     Arg1)     \
  X(PrintAt,   "PRINTAT",          "PRINTAT",   FirstAndRest, 2, 0b01, Pieces, RPT_printat,   Arg2Arg1) \
  X(PrintTo,   "PRINTTO",          "PRINTTO",   FirstAndRest, 2, 0b01, Pieces, RPT_printto,   Arg2Arg1) \
  X(GotoXY,    "GOTOXY",           "GOTOXY",    FirstTwo,     2, 0b11, Pieces, RPT_gotoxy,    Arg1Arg2) \
  X(Skip,      "SKIP",             "SKIP",      First,        1, 0b01, Pieces, RPT_skip,      Arg1)     \
  X(Line,      "LINE",             "LINE",      FirstTwo,     2, 0b11, Pieces, RPT_line,      Arg1Arg2) \
  X(LineWidth, "SETLINEWIDTH",     "LINEWIDTH", First,        1, 0b01, Pieces, RPT_linewidth, Arg1)     \
  X(Box,       "BOX",              "BOX",       FirstTwo,     2, 0b11, Pieces, RPT_box,       Arg1Arg2) \
  X(Picture,   "PICTURE",          "PICTURE",   Whole,        1, 0b00, File,   RPT_picture,   Arg1)     \
  X(Page,      "PAGE",             "PAGE",      Nothing,      0, 0b00, Pieces, RPT_page,      Bare)     \
  X(Font,      "SETFONTNAME",      "FONT",      First,        1, 0b00, Pieces, RPT_font,      Arg1)     \
  X(Size,      "SETFONTSIZE",      "SIZE",      First,        1, 0b01, Pieces, RPT_size,      Arg1)     \
  X(Bold,      "SETFONTBOLD",      "BOLD",      First,        1, 0b00, Pieces, RPT_bold,      Arg1)     \
  X(Italic,    "SETFONTITALIC",    "ITALIC",    First,        1, 0b00, Pieces, RPT_italic,    Arg1)     \
  X(Underline, "SETFONTUNDERLINE", "UNDERLINE", First,        1, 0b00, Pieces, RPT_underline, Arg1)

// The kind of an item, one per row above.
enum class ItemKind : uint8_t {
#define VURNA_ITEM_KIND(kind, ...) kind,
  VURNA_ITEM_COMMANDS(VURNA_ITEM_KIND)
#undef VURNA_ITEM_KIND
};

struct CommandRule {
  std::string_view word;
  Takes takes;
  uint8_t pieces;
  uint8_t numbers;
  Check check;
  bool adds_item;
  ItemKind kind;               // when adds_item
  std::string_view kind_word;  // when adds_item
  LineForm line;
};

// Every command of the language. SETPAGE comes first and adds no item: it
// restarts the report, and the report file writes it from the page set-up.
// Row 1 + k is the command of ItemKind k.
inline constexpr int kSetPageRow = 0;
inline constexpr CommandRule kCommands[] = {
    {"SETPAGE", Takes::PageSetup, 3, 0b11, Check::Pieces, false, {}, {}, LineForm::None},
#define VURNA_ITEM_RULE(kind, word, kword, takes, pieces, numbers, check, build, line) \
  {word, Takes::takes, pieces, numbers, Check::check, true, ItemKind::kind, kword, LineForm::line},
    VURNA_ITEM_COMMANDS(VURNA_ITEM_RULE)
#undef VURNA_ITEM_RULE
};
inline constexpr int kCommandCount = static_cast<int>(std::size(kCommands));
inline constexpr int kItemKindCount = kCommandCount - 1;

// The command that adds items of this kind.
constexpr const CommandRule& item_command(ItemKind kind) {
  return kCommands[1 + static_cast<int>(kind)];
}

// The kind word of an item: "PRINT", "PRINTAT", ... "UNDERLINE".
constexpr std::string_view kind_word(ItemKind kind) { return item_command(kind).kind_word; }

// The pieces a command reads: those that must be present and those tested
// as numbers.
constexpr int pieces_read(const CommandRule& c) {
  int n = c.pieces;
  for (int k = 1; k <= 8; ++k)
    if ((c.numbers >> (k - 1)) & 1 && k > n) n = k;
  return n;
}

// The most pieces any command reads, and the longest command word.
inline constexpr int kPiecesRead = [] {
  int most = 0;
  for (const CommandRule& c : kCommands)
    if (pieces_read(c) > most) most = pieces_read(c);
  return most;
}();
inline constexpr size_t kLongestCommandWord = [] {
  size_t longest = 0;
  for (const CommandRule& c : kCommands)
    if (c.word.size() > longest) longest = c.word.size();
  return longest;
}();

namespace command_table_checks {
constexpr bool words_upper_and_distinct() {
  for (int i = 0; i < kCommandCount; ++i) {
    for (const char ch : kCommands[i].word)
      if (ch < 'A' || ch > 'Z') return false;
    for (int j = 0; j < i; ++j)
      if (kCommands[i].word == kCommands[j].word) return false;
  }
  return true;
}
constexpr bool kinds_in_order() {
  for (int k = 0; k < kItemKindCount; ++k) {
    const CommandRule& c = kCommands[1 + k];
    if (!c.adds_item || static_cast<int>(c.kind) != k || c.line == LineForm::None) return false;
  }
  return !kCommands[kSetPageRow].adds_item;
}
static_assert(words_upper_and_distinct(), "command words are upper case and distinct");
static_assert(kinds_in_order(), "row 1 + k adds the items of kind k");
}  // namespace command_table_checks

}  // namespace vurna
