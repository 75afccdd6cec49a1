#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "report/command.h"
#include "report/command_table.h"
#include "report/number.h"

namespace vurna {

std::string FileError::message() const { return path + ": " + reason; }

namespace {

FileError error_from_errno(const std::string& path, int err) {
  return FileError{path, std::strerror(err)};
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { const int f = fd_; fd_ = -1; return f; }

 private:
  int fd_;
};

// Code points of Windows-1252's 0x80..0x9F; the five unassigned bytes map
// to the C1 control of the same number.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A temporary file beside the destination, created exclusively with the
// permissions a new file would get (or those of the file it replaces).
int create_temp_beside(const std::string& dest, std::string& temp_path) {
  const std::filesystem::path d(dest);
  const std::string dir = d.has_parent_path() ? d.parent_path().string() : ".";
  const std::string base = d.filename().string();
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = dir + "/." + base + "." + std::to_string(rd() % 1000000000u) + ".tmp";
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    // fast path over ASCII, eight bytes at a time
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char c = p[i];
    if (c < 0x80) { ++i; continue; }
    size_t len;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return false;
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string decode_report_bytes(std::string_view bytes) {
  if (is_valid_utf8(bytes)) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return std::string(bytes);
  }
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) out += ch;
    else if (c < 0xA0) append_utf8(out, kCp1252High[c - 0x80]);
    else append_utf8(out, c);
  }
  return out;
}

namespace {

// is_valid_utf8 a slice at a time, each slice cut where a character starts.
bool is_valid_utf8_in_slices(std::string_view bytes, const std::function<void()>& between) {
  constexpr size_t kSlice = size_t{1} << 20;
  for (size_t pos = 0; pos < bytes.size();) {
    size_t end = std::min(bytes.size(), pos + kSlice);
    while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
    if (!is_valid_utf8(bytes.substr(pos, end - pos))) return false;
    pos = end;
    between();
  }
  return true;
}

}  // namespace

std::optional<FileError> load_report_text(const std::string& path, std::string& utf8_out,
                                          const std::function<void()>& between_chunks) {
  if (path.find('\0') != std::string::npos) return FileError{path, "invalid file name"};
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return error_from_errno(path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return error_from_errno(path, errno);
  if (S_ISDIR(st.st_mode)) return error_from_errno(path, EISDIR);
  std::string bytes;
  if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return error_from_errno(path, errno);
    }
    bytes.append(buf, static_cast<size_t>(n));
    if (between_chunks) between_chunks();
  }
  const bool valid = between_chunks ? is_valid_utf8_in_slices(bytes, between_chunks)
                                    : is_valid_utf8(bytes);
  if (valid && std::string_view(bytes).substr(0, 3) != "\xEF\xBB\xBF")
    utf8_out = std::move(bytes);  // the common case needs no second copy
  else
    utf8_out = decode_report_bytes(bytes);
  return std::nullopt;
}

bool feed_report_text(std::string_view text, Report& report, PrinterPageSetup& printer,
                      const BetweenLines& between_lines) {
  report.RPT_start(printer.page_width_twips(), printer.page_height_twips(), "VERTICAL");
  if (between_lines && !between_lines()) return false;
  report.PVW_inierror();
  int32_t line_number = 0;
  bool completed = true;
  for_each_line(text, [&](std::string_view line) {
    ++line_number;
    if (between_lines && !between_lines()) {
      completed = false;
      return false;
    }
    PVW_command(report, printer, line_number, line);
    return true;
  });
  return completed;
}

std::optional<FileError> read_report_file(const std::string& path, Report& report,
                                          PrinterPageSetup& printer,
                                          const BetweenLines& between_lines) {
  std::string text;
  if (auto err = load_report_text(path, text)) return err;
  feed_report_text(text, report, printer, between_lines);
  return std::nullopt;
}

std::string setpage_line(const Report& report) {
  std::string line(kCommands[kSetPageRow].word);
  line += '(';
  line += format_decimal15(report.page_width());
  line += ',';
  line += format_decimal15(report.page_height());
  line += report.landscape() ? ",HORIZONTAL)" : ",VERTICAL)";
  return line;
}

void append_item_line(std::string& out, const ReportItem& it) {
  const CommandRule& command = item_command(it.kind);
  out += command.word;
  auto args = [&](std::string_view a, std::string_view b, bool two) {
    out += '(';
    out += a;
    if (two) {
      out += ',';
      out += b;
    }
    out += ')';
  };
  switch (command.line) {
    case LineForm::None:
    case LineForm::Bare: break;
    case LineForm::Arg1: args(it.arg1, {}, false); break;
    case LineForm::Arg1Arg2: args(it.arg1, it.arg2, true); break;
    case LineForm::Arg2Arg1: args(it.arg2, it.arg1, true); break;
  }
}

namespace {
// Produces the file in chunks; sink(chunk) returns false to stop.
template <typename Sink>
bool produce_report_file(const Report& report, Sink&& sink) {
  constexpr size_t kChunk = 1 << 20;
  std::string buf = setpage_line(report);
  buf += "\r\n";
  buf.reserve(kChunk + 4096);
  const int32_t n = report.item_count();
  for (int32_t i = 1; i <= n; ++i) {
    append_item_line(buf, report.item(i));
    buf += "\r\n";
    if (buf.size() >= kChunk) {
      if (!sink(std::string_view(buf))) return false;
      buf.clear();
    }
  }
  return sink(std::string_view(buf));
}
}  // namespace

std::string report_file_text(const Report& report) {
  std::string text;
  produce_report_file(report, [&](std::string_view chunk) {
    text += chunk;
    return true;
  });
  return text;
}

std::optional<FileError> write_report_file(const std::string& path, const Report& report) {
  if (path.empty() || path.find('\0') != std::string::npos)
    return FileError{path, "invalid file name"};
  std::error_code ec;
  std::string dest = path;
  if (std::filesystem::is_symlink(path, ec)) {
    // Replace the file the link points to, not the link itself.
    const auto target = std::filesystem::weakly_canonical(path, ec);
    if (!ec) dest = target.string();
  }
  struct stat old {};
  const bool exists = ::stat(dest.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return error_from_errno(path, EISDIR);
  if (exists && ::access(dest.c_str(), W_OK) != 0) return error_from_errno(path, errno);

  std::string temp;
  Fd fd(create_temp_beside(dest, temp));
  if (fd.get() < 0) return error_from_errno(path, errno);
  int err = 0;
  const bool written = produce_report_file(report, [&](std::string_view chunk) {
    if (write_all(fd.get(), chunk.data(), chunk.size())) return true;
    err = errno;
    return false;
  });
  if (written && exists) ::fchmod(fd.get(), old.st_mode & 07777);
  if (written && ::fsync(fd.get()) != 0) err = errno;
  const int raw = fd.release();
  if (::close(raw) != 0 && err == 0) err = errno;
  if (!written && err == 0) err = EIO;
  if (err == 0 && ::rename(temp.c_str(), dest.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return error_from_errno(path, err);
  }
  return std::nullopt;
}

}  // namespace vurna
