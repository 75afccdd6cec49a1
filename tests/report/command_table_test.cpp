// The command table drives the command language, the items' kind words, the
// report file writer and the fuzzing dictionary: each is held to every row.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "report/command.h"
#include "report/command_table.h"
#include "report/report_file.h"
#include "tests/support/temp_folder.h"

using namespace vurna;

namespace {

// A fresh 80 x 60 report after one command.
void fresh_report_after(Report& report, std::string_view command) {
  StandInPrinter printer;
  report.RPT_start(80, 60, "VERTICAL");
  PVW_command(report, printer, 1, command);
}

// A command of the row with these argument pieces, as a client writes it.
std::string command_text(const CommandRule& c, const std::vector<std::string>& pieces) {
  std::string text(c.word);
  if (c.takes == Takes::Nothing) return text;
  text += '(';
  for (size_t i = 0; i < pieces.size(); ++i) text += (i ? "," : "") + pieces[i];
  return text + ')';
}

// The entries of the fuzzing dictionary, without their quotes.
std::set<std::string> dictionary_entries() {
  std::ifstream in(VURNA_FUZZ_DICTIONARY);
  EXPECT_TRUE(in) << VURNA_FUZZ_DICTIONARY;
  std::set<std::string> entries;
  for (std::string line; std::getline(in, line);)
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
      entries.insert(line.substr(1, line.size() - 2));
  return entries;
}

bool is_command_entry(const std::string& e) {
  if (e.size() < 2 || e.back() != '(') return false;
  for (size_t i = 0; i + 1 < e.size(); ++i)
    if (e[i] < 'A' || e[i] > 'Z') return false;
  return true;
}

// A file that exists for as long as the test runs, for PICTURE.
class ExistingFile {
 public:
  const std::string& path() const { return path_; }

 private:
  test::TempFolder folder_{"vurna-table"};
  std::string path_ = folder_.write("picture.png", "");
};

}  // namespace

TEST(CommandTable, FuzzDictionaryHoldsEveryCommandWordAndNoOther) {
  const std::set<std::string> entries = dictionary_entries();
  std::set<std::string> words;
  for (const CommandRule& c : kCommands) {
    const std::string entry = c.takes == Takes::Nothing ? std::string(c.word)
                                                         : std::string(c.word) + "(";
    EXPECT_TRUE(entries.count(entry)) << "the dictionary lacks \"" << entry << '"';
    words.insert(entry);
  }
  for (const std::string& e : entries) {
    if (!is_command_entry(e)) continue;
    EXPECT_TRUE(words.count(e)) << "no command is \"" << e << '"';
  }
}

// The manual page of the command language describes every command of the
// table under its Commands heading, and names no other.
TEST(CommandTable, TheManualPageDescribesEveryCommandWord) {
  std::ifstream in(VURNA_REPORT_MANUAL);
  ASSERT_TRUE(in) << VURNA_REPORT_MANUAL;
  std::set<std::string> described;
  bool in_commands = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) in_commands = line == "## Commands";
    if (!in_commands || line.empty() || line[0] != '*') continue;  // a term line
    static const std::regex word(R"(\*([A-Z]+)[(*])");
    for (std::sregex_iterator m(line.begin(), line.end(), word), end; m != end; ++m)
      described.insert((*m)[1].str());
  }
  std::set<std::string> words;
  for (const CommandRule& c : kCommands) words.insert(std::string(c.word));
  EXPECT_EQ(described, words);
}

// A number written as a word, as the texts write counts; 0 for another word.
int number_of_word(std::string word) {
  static const char* const kWords[] = {"zero",    "one",     "two",       "three",    "four",
                                       "five",    "six",     "seven",     "eight",    "nine",
                                       "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                       "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
                                       "twenty"};
  for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (int n = 0; n < static_cast<int>(std::size(kWords)); ++n)
    if (word == kWords[n]) return n;
  return 0;
}

// Texts that count the commands say the table's counts: each phrase is
// found in its file, and the number word in it is the count.
TEST(CommandTable, TextsCountTheTablesCommands) {
  int with_arguments = 0;
  for (const CommandRule& c : kCommands) with_arguments += c.takes != Takes::Nothing;
  const std::string source = VURNA_SOURCE_DIR;
  const struct {
    std::string file;
    const char* phrase;  // the number word is its group 1
    int count;
  } cases[] = {
      {"man/vurna-report.5.scd", R"(\b([A-Za-z]+) commands take an argument list)", with_arguments},
      {"man/vurna-report.5.scd", R"(none of the ([a-z]+) \()", kCommandCount},
      {"bench/README.md", R"(commands of all ([a-z]+) kinds)", kCommandCount},
      {"bench/run", R"(commands of all ([a-z]+) kinds)", kCommandCount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + ": " + c.phrase);
    std::ifstream in(source + "/" + c.file);
    ASSERT_TRUE(in) << "cannot read " << c.file;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    const std::regex phrase(c.phrase);
    ASSERT_TRUE(std::regex_search(text, m, phrase)) << c.file << " no longer says how many";
    for (std::sregex_iterator it(text.begin(), text.end(), phrase), end; it != end; ++it)
      EXPECT_EQ(number_of_word((*it)[1].str()), c.count) << "\"" << (*it)[0].str() << '"';
  }
}

TEST(CommandTable, EveryItemCommandAddsItsKindAndIsWrittenBackAsSent) {
  const ExistingFile picture;
  for (int k = 0; k < kItemKindCount; ++k) {
    const CommandRule& c = kCommands[1 + k];
    SCOPED_TRACE(std::string(c.word));
    std::vector<std::string> pieces;
    switch (c.takes) {
      case Takes::Nothing: break;
      case Takes::Whole: pieces = {c.check == Check::File ? picture.path() : "a", " b "}; break;
      case Takes::First: pieces = {" 7 "}; break;
      case Takes::FirstTwo: pieces = {"7", " 8 "}; break;
      case Takes::FirstAndRest: pieces = {" 7 ", "a", " b"}; break;
      case Takes::PageSetup: FAIL() << "SETPAGE adds no item";
    }
    const std::string sent = command_text(c, pieces);
    Report report;
    fresh_report_after(report, sent);
    ASSERT_EQ(report.error_count(), 0) << report.error(1).message;
    ASSERT_EQ(report.item_count(), 1);
    const ReportItem item = report.item(1);
    EXPECT_EQ(item.kind, c.kind);
    EXPECT_EQ(item.kind_text(), c.kind_word);
    std::string line;
    append_item_line(line, item);
    EXPECT_EQ(line, sent);
  }
}

TEST(CommandTable, EveryNumericPieceAndEveryMissingPieceIsAMismatch) {
  for (const CommandRule& c : kCommands) {
    SCOPED_TRACE(std::string(c.word));
    const int used = pieces_read(c);
    std::vector<std::string> cases;
    for (int k = 1; k <= used; ++k) {
      if (!((c.numbers >> (k - 1)) & 1)) continue;
      std::vector<std::string> pieces(static_cast<size_t>(used), "7");
      pieces[static_cast<size_t>(k - 1)] = "x";
      cases.push_back(command_text(c, pieces));
    }
    if (c.pieces >= 2)
      cases.push_back(command_text(c, std::vector<std::string>(c.pieces - 1u, "7")));
    for (const std::string& sent : cases) {
      SCOPED_TRACE(sent);
      Report report;
      fresh_report_after(report, sent);
      EXPECT_EQ(report.item_count(), 0);
      ASSERT_EQ(report.error_count(), 1);
      EXPECT_EQ(report.error(1).message, kMsgTypeMismatch);
    }
  }
}
