#include "report/command.h"

#include <sys/stat.h>

#include <string>

#include "report/command_table.h"
#include "report/number.h"
#include "report/text.h"

namespace vurna {
namespace {

// The argument text split at its commas; only the pieces a command can read
// are kept, plus the text after the first comma.
struct Pieces {
  static_assert(kPiecesRead >= 2, "the text after the first comma is kept with piece 2");
  std::string_view all;
  std::string_view piece[kPiecesRead];
  int count = 0;  // number of pieces, up to kPiecesRead (which means that many or more)
  std::string_view after_first;

  explicit Pieces(std::string_view args) : all(args) {
    std::string_view rest = args;
    for (;;) {
      const auto comma = rest.find(',');
      piece[count++] = rest.substr(0, comma);
      if (comma == std::string_view::npos || count == kPiecesRead) break;
      rest.remove_prefix(comma + 1);
      if (count == 1) after_first = rest;
    }
  }
  bool numeric(int k) const { return k <= count && is_numeric(piece[k - 1]); }
};

// The row of a word as it is written, or -1.
int row_of(std::string_view u) {
  for (int i = 0; i < kCommandCount; ++i)
    if (kCommands[i].word.size() == u.size() && kCommands[i].word == u) return i;
  return -1;
}

// The row of a command word compared in upper case, or -1. Words mostly
// arrive in upper case, so they are looked up as written first.
int command_row(std::string_view w) {
  if (w.empty() || w.size() > kLongestCommandWord) return -1;
  const int row = row_of(w);
  if (row >= 0) return row;
  char up[kLongestCommandWord];
  bool lower = false;
  for (size_t i = 0; i < w.size(); ++i) {
    const char c = w[i];
    lower = lower || (c >= 'a' && c <= 'z');
    up[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return lower ? row_of(std::string_view(up, w.size())) : -1;
}

void reject(Report& report, int32_t n, std::string_view comm, std::string_view message) {
  report.add_rejected(n, comm, message);
}

// The PICTURE command: the file test on piece 1, with the file's folder in
// front of a relative name.
std::string_view picture(const Pieces& p, Report& report, std::string_view folder,
                         bool name_as_written, std::string& message) {
  const std::string all = picture_in_folder(p.all, folder);
  // The folder, if any, then piece 1.
  const size_t name_size = all.size() - p.all.size() + p.piece[0].size();
  const std::string_view name = std::string_view(all).substr(0, name_size);
  if (!picture_file_exists(name)) {
    message = missing_file_message(trim_blanks(name_as_written ? p.piece[0] : name));
    return message;
  }
  report.RPT_picture(all);
  return {};
}

void set_page(Report& report, PrinterPageSetup& printer, const Pieces& p) {
  const bool landscape = equals_upper(p.piece[2], "HORIZONTAL");
  printer.set_orientation(landscape ? kLandscape : kPortrait);
  report.paper_width = printer.page_width_twips();
  report.paper_height = printer.page_height_twips();
  report.RPT_start(real_value(p.piece[0]), real_value(p.piece[1]), p.piece[2]);
}

// The message when the pieces fail a command's check, or empty.
std::string_view failed_check(const CommandRule& rule, const Pieces& p) {
  if (p.count < rule.pieces) return kMsgTypeMismatch;
  for (int k = 1, bits = rule.numbers; bits != 0; ++k, bits >>= 1)
    if ((bits & 1) && !p.numeric(k)) return kMsgTypeMismatch;
  return {};
}

// What each kind of row hands its building operation.
#define VURNA_TAKES_Nothing
#define VURNA_TAKES_Whole p.all
#define VURNA_TAKES_First p.piece[0]
#define VURNA_TAKES_FirstTwo p.piece[0], p.piece[1]
#define VURNA_TAKES_FirstAndRest p.piece[0], p.after_first

// Calls the building operation of an item command's row.
void build(int row, const Pieces& p, Report& report) {
  switch (kCommands[row].kind) {
#define VURNA_ITEM_BUILD(kind, word, kword, takes, pieces, numbers, check, build, line) \
  case ItemKind::kind: report.build(VURNA_TAKES_##takes); return;
    VURNA_ITEM_COMMANDS(VURNA_ITEM_BUILD)
#undef VURNA_ITEM_BUILD
  }
}

// Applies the command of a row to its argument text; returns the message
// when the command is rejected.
std::string_view apply(int row, const Pieces& p, Report& report, PrinterPageSetup& printer,
                       std::string_view folder, bool name_as_written, std::string& message) {
  if (row < 0 || kCommands[row].takes == Takes::Nothing) return kMsgUnrecognized;
  const CommandRule& rule = kCommands[row];
  if (rule.check == Check::File) return picture(p, report, folder, name_as_written, message);
  const std::string_view failed = failed_check(rule, p);
  if (!failed.empty()) return failed;
  if (rule.takes == Takes::PageSetup) set_page(report, printer, p);
  else build(row, p, report);
  return {};
}

}  // namespace

std::string missing_file_message(std::string_view name) {
  std::string m = "Can not find file '";
  m += name;
  m += '\'';
  return m;
}

bool picture_file_exists(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  struct stat st {};
  if (::stat(std::string(name).c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode);
}

std::string picture_in_folder(std::string_view text, std::string_view folder) {
  const std::string_view first = text.substr(0, text.find(','));
  if (folder.empty() || first.empty() || first.front() == '/') return std::string(text);
  std::string out(folder);
  if (out.back() != '/') out += '/';
  out += text;
  return out;
}

void PVW_command(Report& report, PrinterPageSetup& printer, int32_t n, std::string_view comm,
                 std::string_view picture_folder, bool name_as_written) {
  const std::string_view t = trim_blanks(comm);
  const auto open = t.find('(');
  if (open == std::string_view::npos) {
    const int row = command_row(t);
    if (row >= 0 && kCommands[row].takes == Takes::Nothing) build(row, Pieces({}), report);
    else if (!t.empty()) reject(report, n, comm, kMsgUnrecognized);
    return;
  }
  const std::string_view word = t.substr(0, open);
  const std::string_view r = t.substr(open + 1);
  if (r.empty() || r.back() != ')') {
    reject(report, n, comm, kMsgNoParen);
    return;
  }
  const Pieces pieces(r.substr(0, r.size() - 1));
  std::string message_buffer;
  const std::string_view message =
      apply(command_row(word), pieces, report, printer, picture_folder, name_as_written,
            message_buffer);
  if (!message.empty()) reject(report, n, comm, message);
}

}  // namespace vurna
