// vurna-send's command line: getopt_long's conventions, the order of
// commands and files, and one-line reasons for what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/send_options.h"

using vurna::send::Parsed;
using vurna::send::parse_send_options;
using vurna::send::SendOptions;

namespace {

// The result of one call to parse_send_options: its verdict, the options it filled in, and the
// error text it wrote. Keeping all three lets a case check any of them.
struct Outcome {
  Parsed parsed;
  SendOptions opt;
  std::string error;
};

// Puts the program name in front as argv[0], so the given args are what follows it on a command
// line. Ends argv with a null pointer, as main's argv is. argv points into the strings of the
// by-value args, which live until the function returns.
Outcome parse(std::vector<std::string> args) {
  args.insert(args.begin(), "vurna-send");
  std::vector<char*> argv;
  // The non-const std::string::data() gives the char* that argv needs.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Outcome o;
  // argc counts the program name but not the closing null: for {"-c", "PAGE"} it is 3.
  o.parsed = parse_send_options(static_cast<int>(args.size()), argv.data(), o.opt, o.error);
  return o;
}

// "c:TEXT" for a command, "f:NAME" for a file.
std::vector<std::string> sources(const SendOptions& opt) {
  std::vector<std::string> out;
  // A command PAGE becomes "c:PAGE" and the file "-" becomes "f:-". A whole list then compares at
  // once and prints readably when it differs.
  for (const auto& s : opt.sources) out.push_back((s.command ? "c:" : "f:") + s.text);
  return out;
}

}  // namespace

// Each case checks the sources in order, then wait_seconds and start. With no arguments the one
// source is the file "-". After "--" every word is a file, even "-c".
TEST(SendOptions, SourcesKeepTheirOrderWhereverOptionsStand) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> sources;
    double wait;
    bool start;
  };
  const std::vector<Case> cases = {
      {"nothing reads standard input", {}, {"f:-"}, 0, false},
      {"commands and files interleaved",
       {"-c", "PAGE", "a.VRN", "--command=PRINT(x)", "-", "b.VRN"},
       {"c:PAGE", "f:a.VRN", "c:PRINT(x)", "f:-", "f:b.VRN"}, 0, false},
      {"options after the file", {"a.VRN", "--wait", "5", "--start"}, {"f:a.VRN"}, 5, true},
      {"--opt=value", {"--wait=2.5", "a.VRN"}, {"f:a.VRN"}, 2.5, false},
      {"short option with attached value", {"-w3", "-cPAGE"}, {"c:PAGE"}, 3, false},
      {"short option with =value", {"-c=PRINT(y)", "-w=1"}, {"c:PRINT(y)"}, 1, false},
      {"a separate value is taken whole", {"-c", "=odd"}, {"c:=odd"}, 0, false},
      {"-- ends the options", {"-c", "PAGE", "--", "--wait", "-c", "-"},
       {"c:PAGE", "f:--wait", "f:-c", "f:-"}, 0, false},
      {"a command may look like an option", {"-c", "--help"}, {"c:--help"}, 0, false},
  };
  for (const auto& c : cases) {
    // All cases share one test, so the trace names the case in any failure.
    SCOPED_TRACE(c.name);
    const Outcome o = parse(c.args);
    // ASSERT ends the whole test at the first case the parser refuses, and prints the reason it
    // gave.
    ASSERT_EQ(o.parsed, Parsed::Run) << o.error;
    EXPECT_EQ(sources(o.opt), c.sources);
    // An exact double comparison; every expected value here, such as 2.5, is exact in binary.
    EXPECT_EQ(o.opt.wait_seconds, c.wait);
    EXPECT_EQ(o.opt.start, c.start);
  }
}

// Help or Version is the verdict even when a file or a command comes first.
TEST(SendOptions, HelpAndVersionWinWherever) {
  EXPECT_EQ(parse({"a.VRN", "--help"}).parsed, Parsed::Help);
  EXPECT_EQ(parse({"-h"}).parsed, Parsed::Help);
  EXPECT_EQ(parse({"-c", "PAGE", "--version"}).parsed, Parsed::Version);
}

// The option is named as typed: "--colour=red" is named "--colour", and "-w -1" is named "-w", not
// "--wait". Line feeds and carriage returns in a command are refused whichever way the command is
// given.
TEST(SendOptions, UsageErrorsNameTheOptionAsWritten) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"unknown long option", {"--x"}, "unknown option '--x'"},
      {"unknown long option with a value", {"--colour=red"}, "unknown option '--colour'"},
      {"unknown short option", {"-x"}, "unknown option '-x'"},
      {"unknown short option after a file", {"a.VRN", "-q"}, "unknown option '-q'"},
      {"value given to a switch", {"--start=now"}, "option '--start' takes no value"},
      {"missing command", {"-c"}, "option '-c' needs a value"},
      {"missing wait", {"a.VRN", "--wait"}, "option '--wait' needs a value"},
      {"wait not a number", {"--wait=soon"},
       "invalid --wait value 'soon' (seconds from 0 to 10000000)"},
      {"wait not a number, separate", {"--wait", "soon"},
       "invalid --wait value 'soon' (seconds from 0 to 10000000)"},
      {"wait negative", {"-w", "-1"}, "invalid -w value '-1' (seconds from 0 to 10000000)"},
      {"command with a line feed", {"-c", "PRINT(a\nb)"},
       "a command cannot hold a line feed or carriage return"},
      {"command with a carriage return", {"--command=PRINT(a\rb)"},
       "a command cannot hold a line feed or carriage return"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = parse(c.args);
    // EXPECT rather than ASSERT, so every case runs even after one fails.
    EXPECT_EQ(o.parsed, Parsed::Usage);
    EXPECT_EQ(o.error, c.error);
  }
}
