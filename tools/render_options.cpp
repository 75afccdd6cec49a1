#include "render_options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "report/number.h"

namespace vurna::render {

namespace {

std::string lower_extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// The value after an option, or nullptr (with error set) when there is none.
const std::string* value_of(const std::vector<std::string>& args, size_t& i, std::string& error) {
  if (i + 1 >= args.size()) {
    error = args[i] + " needs a value";
    return nullptr;
  }
  return &args[++i];
}

bool read_page(const std::string& text, int& page, std::string& error) {
  const auto v = parse_number(text);
  if (!v || *v < 1 || *v != static_cast<double>(static_cast<int>(*v))) {
    error = "--page takes a page number from 1 on";
    return false;
  }
  page = static_cast<int>(*v);
  return true;
}

bool read_zoom(const std::string& text, double& zoom, std::string& error) {
  const auto v = parse_number(text);
  if (!v || *v <= 0 || *v > 100) {
    error = "--zoom takes a divisor greater than 0 (1 is full size)";
    return false;
  }
  zoom = *v;
  return true;
}

bool parse_option(const std::vector<std::string>& args, size_t& i, Options& o, bool& has_page,
                  bool& has_zoom, std::string& error) {
  const std::string& a = args[i];
  if (a == "-o" || a == "--print" || a == "--printer" || a == "--page" || a == "--zoom") {
    if (a == "--print") {
      o.mode = Mode::Print;
      return true;
    }
    const std::string* v = value_of(args, i, error);
    if (v == nullptr) return false;
    if (a == "-o") o.out = *v;
    if (a == "--printer") o.printer = *v;
    if (a == "--page") has_page = true;
    if (a == "--zoom") has_zoom = true;
    return (a != "--page" || read_page(*v, o.page, error)) &&
           (a != "--zoom" || read_zoom(*v, o.zoom, error));
  }
  if (a.size() > 1 && a[0] == '-') {
    error = "unknown option '" + a + "'";
    return false;
  }
  if (!o.report.empty()) {
    error = "more than one report given";
    return false;
  }
  o.report = a;
  return true;
}

bool settle_mode(Options& o, bool has_page, bool has_zoom, bool has_printer, std::string& error) {
  if (o.report.empty()) error = "no report given";
  else if (o.mode == Mode::Print && !o.out.empty()) error = "--print and -o exclude each other";
  else if (o.mode != Mode::Print && has_printer) error = "--printer goes with --print";
  else if (o.mode != Mode::Print && o.out.empty()) error = "nothing to do: give -o OUT or --print";
  if (!error.empty()) return false;
  if (o.mode == Mode::Print) {
    if (has_page || has_zoom) error = "--page and --zoom go with a PNG output";
    return error.empty();
  }
  const std::string ext = lower_extension(o.out);
  if (ext == "pdf") o.mode = Mode::Pdf;
  else if (ext == "png") o.mode = Mode::Png;
  else error = "-o takes a .pdf or a .png file";
  if (o.mode == Mode::Pdf && (has_page || has_zoom))
    error = "--page and --zoom go with a PNG output";
  if (o.mode == Mode::Png && has_page && names_every_page(o.out))
    error = "--page and %d in the output name exclude each other";
  return error.empty();
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  if (args.empty()) {
    error = "no report given";
    return std::nullopt;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") return o;
  if (first == "--check" || first == "--save") {
    const size_t want = first == "--check" ? 2 : 3;
    if (args.size() != want) {
      error = first == "--check" ? "--check takes one report file"
                                 : "--save takes an output file and a report file";
      return std::nullopt;
    }
    o.mode = first == "--check" ? Mode::Check : Mode::Save;
    o.report = args.back();
    if (o.mode == Mode::Save) o.out = args[1];
    return o;
  }
  bool has_page = false, has_zoom = false;
  for (size_t i = 0; i < args.size(); ++i)
    if (!parse_option(args, i, o, has_page, has_zoom, error)) return std::nullopt;
  const bool has_printer = !o.printer.empty();
  if (!settle_mode(o, has_page, has_zoom, has_printer, error)) return std::nullopt;
  return o;
}

bool names_every_page(const std::string& pattern) {
  return pattern.find("%d") != std::string::npos;
}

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
