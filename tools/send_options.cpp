/*
 * Turns vurna-send's arguments into SendOptions with getopt_long and holds its help text. getopt
 * runs in in-order mode, so file names come back as code 1 among the options and keep their place
 * beside -c commands. Any problem becomes Parsed::Usage with a one-line message. That message
 * rebuilds the option as the user typed it from optind, optarg and optopt, so these helpers must
 * run right after the getopt_long call they describe. Help and Version end the scan at once.
 */
#include "tools/send_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string_view>

namespace vurna::send {

// The limits and statuses this text quotes must follow kMaxInputBytes, the 30 s start wait, the
// ranges in parse_send_options and the table in send_status.h.
const char* const kSendHelp =
    "Usage: vurna-send [OPTION]... [FILE]...\n"
    "\n"
    "Sends printer commands to VURNA as one conversation; VURNA opens a preview\n"
    "window with the report when the conversation closes. All input is read\n"
    "first (at most 256 MiB of commands), then sent at once.\n"
    "\n"
    "  FILE                   send every line of the file as one command ('-'\n"
    "                         reads standard input); with neither FILE nor -c,\n"
    "                         standard input is read. Lines are UTF-8, or\n"
    "                         Windows-1252 when not valid UTF-8 (UTF-16 after a\n"
    "                         UTF-16 byte-order mark); CR LF, LF and a lone CR\n"
    "                         end a line. A relative PICTURE name is taken\n"
    "                         in the file's folder (the working folder for -c\n"
    "                         and standard input); the command is sent as\n"
    "                         written.\n"
    "  -c, --command=COMMAND  send COMMAND (may be repeated; commands and files\n"
    "                         are sent in the order given).\n"
    "  -w, --wait=SECONDS     while another conversation is open, retry for up\n"
    "                         to SECONDS instead of failing at once.\n"
    "  -t, --timeout=SECONDS  wait at most SECONDS for VURNA to take the\n"
    "                         connection, to take the commands and for each of\n"
    "                         its answers (a stopped or hung VURNA); without it\n"
    "                         vurna-send waits as long as VURNA takes.\n"
    "      --start            when no VURNA answers and a display is there,\n"
    "                         start vurna in server mode (as the session's\n"
    "                         autostart does: no message boxes) and wait (up to\n"
    "                         30 s) until it answers; when it ends at once, its\n"
    "                         reason is told.\n"
    "      --print-window     once VURNA confirmed every command, print the\n"
    "                         number of the window the report went to, as its\n"
    "                         title shows it (0: the user closed it already).\n"
    "  -h, --help             show this text.\n"
    "      --version          show the version.\n"
    "  --                     end of options: every argument after it is a FILE.\n"
    "\n"
    "Before it sends a byte, vurna-send checks that the runtime folder is a\n"
    "folder of the user's own that neither its group nor others can write to,\n"
    "and that the server runs as the same user. The runtime folder is\n"
    "$XDG_RUNTIME_DIR; where it is without that, vurna(1) says.\n"
    "\n"
    "Exit status:\n"
    "   0  VURNA confirmed every command sent\n"
    "  64  usage error\n"
    "  65  the input cannot be sent as it is: a line longer than 1 MiB less\n"
    "      the 5 bytes of \"EXEC \" (the lines before it were sent and make\n"
    "      the window), more than 256 MiB of commands, or no command at all\n"
    "      (nothing was sent)\n"
    "  66  a file cannot be read (nothing was sent)\n"
    "  69  no VURNA server is running (and --start could not start one)\n"
    "  70  internal error\n"
    "  71  the system refused a resource (memory, a socket)\n"
    "  74  the connection to VURNA was lost\n"
    "  75  VURNA refused the conversation: another one is open (see --wait),\n"
    "      too many windows or too little memory (close some windows), or\n"
    "      its service ended\n"
    "  76  VURNA confirmed another number of commands, or answered ERROR\n"
    "  77  the runtime folder or the server is not the user's own (nothing\n"
    "      was sent)\n"
    " 124  VURNA did not answer within --timeout\n";

namespace {

// Values above 255 cannot collide with any short option character, with 1 (a file) or with ':' (a
// missing value).
constexpr int kStart = 256;
constexpr int kVersion = 257;
constexpr int kPrintWindow = 258;

// The all-null entry ends the table for getopt_long and for is_long_option alike.
const option kLongOptions[] = {
    {"command", required_argument, nullptr, 'c'},
    {"wait", required_argument, nullptr, 'w'},
    {"timeout", required_argument, nullptr, 't'},
    {"start", no_argument, nullptr, kStart},
    {"print-window", no_argument, nullptr, kPrintWindow},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Leading '-': files come back in order as code 1; ':': no messages of
// getopt's own, ':' for a missing value.
constexpr const char* kShortOptions = "-:c:w:t:h";

// The whole text must be a number: "1.5" passes, while "5s", "" and "-1" fail, and so does "1e8"
// against the default max of 1e7. NaN fails every comparison, and infinity exceeds max.
bool parse_seconds(const char* s, double& out, double max = 1e7) {
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s, &end);
  return *s != '\0' && *end == '\0' && errno == 0 && out >= 0 && out <= max;
}

// The option as the user wrote it: "--wait" of "--wait=x" or "--wait x",
// or "-w". value_given: the option took a value, maybe the next argument.
std::string option_text(char** argv, int short_option, bool value_given = false) {
  // A value given in the next argument has already moved optind past it, so the option sits two
  // back. For {"vurna-send", "--wait", "x"}, optind is 3 and optarg is argv[2], so arg is argv[1].
  // For "--wait=x", optarg points inside argv[1], so arg is argv[1], cut at '=' to "--wait".
  const bool separate = value_given && optind >= 2 && optarg == argv[optind - 1];
  const std::string_view arg = argv[optind - (separate ? 2 : 1)];
  if (arg.substr(0, 2) == "--") return std::string(arg.substr(0, arg.find('=')));
  // A short option is rebuilt from its character, since its argument may carry others bundled with
  // it or an attached value.
  return std::string("-") + static_cast<char>(short_option);
}

// "-c=TEXT" gives TEXT, as --command=TEXT does.
const char* attached_value(char** argv) {
  // An attached value starts right after "-c", so "-c=TEXT" gives "TEXT". A separate "=x" argument
  // makes optarg equal to argv[optind - 1] and stays "=x".
  if (optarg == argv[optind - 1] + 2 && optarg[0] == '=') return optarg + 1;
  return optarg;
}

Parsed usage(std::string& error, std::string message) {
  error = std::move(message);
  return Parsed::Usage;
}

Parsed take_command(const char* text, SendOptions& opt, std::string& error) {
  // CommandList ends each command with LF and for_each splits on it, so an LF would turn one
  // command into two.
  if (std::strpbrk(text, "\r\n") != nullptr)
    return usage(error, "a command cannot hold a line feed or carriage return");
  opt.sources.push_back({true, text});
  return Parsed::Run;
}

// Only exact names count, so an abbreviation is reported as unknown.
bool is_long_option(std::string_view name) {
  for (const option* o = kLongOptions; o->name != nullptr; ++o)
    if (name == o->name) return true;
  return false;
}

Parsed unknown_option(char** argv, std::string& error) {
  const std::string_view arg = argv[optind - 1];
  // For a short option, getopt puts the offending character in optopt.
  if (arg.substr(0, 2) != "--")
    return usage(error, std::string("unknown option '-") + static_cast<char>(optopt) + "'");
  const std::string name = option_text(argv, 0);
  // getopt also rejects "--start=1" as unknown; a known name with '=' means the option takes no
  // value.
  if (arg.find('=') != std::string_view::npos && is_long_option(name.substr(2)))
    return usage(error, "option '" + name + "' takes no value");
  return usage(error, "unknown option '" + name + "'");
}

}  // namespace

Parsed parse_send_options(int argc, char** argv, SendOptions& opt, std::string& error) {
  // opterr is 0 so that getopt prints nothing; every message comes through usage instead.
  optind = 0;  // a full restart of getopt's scan
  opterr = 0;
  int c = 0;
  while ((c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1) {
    switch (c) {
      // The leading '-' of kShortOptions yields each file here, in place, with its name in optarg.
      case 1: opt.sources.push_back({false, optarg}); break;
      case 'c':
        if (take_command(attached_value(argv), opt, error) != Parsed::Run) return Parsed::Usage;
        break;
      case 'w':
        if (!parse_seconds(attached_value(argv), opt.wait_seconds))
          return usage(error, "invalid " + option_text(argv, 'w', true) + " value '" +
                                  attached_value(argv) + "' (seconds from 0 to 10000000)");
        break;
      case 't':
        if (!parse_seconds(attached_value(argv), opt.timeout_seconds, 2e6))
          return usage(error, "invalid " + option_text(argv, 't', true) + " value '" +
                                  attached_value(argv) + "' (seconds from 0 to 2000000)");
        break;
      case kStart: opt.start = true; break;
      case kPrintWindow: opt.print_window = true; break;
      // Returns before the rest is parsed, so later arguments, even bad ones, are ignored.
      case 'h': return Parsed::Help;
      case kVersion: return Parsed::Version;
      // optopt names the option that lacked a value; option_text reads the long form from argv
      // when there is one.
      case ':': return usage(error, "option '" + option_text(argv, optopt) + "' needs a value");
      default: return unknown_option(argv, error);
    }
  }
  // Arguments are left over only after "--", so "vurna-send -- -c" sends a file named "-c".
  for (int i = optind; i < argc; ++i) opt.sources.push_back({false, argv[i]});
  // Any -c or file counts as a source, so standard input is read only when there is neither.
  if (opt.sources.empty()) opt.sources.push_back({false, "-"});
  return Parsed::Run;
}

}  // namespace vurna::send
