// vurna-send: hands a report to a running VURNA as one conversation.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>

#include "app/service_socket.h"
#include "app/wire_format.h"
#include "report/report_file.h"

namespace {

constexpr const char* kHelp =
    "Usage: vurna-send [-c COMMAND]... [--wait SECONDS] [FILE...]\n"
    "\n"
    "Sends printer commands to the running VURNA as one conversation; VURNA\n"
    "opens a preview window with the report when the conversation closes.\n"
    "\n"
    "  FILE            send every line of the file as one command ('-' reads\n"
    "                  standard input); with neither FILE nor -c, standard\n"
    "                  input is read. Files are UTF-8, or Windows-1252 for\n"
    "                  lines that are not valid UTF-8.\n"
    "  -c COMMAND      send COMMAND (may be repeated; sent in the order given,\n"
    "                  among the files).\n"
    "  --wait SECONDS  while another conversation is open, retry for up to\n"
    "                  SECONDS instead of failing at once.\n"
    "  --help          show this text.\n"
    "\n"
    "Exit status: 0 every command was confirmed; 64 usage; 65 a line longer\n"
    "than 1 MiB (the lines before it were sent); 66 a file cannot be read;\n"
    "69 no VURNA server is running; 74 the connection was lost; 75 the\n"
    "server refused the conversation; 76 the server confirmed another count\n"
    "of commands or answered with an error.\n";

enum Exit {
  kOk = 0, kUsage = 64, kDataErr = 65, kNoInput = 66, kNoServer = 69,
  kLost = 74, kRefused = 75, kMismatch = 76,
};

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "vurna-send: %s\n", message.c_str());
  return status;
}

struct Source {
  bool command = false;  // else a file ("-" for standard input)
  std::string text;
};

struct Options {
  std::vector<Source> sources;
  double wait_seconds = 0;
};

bool parse_seconds(const std::string& s, double& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && errno == 0 && out >= 0 && out < 1e7;
}

// Returns kOk, or an exit status with its message printed; -1 for --help.
int parse(int argc, char** argv, Options& opt) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!options_done && (a == "--help" || a == "-h")) return -1;
    if (!options_done && a == "--") { options_done = true; continue; }
    if (!options_done && (a == "-c" || a == "--wait")) {
      if (i + 1 >= argc) return fail(kUsage, a + " needs a value; try --help");
      const std::string v = argv[++i];
      if (a == "--wait") {
        if (!parse_seconds(v, opt.wait_seconds)) return fail(kUsage, "--wait takes seconds: " + v);
      } else if (v.find('\n') != std::string::npos) {
        return fail(kUsage, "a command cannot hold a line feed");
      } else {
        opt.sources.push_back({true, v});
      }
      continue;
    }
    if (!options_done && a.size() > 1 && a[0] == '-')
      return fail(kUsage, "unknown option " + a + "; try --help");
    opt.sources.push_back({false, a});
  }
  if (opt.sources.empty()) opt.sources.push_back({false, "-"});
  return kOk;
}

// Buffered writes to the server's socket.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) { buf_.reserve(kSize + 64); }
  bool ok() const { return ok_; }
  void exec(std::string_view command) {
    buf_ += "EXEC ";
    buf_ += command;
    buf_ += '\n';
    if (buf_.size() >= kSize) flush();
  }
  void raw(std::string_view s) { buf_ += s; }
  bool flush() {
    size_t off = 0;
    while (ok_ && off < buf_.size()) {
      const ssize_t n = ::send(fd_, buf_.data() + off, buf_.size() - off, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ok_ = false;
      else off += static_cast<size_t>(n);
    }
    buf_.clear();
    return ok_;
  }

 private:
  static constexpr size_t kSize = 1 << 16;
  int fd_;
  std::string buf_;
  bool ok_ = true;
};

// Reads one answer line (without its line end); false at end or error.
bool read_answer(int fd, std::string& line) {
  line.clear();
  char c = 0;
  while (line.size() < 4096) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line += c;
  }
  return false;
}

class Conversation {
 public:
  ~Conversation() { if (fd_ >= 0) ::close(fd_); }
  // kOk when open; kRefused with busy set when another conversation is open.
  int open(bool& busy);
  int send(const Options& opt);
  int close();

 private:
  int send_file(const std::string& name);
  int lost();

  int fd_ = -1;
  long long count_ = 0;
  std::unique_ptr<Writer> out_;
};

int Conversation::open(bool& busy) {
  busy = false;
  const std::string path = vurna::service::socket_path(vurna::service::runtime_folder());
  fd_ = vurna::service::connect_to(path);
  if (fd_ < 0)
    return fail(kNoServer, "no VURNA server is running (" + path + ": " + std::strerror(errno) + ")");
  out_ = std::make_unique<Writer>(fd_);
  out_->raw("OPEN " + std::string(vurna::wire::kTopic) + "\n");
  std::string answer;
  if (!out_->flush() || !read_answer(fd_, answer)) return lost();
  if (answer == "OK") return kOk;
  busy = answer == "REFUSED " + std::string(vurna::wire::kRefusedBusy);
  if (busy) return kRefused;
  if (answer.rfind("REFUSED", 0) == 0) return fail(kRefused, "VURNA refused the conversation: " + answer);
  return fail(kMismatch, "unexpected answer to OPEN: " + answer);
}

int Conversation::lost() {
  std::string answer;
  if (fd_ >= 0 && read_answer(fd_, answer) && answer.rfind("ERROR", 0) == 0)
    return fail(kMismatch, "the server answered: " + answer);
  return fail(kLost, "the connection to VURNA was lost");
}

int Conversation::send_file(const std::string& name) {
  const bool std_in = name == "-";
  FILE* f = std_in ? stdin : std::fopen(name.c_str(), "rb");
  if (f == nullptr) return fail(kNoInput, "cannot read " + name + ": " + std::strerror(errno));
  vurna::wire::LineSplitter lines;
  long long line_no = 0;
  bool too_long = false;
  auto on_line = [&](std::string_view line) {
    ++line_no;
    if (vurna::is_valid_utf8(line))
      out_->exec(line);
    else
      out_->exec(vurna::decode_report_bytes(line));
    ++count_;
    return out_->ok();
  };
  auto on_too_long = [&] { too_long = true; };
  std::vector<char> buf(1 << 16);
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
    if (!lines.feed(std::string_view(buf.data(), n), on_line, on_too_long)) break;
  if (!lines.stopped()) lines.finish(on_line, on_too_long);
  const bool read_error = std::ferror(f) != 0;
  if (!std_in) std::fclose(f);
  if (too_long)
    return fail(kDataErr, (std_in ? "standard input" : name) + ":" + std::to_string(line_no + 1) +
                              ": line longer than 1 MiB; the lines before it were sent");
  if (!out_->ok()) return lost();
  if (read_error) return fail(kNoInput, "cannot read " + name);
  return kOk;
}

int Conversation::send(const Options& opt) {
  for (const Source& s : opt.sources) {
    if (s.command) {
      out_->exec(s.text);
      ++count_;
      if (!out_->ok()) return lost();
    } else if (const int r = send_file(s.text); r != kOk) {
      return r;
    }
  }
  return kOk;
}

int Conversation::close() {
  out_->raw("CLOSE\n");
  std::string answer;
  if (!out_->flush() || !read_answer(fd_, answer)) return lost();
  if (answer == "OK " + std::to_string(count_)) return kOk;
  return fail(kMismatch, "sent " + std::to_string(count_) + " commands, the server answered: " + answer);
}

// Checks every named file before anything is sent.
int check_files(const Options& opt) {
  for (const Source& s : opt.sources) {
    if (s.command || s.text == "-") continue;
    struct stat st {};
    if (::stat(s.text.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return fail(kNoInput, "cannot read " + s.text + ": it is a folder");
    if (::access(s.text.c_str(), R_OK) != 0)
      return fail(kNoInput, "cannot read " + s.text + ": " + std::strerror(errno));
  }
  return kOk;
}

// Opens a conversation, retrying while another one is open until the
// wait is over.
std::unique_ptr<Conversation> open_with_retries(double wait_seconds, int& status) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::duration<double>(wait_seconds);
  auto pause = std::chrono::milliseconds(20);
  for (;;) {
    auto conv = std::make_unique<Conversation>();
    bool busy = false;
    status = conv->open(busy);
    if (!busy) return status == kOk ? std::move(conv) : nullptr;
    if (clock::now() + pause > deadline) {
      status = fail(kRefused, "VURNA refused: another conversation is open (see --wait)");
      return nullptr;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(250));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  const int parsed = parse(argc, argv, opt);
  if (parsed == -1) {
    std::fputs(kHelp, stdout);
    return kOk;
  }
  if (parsed != kOk) return parsed;
  if (const int r = check_files(opt); r != kOk) return r;
  int status = kOk;
  auto conv = open_with_retries(opt.wait_seconds, status);
  if (!conv) return status;
  const int sent = conv->send(opt);
  // After a bad input line the commands sent so far still make a report.
  if (sent == kLost || sent == kMismatch) return sent;
  const int closed = conv->close();
  return sent != kOk ? sent : closed;
}
