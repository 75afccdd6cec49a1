// vurna-send's input: read whole before anything is sent, line ends and
// encodings as report files have them, relative pictures made absolute,
// and a bound on what is held.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "wire/wire_format.h"
#include "tools/send_input.h"
#include "tools/send_status.h"
#include "tests/support/temp_folder.h"

using namespace vurna::send;

namespace {

using vurna::test::TempFolder;

std::vector<std::string> all(const CommandList& list) {
  std::vector<std::string> out;
  // The callback returns true after each command; the tests compare whole lists, which needs every
  // command visited.
  list.for_each([&](std::string_view c) {
    out.emplace_back(c);
    return true;
  });
  return out;
}

}  // namespace

TEST(SendInput, LinesAsReportFilesHaveThem) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> commands;
  };
  // CR CR LF gives A and then an empty line: the first CR ends A, and CR LF ends the next line. In
  // the Windows-1252 case only the second line is decoded, since its lone 0xE9 is no valid UTF-8,
  // and it becomes C3 A9. The UTF-16 strings carry explicit lengths because they hold zero bytes.
  const std::vector<Case> cases = {
      {"CR LF, LF and a lone CR end lines", "A\r\nB\nC\rD", {"A", "B", "C", "D"}},
      {"CR CR LF is a line end and an empty line", "A\r\r\nB\r\n", {"A", "", "B"}},
      {"last line without its end", "PAGE\r", {"PAGE"}},
      {"UTF-8 byte-order mark dropped", "\xEF\xBB\xBFSETPAGE(80,60,VERTICAL)\nPAGE",
       {"SETPAGE(80,60,VERTICAL)", "PAGE"}},
      {"Windows-1252 decided per line", "PRINT(caf\xC3\xA9)\nPRINT(caf\xE9)\n",
       {"PRINT(caf\xC3\xA9)", "PRINT(caf\xC3\xA9)"}},
      {"pictures kept as written", "PICTURE(logo.png)\nPICTURE(/l.png)",
       {"PICTURE(logo.png)", "PICTURE(/l.png)"}},
      {"empty file", "", {}},
      {"UTF-16 little-endian", std::string("\xFF\xFEP\0A\0G\0E\0\r\0\n\0\xE9\0", 16), {"PAGE", "\xC3\xA9"}},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0P\0A\0G\0E\0\n\0X", 14), {"PAGE", "X"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandList list;
    // false marks the text as a file path; true marks it as a command given directly.
    const InputResult r = read_sources({{false, dir.write("in.VRN", c.bytes)}}, list);
    EXPECT_EQ(r.status, kOk) << r.message;
    EXPECT_EQ(all(list), c.commands);
  }
}

TEST(SendInput, CommandsAndFilesInTheOrderGiven) {
  TempFolder dir;
  const std::string a = dir.write("a.VRN", "PRINT(a1)\nPRINT(a2)\n");
  CommandList list;
  const InputResult r =
      read_sources({{true, "PRINT(c1)"}, {false, a}, {true, "PICTURE(x.png)"}}, list);
  ASSERT_EQ(r.status, kOk);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(all(list), (std::vector<std::string>{"PRINT(c1)", "PRINT(a1)", "PRINT(a2)",
                                                 "PICTURE(x.png)"}));
  EXPECT_EQ(list.count(), 4u);
  // Each source's folder, from its first command on.
  std::vector<std::pair<size_t, std::string>> folders;
  // Each run records the index of its source's first command. The command at 0 and the one at 3
  // take the working folder, and the file's two commands from index 1 take the file's folder.
  for (const auto& run : list.folders()) folders.emplace_back(run.first, run.folder);
  EXPECT_EQ(folders, (std::vector<std::pair<size_t, std::string>>{
                         {0, cwd}, {1, dir.path()}, {3, cwd}}));
}

TEST(SendInput, WhatStopsTheInputAndWhetherTheRestIsSent) {
  TempFolder dir;
  const std::string long_line(vurna::wire::kMaxLineBytes + 1, 'x');
  struct Case {
    const char* name;
    std::vector<Source> sources;
    size_t bound;
    int status;
    bool send_what_was_read;
    std::vector<std::string> held;
    std::string says;
  };
  const std::string folder = dir.str();
  // The bound counts each command with its line end. PRINT(1) and PRINT(2) make 18 of 20 and
  // PRINT(3) would make 27, so two commands are held but nothing is sent. 700000 bytes of 0xE9
  // decode to 1400000 bytes of UTF-8, past the line bound. A missing file still leaves the command
  // before it held.
  const std::vector<Case> cases = {
      {"a line longer than 1 MiB keeps the lines before it",
       {{false, dir.write("long.VRN", "PRINT(a)\n" + long_line + "\nPRINT(b)\n")},
        {true, "PRINT(never read)"}},
       kMaxInputBytes, kDataErr, true, {"PRINT(a)"}, "long.VRN:2: line longer than the 1048571 bytes a command may hold"},
      {"a line that grows past 1 MiB once decoded",
       {{false, dir.write("wide.VRN", std::string(700000, '\xE9'))}},
       kMaxInputBytes, kDataErr, true, {}, "wide.VRN:1: line longer than the 1048571 bytes a command may hold"},
      {"more than the bound sends nothing",
       {{true, "PRINT(1)"}, {false, dir.write("big.VRN", "PRINT(2)\nPRINT(3)\n")}},
       20, kDataErr, false, {"PRINT(1)", "PRINT(2)"}, "more than 20 bytes of commands; nothing was sent"},
      {"a UTF-16 file over the bound", {{false, dir.write("u16.VRN", std::string("\xFF\xFEP\0A\0G\0E\0", 10))}},
       6, kDataErr, false, {}, "more than 6 bytes of commands; nothing was sent"},
      {"a missing file", {{true, "PAGE"}, {false, folder + "/none.VRN"}},
       kMaxInputBytes, kNoInput, false, {"PAGE"}, "cannot read " + folder + "/none.VRN: No such file"},
      {"a folder", {{false, folder}}, kMaxInputBytes, kNoInput, false, {}, "it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandList list;
    const InputResult r = read_sources(c.sources, list, c.bound);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.send_what_was_read, c.send_what_was_read);
    EXPECT_EQ(all(list), c.held);
    // Only part of the message is matched, so the wording around it does not matter.
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
  }
}

TEST(SendInput, HeldBytesCountEveryCommandWithItsLineEnd) {
  CommandList list;
  const std::string big(3u << 20, 'p');  // more than one chunk
  list.add("A");
  list.add(big);
  list.add("");
  EXPECT_EQ(list.count(), 3u);
  // Each command counts its line end, the empty one too: 2 for A, the 3145728 bytes of big plus 1,
  // and 1 for the empty string.
  EXPECT_EQ(list.bytes(), 2 + big.size() + 1 + 1);
  EXPECT_EQ(all(list), (std::vector<std::string>{"A", big, ""}));
}
