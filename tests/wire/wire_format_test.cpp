/*
 * Tests the wire format. Request lines parse into a kind and a text, answers have exact forms, and
 * the client builders round-trip through the parser. It also covers folder checks, which commands
 * need a folder, and parsing of the server's answers. LineSplitter is tested for splitting at line
 * ends, for its byte bound, which rejects a long line whole and stops, and for a callback that
 * ends feeding.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wire/wire_format.h"

using namespace vurna::wire;

TEST(WireFormat, ParsesTheThreeMessagesAndNothingElse) {
  struct Case { std::string line; MessageKind kind; std::string text; };
  // Keywords are upper case only and must start the line. The text is everything after the first
  // blank, so further blanks are kept. CLOSE takes only exactly WINDOW, SHOW takes no text, and at
  // most one byte-order mark is dropped.
  const std::vector<Case> cases = {
      {"OPEN System", MessageKind::Open, "System"},
      {"OPEN ", MessageKind::Open, ""},
      {"OPEN", MessageKind::Open, ""},
      {"EXEC PRINT(Total due)", MessageKind::Exec, "PRINT(Total due)"},
      {"EXEC   PRINT( a )  ", MessageKind::Exec, "  PRINT( a )  "},  // blanks kept
      {"EXEC", MessageKind::Exec, ""},
      {"EXEC ", MessageKind::Exec, ""},
      {"FOLDER /home/a,b", MessageKind::Folder, "/home/a,b"},
      {"FOLDER /d\xe9p", MessageKind::Folder, "/d\xe9p"},  // bytes, not text
      {"FOLDER", MessageKind::Folder, ""},
      {"folder /x", MessageKind::Unknown, ""},
      {"CLOSE", MessageKind::Close, ""},
      {"CLOSE WINDOW", MessageKind::Close, "WINDOW"},
      {"CLOSE window", MessageKind::Unknown, ""},
      {"CLOSE WINDOW ", MessageKind::Unknown, ""},
      {"CLOSE now", MessageKind::Unknown, ""},
      {"SHOW", MessageKind::Show, ""},
      {"SHOW System", MessageKind::Unknown, ""},
      {"show", MessageKind::Unknown, ""},
      {"close", MessageKind::Unknown, ""},
      {"exec PAGE", MessageKind::Unknown, ""},
      {" EXEC PAGE", MessageKind::Unknown, ""},
      {"EXECUTE PAGE", MessageKind::Unknown, ""},
      {"", MessageKind::Blank, ""},
      // A byte-order mark before a message is dropped, as in files.
      {"\xEF\xBB\xBFOPEN System", MessageKind::Open, "System"},
      {"\xEF\xBB\xBF", MessageKind::Blank, ""},
      {"\xEF\xBB\xBF\xEF\xBB\xBFOPEN System", MessageKind::Unknown, ""},
  };
  for (const auto& c : cases) {
    const Message m = parse_message(c.line);
    EXPECT_EQ(m.kind, c.kind) << c.line;
    EXPECT_EQ(std::string(m.text), c.text) << c.line;
  }
}

TEST(WireFormat, TopicIsSystemInAnyCase) {
  EXPECT_TRUE(topic_served("System"));
  EXPECT_TRUE(topic_served("SYSTEM"));
  EXPECT_TRUE(topic_served("system"));
  // Case does not matter, but the whole word must match: a trailing blank or a prefix fails.
  EXPECT_FALSE(topic_served("System "));
  EXPECT_FALSE(topic_served("Sys"));
  EXPECT_FALSE(topic_served(""));
}

TEST(WireFormat, Answers) {
  // Every answer ends with a single LF.
  EXPECT_EQ(answer_ok(), "OK\n");
  EXPECT_EQ(answer_ok_count(0), "OK 0\n");
  EXPECT_EQ(answer_ok_count(1000000), "OK 1000000\n");
  EXPECT_EQ(answer_ok_count_window(3, 12), "OK 3 12\n");
  EXPECT_EQ(answer_refused(kRefusedBusy), "REFUSED busy\n");
  EXPECT_EQ(answer_error(kErrorTooLong), "ERROR line too long\n");
}

TEST(WireFormat, ClientMessagesAreWhatTheServerParses) {
  std::string out;
  append_open(out, kTopic);
  append_exec(out, "PRINT(a b)");
  // An empty command still gets its blank, "EXEC ", and parses back as Exec with empty text.
  append_exec(out, "");
  append_close(out);
  EXPECT_EQ(out, "OPEN System\nEXEC PRINT(a b)\nEXEC \nCLOSE\n");
  std::string numbered;
  append_close(numbered, true);
  EXPECT_EQ(numbered, "CLOSE WINDOW\n");
  // The LF is stripped first, because parse_message takes a line without its end.
  EXPECT_EQ(parse_message(numbered.substr(0, numbered.size() - 1)).text, kWindow);
  std::vector<Message> got;
  LineSplitter lines;
  // The last callback is for over-long lines, of which there are none here. Returning true lets
  // feeding go on.
  lines.feed(out, [&](std::string_view l) { got.push_back(parse_message(l)); return true; }, [] {});
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].kind, MessageKind::Open);
  EXPECT_EQ(got[0].text, "System");
  EXPECT_EQ(got[1].kind, MessageKind::Exec);
  EXPECT_EQ(got[1].text, "PRINT(a b)");
  EXPECT_EQ(got[2].kind, MessageKind::Exec);
  EXPECT_EQ(got[2].text, "");
  EXPECT_EQ(got[3].kind, MessageKind::Close);
}

TEST(WireFormat, AFolderIsAnAbsolutePathThatFitsInALine) {
  struct Case {
    const char* name;
    std::string folder;
    std::string problem;  // a part of it; "" for none
  };
  // The bound counts bytes: "/" plus kMaxFolderBytes-1 fits, and one more is too long. An empty
  // folder is no problem; a relative path, NUL, LF or CR is.
  const std::vector<Case> cases = {
      {"plain", "/home/u/jobs", ""},
      {"comma and blanks", "/srv/a, b/c ", ""},
      {"not UTF-8", "/tmp/d\xe9p", ""},
      {"root", "/", ""},
      {"longest", "/" + std::string(kMaxFolderBytes - 1, 'x'), ""},
      {"one byte too long", "/" + std::string(kMaxFolderBytes, 'x'), "longer than"},
      {"relative", "jobs", "no absolute path"},
      {"empty: none (VURNA's own folder again)", "", ""},
      {"NUL byte", std::string("/a\0b", 4), "NUL byte"},
      {"line feed", "/a\nb", "line end"},
      {"carriage return", "/a\rb", "line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string problem = folder_problem(c.folder);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
  std::string out;
  append_folder(out, "/d\xe9p/a,b");
  EXPECT_EQ(out, "FOLDER /d\xe9p/a,b\n");
  // "FOLDER " is 7 bytes, so a folder of the maximum size fills a line exactly to the bound.
  EXPECT_EQ(kMaxFolderBytes + 7, kMaxLineBytes);
}

TEST(WireFormat, OnlyARelativePictureNeedsTheFolder) {
  struct Case {
    std::string command;
    bool needs;
  };
  // Only PICTURE( directly followed by a parenthesis counts, in any case and after leading blanks.
  // An argument that does not start with "/" counts as relative, even an empty one or one starting
  // with a blank.
  const std::vector<Case> cases = {
      {"PICTURE(logo.png)", true},     {"  picture(img/logo.png) ", true},
      {"PICTURE(../logo.png)", true},  {"PICTURE( /logo.png)", true},  // blank: no absolute path
      {"PICTURE()", true},             {"PICTURE(/srv/logo.png)", false},
      {"PRINT(logo.png)", false},      {"PICTURES(logo.png)", false},
      {"PICTURE (logo.png)", false},   {"PICTURE", false},
  };
  for (const Case& c : cases) EXPECT_EQ(needs_folder(c.command), c.needs) << c.command;
}

TEST(WireFormat, ReadsTheServersAnswers) {
  struct Case {
    const char* name;
    std::string line;
    AnswerKind kind;
    int64_t count;
    std::string reason;
    int64_t window = -1;
  };
  // Drops the LF that the answer builders add.
  const auto no_end = [](std::string s) { return s.substr(0, s.size() - 1); };
  // A count is plain decimal digits up to INT64_MAX, with no sign. An optional window follows
  // after exactly one blank, and 0 is a valid window. REFUSED and ERROR need a reason. An absent
  // count or window reads as -1.
  const std::vector<Case> cases = {
      {"ok", no_end(answer_ok()), AnswerKind::Ok, -1, ""},
      {"ok with a count", no_end(answer_ok_count(42)), AnswerKind::OkCount, 42, ""},
      {"ok with none", no_end(answer_ok_count(0)), AnswerKind::OkCount, 0, ""},
      {"largest count", "OK 9223372036854775807", AnswerKind::OkCount, INT64_MAX, ""},
      {"count past the largest", "OK 9223372036854775808", AnswerKind::Unknown, -1, ""},
      {"negative count", "OK -5", AnswerKind::Unknown, -1, ""},
      {"count with a sign", "OK +5", AnswerKind::Unknown, -1, ""},
      {"count with a tail", "OK 5 ", AnswerKind::Unknown, -1, ""},
      {"count and window", no_end(answer_ok_count_window(5, 2)), AnswerKind::OkCount, 5, "", 2},
      {"window 0: gone", "OK 5 0", AnswerKind::OkCount, 5, "", 0},
      {"three numbers", "OK 5 2 1", AnswerKind::Unknown, -1, ""},
      {"window not a number", "OK 5 x", AnswerKind::Unknown, -1, ""},
      {"two blanks", "OK 5  2", AnswerKind::Unknown, -1, ""},
      {"ok and no count", "OK ", AnswerKind::Unknown, -1, ""},
      {"refused busy", no_end(answer_refused(kRefusedBusy)), AnswerKind::Refused, -1, "busy"},
      {"refused topic", no_end(answer_refused(kRefusedTopic)), AnswerKind::Refused, -1,
       "unknown topic"},
      {"error", no_end(answer_error(kErrorTooLong)), AnswerKind::Error, -1, "line too long"},
      {"error without a reason", "ERROR", AnswerKind::Unknown, -1, ""},
      {"lower case", "ok", AnswerKind::Unknown, -1, ""},
      {"empty", "", AnswerKind::Unknown, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer a = parse_answer(c.line);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.count, c.count);
    EXPECT_EQ(a.window, c.window);
    EXPECT_EQ(std::string(a.reason), c.reason);
  }
}

namespace {

struct Collected {
  std::vector<std::string> lines;
  int too_long = 0;
};

// Feeds the data in pieces of the given size.
Collected split(const std::string& data, size_t piece, size_t max_line = kMaxLineBytes,
                bool finish = false) {
  Collected c;
  // Small pieces cut lines and CR LF pairs across feed calls, and finish delivers a line left
  // without an end.
  LineSplitter s(max_line);
  auto on_line = [&](std::string_view l) { c.lines.emplace_back(l); return true; };
  auto on_long = [&] { ++c.too_long; };
  // substr on the last piece simply takes what remains.
  for (size_t i = 0; i < data.size(); i += piece)
    s.feed(std::string_view(data).substr(i, piece), on_line, on_long);
  if (finish) s.finish(on_line, on_long);
  return c;
}

}  // namespace

TEST(LineSplitter, SplitsAtEveryLineEndAndHoldsAnUnfinishedLine) {
  // CR LF, LF and a lone CR each end a line: CR CR LF ends one and an empty
  // one.
  const std::string data = "a\r\nb\n\nc\r\r\nd\re";
  // With pieces of 1 to 3 bytes, a CR at the end of a piece must wait for the next piece to see
  // whether an LF follows. Traced: "c\r\r\n" gives "c" then "", and "d\re" gives "d" with "e" held
  // back.
  for (size_t piece : {1, 2, 3, 100}) {
    const Collected c = split(data, piece);
    EXPECT_EQ(c.lines, (std::vector<std::string>{"a", "b", "", "c", "", "d"})) << piece;
    EXPECT_EQ(c.too_long, 0);
    // Only finish releases the held "e".
    EXPECT_EQ(split(data, piece, kMaxLineBytes, true).lines.back(), "e");
  }
}

TEST(LineSplitter, BoundIsOnTheContentWithoutLineEnd) {
  const size_t max = 8;
  for (size_t piece : {1, 3, 64}) {
    // Bound 8: eight content bytes pass with either line end, and a ninth byte is rejected; the
    // line end itself is not counted.
    EXPECT_EQ(split("12345678\n", piece, max).lines.size(), 1u);
    EXPECT_EQ(split("12345678\r\n", piece, max).lines.size(), 1u);
    EXPECT_EQ(split("123456789\n", piece, max).too_long, 1);
    EXPECT_EQ(split("12345678x\r\n", piece, max).too_long, 1);
  }
}

// A long line is rejected whole: its tail never becomes a message of its
// own, and nothing after it is delivered.
TEST(LineSplitter, OverLongLineIsRejectedWholeWithoutSmugglingItsTail) {
  const size_t max = 16;
  // The second line is longer than 16 bytes, so its "CLOSE" tail and the "EXEC after" line are
  // never delivered, whatever the piece size.
  const std::string data = "EXEC ok\nEXEC " + std::string(20, 'x') + "CLOSE\nEXEC after\n";
  for (size_t piece : {1, 5, 16, 17, 1000}) {
    const Collected c = split(data, piece, max);
    EXPECT_EQ(c.lines, (std::vector<std::string>{"EXEC ok"})) << piece;
    EXPECT_EQ(c.too_long, 1) << piece;
  }
}

TEST(LineSplitter, DetectsAnOverLongLineBeforeItsEndArrives) {
  LineSplitter s(8);
  int too_long = 0;
  auto on_line = [](std::string_view) { return true; };
  auto on_long = [&] { ++too_long; };
  // Eight pending bytes could still be followed by a line end, but the ninth byte goes past the
  // bound: on_long fires at once and the pending bytes are dropped. Every later feed returns
  // false, delivers nothing and does not call on_long again.
  EXPECT_TRUE(s.feed("12345678", on_line, on_long));  // might still end here
  EXPECT_EQ(too_long, 0);
  EXPECT_FALSE(s.feed("9", on_line, on_long));
  EXPECT_EQ(too_long, 1);
  EXPECT_EQ(s.pending(), 0u);
  EXPECT_FALSE(s.feed("\nmore\n", on_line, on_long));
  EXPECT_EQ(too_long, 1);
}

TEST(LineSplitter, RealBoundAcceptsOneMebibyteAndRejectsOneByteMore) {
  // ok is "EXEC " plus kMaxLineBytes-5 bytes, which is exactly the bound without CR LF; over is
  // one byte more.
  const std::string ok = "EXEC " + std::string(kMaxLineBytes - 5, 'p') + "\r\n";
  const std::string over = "EXEC " + std::string(kMaxLineBytes - 4, 'p') + "\n";
  EXPECT_EQ(split(ok, 4096).lines.size(), 1u);
  EXPECT_EQ(split(ok, 4096).lines[0].size(), kMaxLineBytes);
  EXPECT_EQ(split(over, 4096).too_long, 1);
  // The rejection holds also when the whole line arrives in a single piece.
  EXPECT_EQ(split(over, over.size()).too_long, 1);
}

// The longest command a client may send makes a line at the bound: the C
// header's and the wire's bound are one (the Python twin is checked too).
TEST(LineSplitter, TheLongestCommandMakesALineAtTheBound) {
  std::string line;
  // The command of the maximum size fits the line bound together with "EXEC ", and one byte more
  // is rejected.
  append_exec(line, std::string(kMaxCommandBytes, 'p'));
  EXPECT_EQ(split(line, 4096).lines.size(), 1u);
  line.clear();
  append_exec(line, std::string(kMaxCommandBytes + 1, 'p'));
  EXPECT_EQ(split(line, 4096).too_long, 1);
}

TEST(LineSplitter, CallbackCanStopTheRest) {
  LineSplitter s;
  std::vector<std::string> got;
  auto on_line = [&](std::string_view l) {
    got.emplace_back(l);
    // Returning false at CLOSE stops feeding: "EXEC b" is not delivered, feed returns false and
    // stopped() reports it.
    return l != "CLOSE";
  };
  EXPECT_FALSE(s.feed("EXEC a\nCLOSE\nEXEC b\n", on_line, [] {}));
  EXPECT_EQ(got, (std::vector<std::string>{"EXEC a", "CLOSE"}));
  EXPECT_TRUE(s.stopped());
}
