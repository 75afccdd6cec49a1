/*
 * Lets the tests act as the unprivileged user nobody, either by switching the whole process for a
 * while or by probing the service socket from a forked child. AsUnprivilegedUser changes the real
 * and effective ids but keeps the saved user id root, so its destructor can switch back.
 * reach_as_nobody forks a child that runs try_service and writes one fixed-size ChildReport into a
 * pipe. Meanwhile the parent polls that pipe in 10 ms steps and calls serve whenever it is quiet,
 * so a server living in this process can answer the child. Afterwards the parent kills an
 * unfinished child and reaps it.
 */
#include "tests/support/other_user.h"

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "wire/service_socket.h"

namespace vurna::test {

bool running_as_root() { return ::geteuid() == 0; }

AsUnprivilegedUser::AsUnprivilegedUser() {
  // Without root, nothing is switched: ok_ stays true and switched_ stays false, so the destructor
  // does nothing.
  if (!running_as_root()) return;
  // The groups and the group ids have to change before the user id. Once setresuid runs, the
  // effective user is no longer root and the group calls would fail.
  ok_ = ::setgroups(0, nullptr) == 0 && ::setresgid(kNobodyGroup, kNobodyGroup, 0) == 0 &&
        ::setresuid(kNobody, kNobody, 0) == 0;
  // This is set even when ok_ is false, so the destructor still tries to return to root after a
  // partial switch.
  switched_ = true;
}

AsUnprivilegedUser::~AsUnprivilegedUser() {
  if (!switched_) return;
  // Back to root: the saved user id allows it, and root may reset the rest.
  if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0 || ::setgroups(0, nullptr) != 0)
    std::abort();
}

void give_to_unprivileged_user(const std::string& path) {
  if (running_as_root()) (void)::chown(path.c_str(), kNobody, kNobodyGroup);
}

namespace {

// What the child writes back through the pipe: fixed size, no allocation.
struct ChildReport {
  int connected;
  int connect_errno;
  int ended_by_server;
  int reply_size;
  char reply[512];
};

// Runs in the forked child: only system calls on memory made before.
ChildReport try_service(const std::string& socket_path, std::string_view bytes) {
  ChildReport r{};
  // As root, setgid and setuid set every id, the saved one too, so the child cannot come back; it
  // only exits afterwards. A failed switch is reported as connect_errno -1.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGroup) != 0 || ::setuid(kNobody) != 0) {
    r.connect_errno = -1;
    return r;
  }
  const int fd = service::connect_to(socket_path);
  if (fd < 0) {
    r.connect_errno = errno;
    return r;
  }
  r.connected = 1;
  (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // Three seconds of silence, or a poll error, ends the collection with ended_by_server left 0.
    if (::poll(&p, 1, 3000) <= 0) break;
    const size_t room = sizeof r.reply - static_cast<size_t>(r.reply_size);
    const ssize_t n = ::recv(fd, r.reply + r.reply_size, room, 0);
    if (n <= 0) {
      r.ended_by_server = 1;
      break;
    }
    r.reply_size += static_cast<int>(n);
    // Once the 512-byte reply is full, reading stops, so room is never zero at recv.
    if (static_cast<size_t>(r.reply_size) == sizeof r.reply) break;
  }
  ::close(fd);
  return r;
}

}  // namespace

ReachAttempt reach_as_nobody(const std::string& socket_path, std::string_view bytes,
                             const std::function<void()>& serve) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  // The child only reports and calls _exit, which skips the destructors and exit handlers of its
  // copy of the parent.
  if (pid == 0) {
    ::close(pipe_fds[0]);
    const ChildReport r = try_service(socket_path, bytes);
    (void)::write(pipe_fds[1], &r, sizeof r);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  ChildReport r{};
  size_t got = 0;
  constexpr int kPatienceMs = 20000;  // the child gives up after 3 s of silence
  for (int waited = 0; waited < kPatienceMs; waited += 10) {
    pollfd p{pipe_fds[0], POLLIN, 0};
    if (::poll(&p, 1, 10) > 0) {
      const ssize_t n = ::read(pipe_fds[0], reinterpret_cast<char*>(&r) + got, sizeof r - got);
      // A read of 0 means the child closed the pipe before the whole report arrived.
      if (n <= 0) break;
      got += static_cast<size_t>(n);
      continue;
    }
    serve();
  }
  ::close(pipe_fds[0]);
  // An incomplete report leaves the child possibly running; it is killed so that waitpid does not
  // block.
  if (got != sizeof r) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ReachAttempt a;
  if (got != sizeof r) {
    a.connect_errno = -1;
    return a;
  }
  a.connected = r.connected != 0;
  a.connect_errno = r.connect_errno;
  a.reply.assign(r.reply, static_cast<size_t>(r.reply_size));
  a.ended_by_server = r.ended_by_server != 0;
  return a;
}

}  // namespace vurna::test
