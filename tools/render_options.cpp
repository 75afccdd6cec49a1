/*
 * Turns vurna-render's argv into Options in two passes. First, getopt_long feeds each option to
 * take_option, which stores the option's value and records in Seen that the option appeared. Then
 * settle_mode and settle_output check how the options combine and pick the Mode. Each failure
 * returns false with a message for the user in error, which parse_options turns into nullopt. Help
 * and version stop the scan at once, before any of these checks. The paper table and the %d
 * page-name helpers are also used by the output code.
 */
#include "tools/render_options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "output/print_job.h"
#include "report/number.h"

namespace vurna::render {

namespace {

// Sizes are in twips, portrait. A4's 11906 x 16838 is 210 x 297 mm at 1440 twips per inch. The
// first entry is the default.
constexpr Paper kPapers[] = {
    {"A4", 11906, 16838}, {"Letter", 12240, 15840}, {"Legal", 12240, 20160},
    {"A3", 16838, 23811}, {"A5", 8391, 11906},
};

// These values start at 256 so that they cannot clash with the character codes that getopt_long
// returns for short options; option_text relies on this split.
enum LongOnly {
  kCheck = 256, kSave, kPrint, kPrinter, kPage, kZoom, kPages, kCopies, kPaper, kFormat, kVersion,
};

constexpr struct option kLongOptions[] = {
    {"check", no_argument, nullptr, kCheck},       {"save", required_argument, nullptr, kSave},
    {"output", required_argument, nullptr, 'o'},   {"print", no_argument, nullptr, kPrint},
    {"printer", required_argument, nullptr, kPrinter}, {"page", required_argument, nullptr, kPage},
    {"zoom", required_argument, nullptr, kZoom},   {"pages", required_argument, nullptr, kPages},
    {"copies", required_argument, nullptr, kCopies}, {"paper", required_argument, nullptr, kPaper},
    {"format", required_argument, nullptr, kFormat}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},   {nullptr, 0, nullptr, 0},
};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string lower_extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder name, so "out.d/page" has no extension and
  // gives an empty string.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return lower(path.substr(dot + 1));
}

// What the user typed for the option getopt has just looked at.
std::string option_text(char** argv, int c) {
  // A short option is named by its character in optopt. For a long option, optopt is 0 or 256 and
  // up, so the word the user typed is taken from argv, cut at any '='.
  if (optopt != 0 && optopt < 256) return std::string("-") + static_cast<char>(optopt);
  (void)c;
  std::string text = argv[optind - 1];
  const size_t eq = text.find('=');
  return eq == std::string::npos ? text : text.substr(0, eq);
}

// Accepts only whole numbers in [lo, hi]. The range check comes first, so the int cast never sees
// an out-of-range double; a value of 2.5 then fails because casting to int and back gives 2.
bool read_whole(const char* text, int lo, int hi, int& out) {
  const auto v = parse_number(text);
  if (!v || *v < lo || *v > hi || *v != static_cast<double>(static_cast<int>(*v))) return false;
  out = static_cast<int>(*v);
  return true;
}

// Records which options were given at all, because the fields of Options keep their defaults and
// cannot tell "--page 1" from no --page.
struct Seen {
  bool check = false, save = false, print = false, output = false, page = false, zoom = false, pages = false,
       copies = false, paper = false, format = false;
};

// Stores one option's value in o and marks it in seen; false means a bad value. In the form "cond
// || (error = ..., false)", error is set only when cond fails.
bool take_option(int c, const char* arg, Options& o, Seen& seen, std::string& error) {
  switch (c) {
    case kCheck: seen.check = true; return true;
    case kSave: seen.save = true; o.out = arg; return true;
    // A leading '=' is dropped, so "-o=out.pdf" works like "-o out.pdf"; an empty name is refused.
    case 'o': seen.output = true; o.out = arg[0] == '=' ? arg + 1 : arg; return !o.out.empty() || (error = "-o needs a file name", false);
    case kPrint: seen.print = true; return true;
    case kPrinter: o.printer = arg; return !o.printer.empty() || (error = "--printer needs a queue name", false);
    case kPage:
      seen.page = true;
      return read_whole(arg, 1, 1 << 30, o.page) || (error = "--page takes a page number from 1 on", false);
    case kZoom: {
      seen.zoom = true;
      const auto v = parse_number(arg);
      // Zoom divides the sheet's size, so 2 draws at half the width and height. The bounds keep
      // the divisor positive and the sheet at least a hundredth of full size.
      if (!v || *v <= 0 || *v > 100)
        return error = "--zoom takes a divisor greater than 0 and at most 100 (1 is full size)", false;
      o.zoom = *v;
      return true;
    }
    case kPages:
      seen.pages = true;
      // parse_page_spans writes its own reason into error, and the option's name is put in front
      // of it.
      return parse_page_spans(arg, o.choice.pages, error) || (error = "--pages: " + error, false);
    case kCopies:
      seen.copies = true;
      return read_whole(arg, 1, 999, o.choice.copies) || (error = "--copies takes a number from 1 to 999", false);
    case kPaper:
      seen.paper = true;
      for (const Paper& p : kPapers)
        if (lower(p.name) == lower(arg)) return o.paper = &p, true;
      return error = "--paper takes " + paper_names(), false;
    case kFormat:
      seen.format = true;
      // png_format is set before the check, so "--format jpg" leaves it false and then fails. The
      // last --format given wins.
      o.png_format = lower(arg) == "png";
      return o.png_format || lower(arg) == "pdf" || (error = "--format takes pdf or png", false);
    case 'h': o.mode = Mode::Help; return true;
    case kVersion: o.mode = Mode::Version; return true;
    default: return false;
  }
}

// Used when neither --check nor --save was given. --print settles the mode first. Otherwise, with
// -o - the --format choice picks PDF or PNG, and for a file the extension picks it regardless of
// case; for example, "Out.PNG" gives Png.
bool settle_output(Options& o, const Seen& seen, std::string& error) {
  if (seen.print && !o.out.empty()) return error = "--print and -o exclude each other", false;
  if (!seen.print && !o.printer.empty()) return error = "--printer goes with --print", false;
  if (seen.print) {
    o.mode = Mode::Print;
    if (seen.page || seen.zoom) return error = "--page and --zoom go with a PNG output", false;
    if (seen.paper) return error = "--paper goes with -o: a printer prints on its own paper", false;
    return true;
  }
  if (o.out.empty()) return error = "nothing to do: give -o OUT or --print", false;
  const std::string ext = lower_extension(o.out);
  const bool to_stdout = o.out == "-";
  if (to_stdout) o.mode = o.png_format ? Mode::Png : Mode::Pdf;
  else if (seen.format) return error = "--format goes with -o - (standard output)", false;
  else if (ext == "pdf") o.mode = Mode::Pdf;
  else if (ext == "png") o.mode = Mode::Png;
  else return error = "-o takes a .pdf or a .png file, or - for standard output", false;
  if (o.mode == Mode::Pdf && (seen.page || seen.zoom))
    return error = "--page and --zoom go with a PNG output", false;
  if (o.mode == Mode::Png && (seen.pages || seen.copies))
    return error = "--pages and --copies go with a PDF or --print", false;
  // With %d in the name every page gets its own file, so a single --page conflicts.
  if (o.mode == Mode::Png && names_every_page(o.out) && seen.page)
    return error = "--page and %d in the output name exclude each other", false;
  return true;
}

bool settle_mode(Options& o, const Seen& seen, std::string& error) {
  if (o.mode == Mode::Help || o.mode == Mode::Version) return true;
  if (o.reports.empty()) return error = "no report given", false;
  // Each bool adds 0 or 1, so this counts the exclusive modes asked for. -o and --print count as
  // one here so that settle_output can report their clash by name.
  if (seen.check + seen.save + (seen.print || seen.output) > 1)
    return error = "--check, --save, -o and --print exclude each other", false;
  if (seen.check || seen.save) {
    if (seen.page || seen.zoom || seen.pages || seen.copies || seen.format || !o.printer.empty())
      return error = std::string(seen.check ? "--check" : "--save") + " takes no output options", false;
    if (seen.save && o.reports.size() > 1) return error = "--save takes one report file", false;
    o.mode = seen.check ? Mode::Check : Mode::Save;
    return true;
  }
  if (o.reports.size() > 1) return error = "more than one report given", false;
  return settle_output(o, seen, error);
}

}  // namespace

std::span<const Paper> papers() { return kPapers; }
const Paper& default_paper() { return kPapers[0]; }

// With after_default " (default)" this gives "A4 (default), Letter, Legal, A3 or A5"; the last
// name follows " or " instead of ", ".
std::string paper_names(const std::string& after_default) {
  std::string names;
  const size_t count = std::size(kPapers);
  for (size_t i = 0; i < count; ++i)
    names += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + kPapers[i].name +
             (i == 0 ? after_default : "");
  return names;
}

std::optional<Options> parse_options(int argc, char** argv, std::string& error) {
  Options o;
  Seen seen;
  bool any = false;
  // opterr = 0 keeps getopt silent so that the messages here are the only ones; the leading ':' in
  // the option string makes a missing value return ':' rather than '?'.
  opterr = 0;
  optind = 0;  // a fresh scan (also resets getopt's own state)
  while (true) {
    // Cleared before each call so that option_text never reads a value left over from an earlier
    // option.
    optopt = 0;
    const int c = getopt_long(argc, argv, ":o:h", kLongOptions, nullptr);
    if (c == -1) break;
    any = true;
    if (c == '?') return error = "unknown option '" + option_text(argv, c) + "'", std::nullopt;
    if (c == ':') return error = "option '" + option_text(argv, c) + "' needs a value", std::nullopt;
    if (!take_option(c, optarg, o, seen, error)) return std::nullopt;
    // Help and version return before the remaining options and the report list are checked.
    if (o.mode == Mode::Help || o.mode == Mode::Version) return o;
  }
  // GNU getopt_long moves the non-option words behind the options, so every report name lies from
  // optind on, wherever it was typed.
  for (int i = optind; i < argc; ++i) o.reports.emplace_back(argv[i]);
  // A bare invocation with no options and no files also counts as having no report.
  if (!any && o.reports.empty()) return error = "no report given", std::nullopt;
  if (!settle_mode(o, seen, error)) return std::nullopt;
  return o;
}

bool names_every_page(const std::string& pattern) {
  return pattern.find("%d") != std::string::npos;
}

// Each "%d" becomes the page number, and ++i skips the 'd'; "p%d.png" with page 12 gives
// "p12.png". Other % sequences are copied as they stand.
std::string page_file_name(const std::string& pattern, int page) {
  std::string out;
  const std::string number = std::to_string(page);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, "%d") == 0) {
      out += number;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace vurna::render
