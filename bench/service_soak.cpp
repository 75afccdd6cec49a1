// A soak of the conversation service: for a few minutes, client processes
// of every kind at once (small reports, large ones, reports with rejected commands,
// garbage, clients that go without CLOSE, connections that say nothing)
// against VURNA in server mode on the offscreen platform, in this process,
// while its windows are opened and closed every few seconds, as a user
// would. Afterwards every window closes.
//
//   service_soak [SECONDS] [CLIENTS]     (180 seconds, 8 clients)
//
// Prints one line of key=value figures: resident memory at the start, at
// its peak and once the windows have closed (KiB), the open descriptors at
// the start and at the end, the conversations served, the clients refused
// as busy and retried, and the failures (any answer a client did not
// expect, any connection that failed).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <new>
#include <thread>
#include <vector>

#include "app/f_vurna.h"
#include "app/guarded_application.h"
#include "bench/process_memory.h"
#include "output/qt/qt_printer_device.h"
#include "preview/f_print.h"
#include "preview/user_dialogs.h"
#include "report/arena.h"
#include "wire/service_socket.h"

namespace {

using namespace std::chrono;

// Shared with the client processes (a mapping made before they fork).
struct Counters {
  std::atomic<long> served{0}, busy{0}, failures{0};
  std::atomic<bool> stop{false};
};
Counters* g = nullptr;

long open_descriptors() {
  long n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n - 1;  // the iterator's own
}

// A blocking client with a time limit on every answer.
class Client {
 public:
  explicit Client(const std::string& path) : fd_(vurna::service::connect_to(path, 10000)) {}
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  bool send(const std::string& s) {
    size_t off = 0;
    while (fd_ >= 0 && off < s.size()) {
      const ssize_t n = ::send(fd_, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return false;
      off += static_cast<size_t>(n);
    }
    return fd_ >= 0;
  }
  std::string answer() {
    std::string line;
    char c;
    timeval tv{60, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    while (::recv(fd_, &c, 1, 0) == 1 && c != '\n') line += c;
    return line;
  }

 private:
  int fd_;
};

void fail(const std::string& what) {
  ++g->failures;
  std::fprintf(stderr, "soak: failure: %s\n", what.c_str());
}

// Opens a conversation, retrying while another one is open; false when the
// soak ends first or the answer is not OK.
bool open_conversation(const std::string& path, std::unique_ptr<Client>& c) {
  for (int pause = 10; !g->stop; pause = std::min(pause * 2, 250)) {
    c = std::make_unique<Client>(path);
    if (!c->ok()) return fail("cannot connect"), false;
    c->send("OPEN System\n");
    const std::string a = c->answer();
    if (a == "OK") return true;
    if (a != "REFUSED busy") return fail("OPEN answered '" + a + "'"), false;
    ++g->busy;
    std::this_thread::sleep_for(milliseconds(pause));
  }
  return false;
}

std::string commands(int n, size_t width, bool rejected_some) {
  std::string out;
  const std::string text(width, 'x');
  for (int i = 1; i <= n; ++i) {
    if (rejected_some && i % 10 == 0) out += "EXEC PRNT(misspelt " + std::to_string(i) + ")\n";
    else if (i % 50 == 0) out += "EXEC PAGE\n";
    else out += "EXEC PRINT(" + std::to_string(i) + " " + text + ")\n";
  }
  return out;
}

// One conversation of the kind; what it answers is checked.
void one_client(const std::string& path, int kind, std::mt19937& rnd) {
  std::unique_ptr<Client> c;
  switch (kind) {
    case 0:  // small
    case 1:  // large: 20 MB
    case 2: {  // rejected commands
      const int n = kind == 1 ? 100000 : 200;
      if (!open_conversation(path, c)) return;
      c->send(commands(n, kind == 1 ? 180 : 20, kind == 2) + "CLOSE\n");
      const std::string a = c->answer();
      if (a != "OK " + std::to_string(n)) return fail("CLOSE answered '" + a + "'");
      ++g->served;
      return;
    }
    case 3: {  // garbage
      Client g(path);
      g.send("\x01\x02 nonsense " + std::to_string(rnd()) + "\n");
      const std::string a = g.answer();
      if (!a.starts_with("ERROR")) fail("garbage answered '" + a + "'");
      return;
    }
    case 4: {  // goes without CLOSE after some commands
      if (!open_conversation(path, c)) return;
      c->send(commands(100, 10, false));
      c.reset();
      ++g->served;
      return;
    }
    default: {  // connects and says nothing for a moment
      Client silent(path);
      if (!silent.ok()) fail("cannot connect");
      std::this_thread::sleep_for(milliseconds(200));
      return;
    }
  }
}

bool is_socket(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void client_loop(const std::string& path, int id) {
  std::mt19937 rnd(static_cast<unsigned>(id));
  while (!is_socket(path)) std::this_thread::sleep_for(milliseconds(50));
  while (!g->stop) {
    // Large reports one time in twelve, the other kinds evenly.
    const unsigned r = rnd() % 12;
    const int kind = r == 0 ? 1 : static_cast<int>(r % 6 == 1 ? 0 : r % 6);
    one_client(path, kind, rnd);
  }
}

void close_every_window(vurna::WindowList& windows) {
  for (int n = windows.window_count(); n >= 1; --n)
    if (vurna::F_PRINT* w = windows.window_by_number(n)) w->close();
}

// Serves events as the event loop would, closed windows deleted included
// (processEvents alone leaves deleteLater() to a loop that never runs).
void serve_for(int ms) {
  const auto end = steady_clock::now() + milliseconds(ms);
  while (steady_clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 180;
  const int clients = argc > 2 ? std::atoi(argv[2]) : 8;
  char folder[] = "/tmp/vurna-soak-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  const std::string path = std::string(folder) + "/VURNA";
  // The clients are processes of their own, as real clients are, forked
  // before the toolkit starts: their memory is not the service's.
  void* shared = ::mmap(nullptr, sizeof(Counters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return 1;
  g = new (shared) Counters;
  std::vector<pid_t> children;
  for (int i = 0; i < clients; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      client_loop(path, i);
      std::_Exit(0);
    }
    children.push_back(pid);
  }
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qt_argc = 1;
  vurna::GuardedApplication app(qt_argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  vurna::Arena::make_chunks_ready_ahead(2);
  vurna::QtPrinterDevice printer;
  vurna::QtUserDialogs dialogs(printer);
  vurna::F_VURNA main_window(printer, dialogs);
  // The start is measured at rest, before the clients find the socket:
  // one window opened from the menu and closed again, so that what the
  // toolkit sets up once for the first window (fonts, styles) counts in.
  main_window.m_new_click();
  serve_for(1000);
  close_every_window(main_window.window_list());
  serve_for(1000);
  const long start_rss = vurna::bench::current_rss_kib(), start_fds = open_descriptors();
  if (main_window.start(vurna::CommandLine{}) != vurna::F_VURNA::Outcome::ServerMode) return 1;
  long peak_rss = start_rss;
  const auto end = steady_clock::now() + std::chrono::seconds(seconds);
  while (steady_clock::now() < end) {
    serve_for(5000);
    peak_rss = std::max(peak_rss, vurna::bench::current_rss_kib());
    close_every_window(main_window.window_list());
  }
  g->stop = true;
  // The clients end while the service still answers them.
  for (const pid_t pid : children)
    while (::waitpid(pid, nullptr, WNOHANG) == 0) serve_for(100);
  serve_for(1000);
  close_every_window(main_window.window_list());
  serve_for(2000);
  const long end_rss = vurna::bench::current_rss_kib(), end_fds = open_descriptors();
  std::fprintf(stderr, "soak: reports still hold %zu KiB; %lld top-level widgets\n",
               vurna::Arena::bytes_reserved_by_all() / 1024,
               static_cast<long long>(QApplication::topLevelWidgets().size()));
  std::printf("start_rss_kib=%ld peak_rss_kib=%ld end_rss_kib=%ld rss_ratio=%.2f start_fds=%ld end_fds=%ld "
              "served=%ld busy_retries=%ld failures=%ld windows_left=%d\n",
              start_rss, peak_rss, end_rss, static_cast<double>(end_rss) / static_cast<double>(start_rss),
              start_fds, end_fds, g->served.load(), g->busy.load(), g->failures.load(),
              main_window.window_list().window_count());
  main_window.server().stop();
  std::filesystem::remove_all(folder);
  return 0;
}
