/*
 * Reads report files into a Report and writes a Report back out as text. Loading opens the path
 * without blocking and accepts only a regular file that fits in three quarters of the available
 * memory. It reads the file in 64 KiB chunks and decodes only when the bytes need it. Feeding then
 * restarts the report and passes each line to PVW_command, so it must follow a successful load.
 * Writing goes through produce_report_file twice, once to count the bytes for AtomicFile and once
 * to hand it 1 MiB chunks.
 */
#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

#include "report/command.h"
#include "report/command_table.h"
#include "report/line_splitter.h"
#include "report/memory_budget.h"
#include "report/number.h"

namespace vurna {

std::string FileError::message() const { return path + ": " + reason; }

namespace {

FileError error_from_errno(const std::string& path, int err) {
  return FileError{path, std::strerror(err)};
}

// Sole owner of a descriptor, closed on destruction when it is non-negative. Copying is deleted so
// that only one owner closes it, and every early return in load_report_text closes the file.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

FileError too_large(const std::string& path, unsigned long long size, size_t room) {
  return FileError{path, "too large to read: " + size_in_words(size) + ", and only " +
                             size_in_words(room) + " of memory can be taken for it"};
}

// Reads fd to its end into bytes, never more than room.
std::optional<FileError> read_bounded(const std::string& path, int fd, std::string& bytes,
                                      size_t room, const std::function<void()>& between_chunks) {
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return std::nullopt;
    if (n < 0) {
      // A read cut short by a signal is retried rather than treated as a failure.
      if (errno == EINTR) continue;
      return error_from_errno(path, errno);
    }
    // Checked before appending, so bytes never exceeds room even if the file grew after fstat. The
    // message gives the size it would have reached: with room 100, 90 held and 20 just read, it
    // says 110.
    if (bytes.size() + static_cast<size_t>(n) > room) return too_large(path, bytes.size() + n, room);
    bytes.append(buf, static_cast<size_t>(n));
    // Runs after each appended chunk, not after the final zero-length read.
    if (between_chunks) between_chunks();
  }
}

}  // namespace

std::optional<FileError> load_report_text(const std::string& path, std::string& utf8_out,
                                          const std::function<void()>& between_chunks) {
  // An embedded NUL would end the name at c_str() and open a different, shorter path.
  if (path.find('\0') != std::string::npos) return FileError{path, "invalid file name"};
  // Non-blocking, so that opening a FIFO does not wait for a writer; only
  // regular files are read on.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return error_from_errno(path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return error_from_errno(path, errno);
  // A folder gets the system's text for EISDIR, while other non-regular files get kNotRegularFile.
  if (S_ISDIR(st.st_mode)) return error_from_errno(path, EISDIR);
  if (!S_ISREG(st.st_mode)) return FileError{path, kNotRegularFile};
  // The text must fit with room to spare for the report built from it; a
  // report that then runs out stops at the line where it did (see below).
  const size_t available = memory_available();
  // Three quarters of what is available, rounded up: 400 gives 300 and 401 gives 301.
  const size_t room = available - available / 4;
  const auto size = static_cast<unsigned long long>(st.st_size);
  if (size > room) return too_large(path, size, room);
  try {
    std::string bytes;
    // Reserving from the stat size can throw bad_alloc, which the handler below turns into a
    // FileError.
    bytes.reserve(static_cast<size_t>(size));
    if (auto err = read_bounded(path, fd.get(), bytes, room, between_chunks)) return err;
    if (!text_needs_decoding(bytes))
      utf8_out = std::move(bytes);  // the common case needs no second copy
    else
      utf8_out = decode_report_text(bytes);
  } catch (const std::bad_alloc&) {
    // Covers running out during the reserve, the read or the decoding.
    return FileError{path, "not enough memory to read its " + size_in_words(size)};
  }
  return std::nullopt;
}

int32_t next_line_number(int32_t n) {
  // Saturates, so every line past the largest 32-bit number keeps that number instead of
  // overflowing.
  return n < std::numeric_limits<int32_t>::max() ? n + 1 : n;
}

std::string folder_of(std::string_view path) {
  // The parent is made absolute and normalised. If that fails, the raw parent is returned, so
  // "a/b.VRN" in /home/u becomes "/home/u/a".
  const std::filesystem::path p{std::string(path)};
  if (!p.has_parent_path()) return {};
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(p.parent_path(), ec);
  return ec ? p.parent_path().string() : folder.lexically_normal().string();
}

std::string_view line_start_shown(std::string_view line) {
  if (line.size() <= kShownLineBytes) return line;
  size_t cut = kShownLineBytes;
  // Whole characters only.
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return line.substr(0, cut);
}

namespace {

// Lists a line that is not taken whole, by its start only.
void reject_line(Report& report, int32_t n, std::string_view line, std::string_view message) {
  try {
    std::string shown(line_start_shown(line));
    if (shown.size() < line.size()) shown += "...";
    report.add_rejected(n, shown, message);
  } catch (const std::bad_alloc&) {
    // Nothing more can be said; the lines before stay.
  }
}

}  // namespace

bool feed_report_text(std::string_view text, Report& report, PrinterPageSetup& printer,
                      const BetweenLines& between_lines, std::string_view picture_folder) {
  report.RPT_start(printer.page_width_twips(), printer.page_height_twips(), "VERTICAL");
  // Stopping here returns before the error list is emptied.
  if (between_lines && !between_lines()) return false;
  report.PVW_inierror();
  int32_t line_number = 0;
  bool completed = true;
  for_each_line(text, [&](std::string_view line) {
    // The number advances before the stop check, so it counts every line handed over.
    line_number = next_line_number(line_number);
    if (between_lines && !between_lines()) {
      completed = false;
      return false;
    }
    if (line.size() > kMaxLineBytes) {
      reject_line(report, line_number, line, kMsgLineTooLong);
      // Returning true lets for_each_line go on to the next line.
      return true;
    }
    try {
      PVW_command(report, printer, line_number, line, picture_folder);
    } catch (const std::bad_alloc&) {
      reject_line(report, line_number, line, kMsgOutOfMemory);
      // This stops the lines, but completed stays true, so the result is false only when
      // between_lines stopped the read.
      return false;
    }
    return true;
  });
  return completed;
}

std::optional<FileError> read_report_file(const std::string& path, Report& report,
                                          PrinterPageSetup& printer,
                                          const BetweenLines& between_lines) {
  std::string text;
  if (auto err = load_report_text(path, text)) return err;
  // A read that between_lines stopped is not a file error, so the result of the feed is dropped.
  feed_report_text(text, report, printer, between_lines, folder_of(path));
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
  // Writes "(a)", or "(a,b)" when two is set.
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
    // Arg2 is written before arg1 for this form.
    case LineForm::Arg2Arg1: args(it.arg2, it.arg1, true); break;
  }
}

namespace {
// Produces the file in chunks; sink(chunk) returns false to stop.
template <typename Sink>
bool produce_report_file(const Report& report, Sink&& sink) {
  // The file is sent in 1 MiB pieces, and the SETPAGE line always comes first.
  constexpr size_t kChunk = 1 << 20;
  std::string buf = setpage_line(report);
  buf += "\r\n";
  buf.reserve(kChunk + 4096);
  const int32_t n = report.item_count();
  // Items are numbered from 1 to item_count inclusive.
  for (int32_t i = 1; i <= n; ++i) {
    append_item_line(buf, report.item(i));
    buf += "\r\n";
    // The buffer is sent once it reaches the chunk size, then cleared. If the last line filled it
    // exactly, the final sink call gets an empty view.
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

namespace {

// Counts the bytes without keeping the text, so the size is known before writing starts.
size_t report_file_size(const Report& report) {
  size_t size = 0;
  produce_report_file(report, [&](std::string_view chunk) {
    size += chunk.size();
    return true;
  });
  return size;
}

}  // namespace

std::optional<FileError> write_report_file(const std::string& path, const Report& report) {
  // The whole report is produced once here just to measure it, then again to write it.
  AtomicFile file(path, report_file_size(report));
  produce_report_file(report, [&](std::string_view chunk) {
    // A false from write stops production. The result of the production itself is not checked;
    // failure is read from commit and reason.
    return file.write(chunk.data(), chunk.size());
  });
  if (!file.commit()) return FileError{path, file.reason()};
  return std::nullopt;
}

}  // namespace vurna
