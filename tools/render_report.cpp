#include "tools/render_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "report/encoding.h"
#include "report/memory_budget.h"
#include "report/report_file.h"

namespace vurna::render {

namespace {

// Reads all of a stream (standard input, an unnamed pipe given by name), as much as
// memory allows; false with the reason in error.
bool read_stream(int fd, std::string& bytes, std::string& error) {
  const size_t room = memory_available() / 2;
  char buf[1 << 16];
  try {
    while (true) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n == 0) return true;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::strerror(errno);
        return false;
      }
      if (bytes.size() + static_cast<size_t>(n) > room) {
        error = "more than the " + size_in_words(room) + " of memory that is free";
        return false;
      }
      bytes.append(buf, static_cast<size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    error = "not enough memory for " + size_in_words(bytes.size());
    return false;
  }
}

// Why a named pipe is not read: opening it would wait for a writer that
// may never come.
constexpr const char* kNamedPipeRefused =
    "a named pipe, not a regular file (give its text on standard input: - < FILE)";

// Whether fd is an unnamed pipe (the shell's /dev/fd/N), whose writer is
// there already. Unnamed pipes all live on the kernel's pipe file system:
// one made here tells its device.
bool is_unnamed_pipe(int fd) {
  struct stat given {}, made {};
  if (::fstat(fd, &given) != 0 || !S_ISFIFO(given.st_mode)) return false;
  int ours[2];
  if (::pipe2(ours, O_CLOEXEC) != 0) return false;
  const bool same = ::fstat(ours[0], &made) == 0 && given.st_dev == made.st_dev;
  ::close(ours[0]);
  ::close(ours[1]);
  return same;
}

// Opens an unnamed pipe given by name for reading, without waiting; a named
// pipe is refused. -1 with the reason in error.
int open_unnamed_pipe(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  if (!is_unnamed_pipe(fd)) {
    error = kNamedPipeRefused;
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = std::strerror(errno);
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

void write_text(std::string_view text, FILE* out) { std::fwrite(text.data(), 1, text.size(), out); }

}  // namespace

bool read_report(const std::string& path, Report& report, PrinterPageSetup& printer) {
  report.paper_width = printer.page_width_twips();
  report.paper_height = printer.page_height_twips();
  // An unnamed pipe given by name (a shell's <(...)) is read as standard
  // input is; a named pipe (mkfifo) is refused at once, as the window
  // refuses it: opening it would wait for a writer that may never come.
  struct stat st {};
  const bool pipe = path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  if (path == "-" || pipe) {
    std::string bytes, error;
    const int fd = pipe ? open_unnamed_pipe(path, error) : STDIN_FILENO;
    const bool read = fd >= 0 && read_stream(fd, bytes, error);
    if (pipe && fd >= 0) ::close(fd);
    if (!read) {
      std::fprintf(stderr, "vurna-render: cannot read %s: %s\n",
                   pipe ? path.c_str() : "standard input", error.c_str());
      return false;
    }
    feed_report_text(decode_report_text(bytes), report, printer);
    return true;
  }
  if (auto err = read_report_file(path, report, printer)) {
    std::fprintf(stderr, "vurna-render: cannot read %s\n", err->message().c_str());
    return false;
  }
  return true;
}

void print_errors(const Report& report, FILE* out, const std::string& prefix) {
  for (int32_t i = 1; i <= report.error_count(); ++i) {
    const ErrorEntry e = report.error(i);
    write_text(prefix, out);
    write_text(e.line_text, out);
    std::fputc('\t', out);
    write_text(e.message, out);
    std::fputc('\n', out);
  }
}

}  // namespace vurna::render
