#include "report/report_file.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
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

std::optional<FileError> load_report_text(const std::string& path, std::string& utf8_out,
                                          const std::function<void()>& between_chunks) {
  if (path.find('\0') != std::string::npos) return FileError{path, "invalid file name"};
  // Non-blocking, so that opening a FIFO does not wait for a writer; only
  // regular files are read on.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return error_from_errno(path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return error_from_errno(path, errno);
  if (S_ISDIR(st.st_mode)) return error_from_errno(path, EISDIR);
  if (!S_ISREG(st.st_mode)) return FileError{path, kNotRegularFile};
  std::string bytes;
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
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
  if (!text_needs_decoding(bytes))
    utf8_out = std::move(bytes);  // the common case needs no second copy
  else
    utf8_out = decode_report_text(bytes);
  return std::nullopt;
}

int32_t next_line_number(int32_t n) {
  return n < std::numeric_limits<int32_t>::max() ? n + 1 : n;
}

std::string folder_of(std::string_view path) {
  const std::filesystem::path p{std::string(path)};
  if (!p.has_parent_path()) return {};
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(p.parent_path(), ec);
  return ec ? p.parent_path().string() : folder.lexically_normal().string();
}

bool feed_report_text(std::string_view text, Report& report, PrinterPageSetup& printer,
                      const BetweenLines& between_lines, std::string_view picture_folder) {
  report.RPT_start(printer.page_width_twips(), printer.page_height_twips(), "VERTICAL");
  if (between_lines && !between_lines()) return false;
  report.PVW_inierror();
  int32_t line_number = 0;
  bool completed = true;
  for_each_line(text, [&](std::string_view line) {
    line_number = next_line_number(line_number);
    if (between_lines && !between_lines()) {
      completed = false;
      return false;
    }
    PVW_command(report, printer, line_number, line, picture_folder);
    return true;
  });
  return completed;
}

std::optional<FileError> read_report_file(const std::string& path, Report& report,
                                          PrinterPageSetup& printer,
                                          const BetweenLines& between_lines) {
  std::string text;
  if (auto err = load_report_text(path, text)) return err;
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

namespace {

size_t report_file_size(const Report& report) {
  size_t size = 0;
  produce_report_file(report, [&](std::string_view chunk) {
    size += chunk.size();
    return true;
  });
  return size;
}

// Writes the report's file to fd from its start; 0 or the errno of the
// failure.
int write_report_to(int fd, const Report& report) {
  int err = 0;
  const bool written = produce_report_file(report, [&](std::string_view chunk) {
    if (write_all(fd, chunk.data(), chunk.size())) return true;
    err = errno;
    return false;
  });
  return written ? 0 : (err != 0 ? err : EIO);
}

// Whether the file system holding fd has room for size bytes in place of
// what the file holds now.
int room_for(int fd, const struct stat& st, size_t size) {
  struct statvfs vfs {};
  if (::fstatvfs(fd, &vfs) != 0) return 0;  // nothing to tell: the write will say
  const auto held = static_cast<unsigned long long>(st.st_blocks) * 512ull;
  const unsigned long long free_bytes =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  if (size > held && size - held > free_bytes) return ENOSPC;
  // Take the blocks now where the file system can, so that the write
  // cannot run out of them half way.
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
    return errno;
  return 0;
}

// Overwrites the existing file dest: its inode, owner, permissions and hard
// links stay. Nothing is changed unless there is room for the whole file.
std::optional<FileError> write_in_place(const std::string& path, const std::string& dest,
                                        const Report& report) {
  Fd fd(::open(dest.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return error_from_errno(path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return error_from_errno(path, errno);
  if (!S_ISREG(st.st_mode)) return FileError{path, kNotRegularFile};
  const size_t size = report_file_size(report);
  if (const int err = room_for(fd.get(), st, size)) return error_from_errno(path, err);
  int err = write_report_to(fd.get(), report);
  if (err == 0 && ::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) err = errno;
  if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
  if (::close(fd.release()) != 0 && err == 0) err = errno;
  if (err != 0) return error_from_errno(path, err);
  return std::nullopt;
}

// Whether a new file renamed over dest would keep what its user sees of
// it: the folder must let us rename, and the file must have no other links
// and be ours.
bool replace_keeps_file(const std::string& dest, const struct stat& old) {
  if (old.st_nlink > 1 || old.st_uid != ::geteuid()) return false;
  const std::filesystem::path d(dest);
  const std::string dir = d.has_parent_path() ? d.parent_path().string() : ".";
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// The atomic way: a temporary file beside dest, renamed over it. Returns
// nullopt when done; sets in_place_instead when the temporary file cannot
// take the old file's group, so that the caller writes in place.
std::optional<FileError> replace_file(const std::string& path, const std::string& dest,
                                      const struct stat* old, const Report& report,
                                      bool& in_place_instead) {
  std::string temp;
  Fd fd(create_temp_beside(dest, temp));
  if (fd.get() < 0) return error_from_errno(path, errno);
  struct stat mine {};
  if (old != nullptr && ::fstat(fd.get(), &mine) == 0 && mine.st_gid != old->st_gid &&
      ::fchown(fd.get(), static_cast<uid_t>(-1), old->st_gid) != 0) {
    ::unlink(temp.c_str());
    in_place_instead = true;
    return std::nullopt;
  }
  int err = write_report_to(fd.get(), report);
  if (err == 0 && old != nullptr) ::fchmod(fd.get(), old->st_mode & 07777);
  if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
  if (::close(fd.release()) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), dest.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return error_from_errno(path, err);
  }
  return std::nullopt;
}

}  // namespace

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
  if (exists && !S_ISREG(old.st_mode)) return FileError{path, kNotRegularFile};
  if (exists && ::access(dest.c_str(), W_OK) != 0) return error_from_errno(path, errno);
  if (exists && !replace_keeps_file(dest, old)) return write_in_place(path, dest, report);
  bool in_place = false;
  auto err = replace_file(path, dest, exists ? &old : nullptr, report, in_place);
  if (in_place) return write_in_place(path, dest, report);
  return err;
}

}  // namespace vurna
