#include "report/command.h"

#include <sys/stat.h>

#include <charconv>
#include <string>

#include "report/number.h"
#include "report/text.h"

namespace vurna {
namespace {

// The argument text split at its commas; only the pieces a command can read
// are kept, plus the text after the first comma.
struct Pieces {
  std::string_view all;
  std::string_view piece[3];
  int count = 0;  // number of pieces, counted up to 3 ("3" means 3 or more)
  std::string_view after_first;

  explicit Pieces(std::string_view args) : all(args) {
    std::string_view rest = args;
    for (;;) {
      const auto comma = rest.find(',');
      piece[count++] = rest.substr(0, comma);
      if (comma == std::string_view::npos || count == 3) break;
      rest.remove_prefix(comma + 1);
      if (count == 1) after_first = rest;
    }
  }
  bool numeric(int k) const { return k <= count && is_numeric(piece[k - 1]); }
};

enum class Word {
  SetPage, SetFontName, SetFontSize, SetFontItalic, SetFontBold, SetFontUnderline,
  GotoXY, Print, PrintAt, PrintTo, Skip, Line, SetLineWidth, Box, Picture, None,
};

// The command word in upper case, compared by length first: every word of
// the language is distinct, so at most four comparisons are made.
Word command_word(std::string_view w) {
  if (w.size() < 3 || w.size() > 16) return Word::None;
  char up[16];
  for (size_t i = 0; i < w.size(); ++i) {
    const char c = w[i];
    up[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view u(up, w.size());
  switch (u.size()) {
    case 3: return u == "BOX" ? Word::Box : Word::None;
    case 4: return u == "SKIP" ? Word::Skip : u == "LINE" ? Word::Line : Word::None;
    case 5: return u == "PRINT" ? Word::Print : Word::None;
    case 6: return u == "GOTOXY" ? Word::GotoXY : Word::None;
    case 7:
      return u == "PRINTAT"   ? Word::PrintAt
             : u == "PRINTTO" ? Word::PrintTo
             : u == "SETPAGE" ? Word::SetPage
             : u == "PICTURE" ? Word::Picture
                              : Word::None;
    case 11:
      return u == "SETFONTNAME"   ? Word::SetFontName
             : u == "SETFONTSIZE" ? Word::SetFontSize
             : u == "SETFONTBOLD" ? Word::SetFontBold
                                  : Word::None;
    case 12: return u == "SETLINEWIDTH" ? Word::SetLineWidth : Word::None;
    case 13: return u == "SETFONTITALIC" ? Word::SetFontItalic : Word::None;
    case 16: return u == "SETFONTUNDERLINE" ? Word::SetFontUnderline : Word::None;
    default: return Word::None;
  }
}

void reject(Report& report, int32_t n, std::string_view comm, std::string_view message) {
  report.PVW_adderror(error_line_text(n, comm), message);
}

// The PICTURE command: the file test on piece 1, with the file's folder in
// front of a relative name.
std::string_view picture(const Pieces& p, Report& report, std::string_view folder,
                         std::string& message) {
  const std::string all = picture_in_folder(p.all, folder);
  // The folder, if any, then piece 1.
  const size_t name_size = all.size() - p.all.size() + p.piece[0].size();
  const std::string_view name = std::string_view(all).substr(0, name_size);
  if (!picture_file_exists(name)) {
    message = missing_file_message(trim_blanks(name));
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

// Applies an accepted word; returns the message when the command's test fails.
std::string_view apply(Word word, const Pieces& p, Report& report, PrinterPageSetup& printer,
                       std::string_view folder, std::string& message) {
  switch (word) {
    case Word::SetPage:
      if (p.count < 3 || !p.numeric(1) || !p.numeric(2)) return kMsgTypeMismatch;
      set_page(report, printer, p);
      return {};
    case Word::SetFontName: report.RPT_font(p.piece[0]); return {};
    case Word::SetFontSize:
      if (!p.numeric(1)) return kMsgTypeMismatch;
      report.RPT_size(p.piece[0]);
      return {};
    case Word::SetFontItalic: report.RPT_italic(p.piece[0]); return {};
    case Word::SetFontBold: report.RPT_bold(p.piece[0]); return {};
    case Word::SetFontUnderline: report.RPT_underline(p.piece[0]); return {};
    case Word::GotoXY:
    case Word::Line:
    case Word::Box:
      if (!p.numeric(1) || !p.numeric(2)) return kMsgTypeMismatch;
      if (word == Word::GotoXY) report.RPT_gotoxy(p.piece[0], p.piece[1]);
      else if (word == Word::Line) report.RPT_line(p.piece[0], p.piece[1]);
      else report.RPT_box(p.piece[0], p.piece[1]);
      return {};
    case Word::Print: report.RPT_print(p.all); return {};
    case Word::PrintAt:
    case Word::PrintTo:
      if (p.count < 2 || !p.numeric(1)) return kMsgTypeMismatch;
      if (word == Word::PrintAt) report.RPT_printat(p.piece[0], p.after_first);
      else report.RPT_printto(p.piece[0], p.after_first);
      return {};
    case Word::Skip:
    case Word::SetLineWidth:
      if (!p.numeric(1)) return kMsgTypeMismatch;
      if (word == Word::Skip) report.RPT_skip(p.piece[0]);
      else report.RPT_linewidth(p.piece[0]);
      return {};
    case Word::Picture: return picture(p, report, folder, message);
    case Word::None: return kMsgUnrecognized;
  }
  return kMsgUnrecognized;
}

}  // namespace

std::string missing_file_message(std::string_view name) {
  std::string m = "Can not find file '";
  m += name;
  m += '\'';
  return m;
}

std::string error_line_text(int32_t n, std::string_view comm) {
  char digits[16];
  const auto res = std::to_chars(digits, digits + sizeof digits, n);
  std::string line;
  line.reserve(static_cast<size_t>(res.ptr - digits) + 5 + comm.size());
  line += '(';
  line.append(digits, res.ptr);
  line += ")   ";
  line += comm;
  return line;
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
                 std::string_view picture_folder) {
  const std::string_view t = trim_blanks(comm);
  const auto open = t.find('(');
  if (open == std::string_view::npos) {
    if (equals_upper(t, "PAGE")) report.RPT_page();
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
      apply(command_word(word), pieces, report, printer, picture_folder, message_buffer);
  if (!message.empty()) reject(report, n, comm, message);
}

}  // namespace vurna
