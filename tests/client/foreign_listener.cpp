/*
 * Runs a listening socket as the nobody user in a forked child. The child drops its groups and
 * ids, listens in a temporary folder and sends the socket's path back through one pipe; later it
 * sends the byte count of its first caller through a second pipe. The parent renames the socket to
 * the test's path, bytes_received reads the count, and the destructor kills and reaps the child.
 */
#include "tests/client/foreign_listener.h"

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace vurna::test {

namespace {

// How long the child waits for its caller and for the caller's bytes.
constexpr int kPatienceMs = 20000;

int listen_at(const char* path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, 4) != 0)
    return -1;
  return fd;
}

long long count_first_caller(int listen_fd) {
  pollfd p{listen_fd, POLLIN, 0};
  // Gives up after 20 s with no caller and returns -1; otherwise reads until the caller hangs up
  // or stays silent for 20 s.
  if (::poll(&p, 1, kPatienceMs) <= 0) return -1;
  const int fd = ::accept(listen_fd, nullptr, nullptr);
  if (fd < 0) return -1;
  long long total = 0;
  char buf[4096];
  for (;;) {
    pollfd q{fd, POLLIN, 0};
    if (::poll(&q, 1, kPatienceMs) <= 0) break;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    total += n;
  }
  return total;
}

// In the child: becomes nobody, listens in a folder of nobody's, tells the
// parent where, and reports what the first caller sent.
[[noreturn]] void serve_as_nobody(int ready_fd, int report_fd) {
  char folder[] = "/tmp/vurna-foreign-XXXXXX";
  char path[sizeof folder + 8] = {};
  int fd = -1;
  if (::setgroups(0, nullptr) == 0 && ::setgid(kNobodyGroup) == 0 && ::setuid(kNobody) == 0 &&
      ::mkdtemp(folder) != nullptr) {
    std::snprintf(path, sizeof path, "%s/s", folder);
    fd = listen_at(path);
  }
  (void)::write(ready_fd, path, sizeof path);
  ::close(ready_fd);
  const long long got = fd < 0 ? -1 : count_first_caller(fd);
  (void)::write(report_fd, &got, sizeof got);
  ::rmdir(folder);
  ::_exit(0);
}

}  // namespace

ForeignListener::ForeignListener(const std::string& socket_path) {
  int ready[2], report[2];
  if (::pipe(ready) != 0) return;
  if (::pipe(report) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(report[0]);
    serve_as_nobody(ready[1], report[1]);
  }
  ::close(ready[1]);
  ::close(report[1]);
  report_fd_ = report[0];
  char path[64] = {};
  // The parent's write end was closed above, so if the fork failed or the child died, this read
  // sees end of file; an empty path means the child could not listen.
  const bool told = ::read(ready[0], path, sizeof path) > 0 && path[0] != '\0';
  ::close(ready[0]);
  ready_ = told && ::rename(path, socket_path.c_str()) == 0;
}

ForeignListener::~ForeignListener() {
  if (report_fd_ >= 0) ::close(report_fd_);
  // SIGKILL, since the child may still be waiting in poll for its caller.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

long long ForeignListener::bytes_received() {
  long long got = -1;
  pollfd p{report_fd_, POLLIN, 0};
  // Waits up to 40 s; a timeout or a short read leaves -1.
  if (::poll(&p, 1, 2 * kPatienceMs) > 0 && ::read(report_fd_, &got, sizeof got) != sizeof got)
    got = -1;
  return got;
}

}  // namespace vurna::test
