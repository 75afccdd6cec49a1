/*
 * Prepares the runtime folder, claims the service for one server, and connects clients.
 * Claim::claim runs fixed steps: check the folder, take the lock file, then adopt a socket handed
 * over by the service manager or clear a stale socket and bind a new one; each failure goes
 * through fail, which releases what was already held. The lock descriptor, the listening
 * descriptor and the device and inode of the socket file are the state that socket_intact,
 * claim_again and release work from. connect_to, peer_user_problem and answer_callers serve
 * probing, peer checks and turning callers away.
 */
#include "wire/service_socket.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>


namespace vurna::service {

namespace {

std::string errno_text(int e) { return std::strerror(e); }

// sun_path must hold the path and its terminating NUL, so a path as long as the array is refused;
// memset leaves the rest of the address zero.
bool fill_address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

std::string lock_path(const std::string& folder) { return socket_path(folder) + ".lock"; }

// The one rule of runtime_folder.h; the fallback folder is made here, and
// made private when it was not.
bool prepare_folder(const std::string& folder, std::string& reason) {
  // Only the fallback folder is made here; EEXIST is accepted because the lstat below judges
  // whatever is already there.
  const bool fallback = folder == fallback_folder();
  if (fallback && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    reason = "cannot make " + folder + ": " + errno_text(errno);
    return false;
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    reason = "the runtime folder " + folder + ": " + errno_text(errno);
    return false;
  }
  // A fallback folder of the user's own with any group or other bits is narrowed to 0700, and the
  // local mode is cleared to match, so unsafe_folder_reason judges the new mode without a second
  // lstat. A folder of another owner is left for unsafe_folder_reason to reject.
  if (fallback && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) != 0) {
    if (::chmod(folder.c_str(), 0700) != 0) {
      reason = "cannot restrict " + folder + " to its owner: " + errno_text(errno);
      return false;
    }
    st.st_mode &= ~static_cast<mode_t>(077);
  }
  reason = unsafe_folder_reason(folder, st, ::getuid());
  return reason.empty();
}

Claim::~Claim() { release(); }

// message is taken by value, so callers may pass message_ itself: it is copied before release and
// stored back afterwards.
Claim::Result Claim::fail(Result r, std::string message) {
  release();
  message_ = std::move(message);
  return r;
}

// Starts with release, so a second claim begins afresh, and clears notice_ so only this claim's
// adoption can set it. The lock is taken before the socket path is examined, so a second server
// starting at the same time stops at AlreadyServed instead of also judging the socket stale.
Claim::Result Claim::claim(const std::string& folder) {
  release();
  notice_.clear();
  std::string reason;
  if (!prepare_folder(folder, reason)) return fail(Result::Failed, reason);
  socket_path_ = socket_path(folder);
  sockaddr_un addr{};
  if (!fill_address(socket_path_, addr))
    return fail(Result::Failed, "the socket path " + socket_path_ + " is too long");
  const Result locked = take_lock(folder);
  if (locked != Result::Claimed) return fail(locked, message_);
  if (adopt_inherited_socket()) {
    message_.clear();
    return Result::Claimed;
  }
  const Result stale = clear_stale_socket();
  if (stale != Result::Claimed) return fail(stale, message_);
  if (!bind_socket()) return fail(Result::Failed, message_);
  message_.clear();
  return Result::Claimed;
}

Claim::Result Claim::take_lock(const std::string& folder) {
  const std::string path = lock_path(folder);
  // O_NOFOLLOW refuses a symbolic link at the lock path, and O_CREAT makes the file with mode 0600
  // when missing; the fstat below checks that what was opened is a regular file of this user.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    message_ = "cannot open " + path + ": " + errno_text(errno);
    return Result::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    ::close(fd);
    message_ = path + " is not a plain file of this user's own";
    return Result::Failed;
  }
  // With LOCK_NB a held lock fails at once with EWOULDBLOCK, reported as AlreadyServed; the lock
  // lasts while lock_fd_ stays open.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) {
      message_ = "another VURNA holds " + path;
      return Result::AlreadyServed;
    }
    message_ = "cannot lock " + path + ": " + errno_text(e);
    return Result::Failed;
  }
  lock_fd_ = fd;
  return Result::Claimed;
}

// Claimed here means the path is free to bind: nothing there, or a socket refusing connections,
// which is removed. A non-socket gives Failed and is left alone; a socket that accepts gives
// AlreadyServed.
Claim::Result Claim::clear_stale_socket() {
  struct stat st {};
  if (::lstat(socket_path_.c_str(), &st) != 0) {
    if (errno == ENOENT) return Result::Claimed;
    message_ = "cannot look at " + socket_path_ + ": " + errno_text(errno);
    return Result::Failed;
  }
  if (!S_ISSOCK(st.st_mode)) {
    message_ = socket_path_ + " is not a socket; it is left alone";
    return Result::Failed;
  }
  // No time-out is given, so the probe waits as long as connect does.
  const int probe = connect_to(socket_path_);
  if (probe >= 0) {
    ::close(probe);
    message_ = "a server is listening on " + socket_path_;
    return Result::AlreadyServed;
  }
  if (errno != ECONNREFUSED) {
    message_ = "cannot probe " + socket_path_ + ": " + errno_text(errno);
    return Result::Failed;
  }
  if (::unlink(socket_path_.c_str()) != 0 && errno != ENOENT) {
    message_ = "cannot remove the stale " + socket_path_ + ": " + errno_text(errno);
    return Result::Failed;
  }
  return Result::Claimed;
}

// SOCK_NONBLOCK makes accept on this socket return at once when nobody is waiting. On any failure
// listen_fd_ stays set, and the release done by fail closes it.
bool Claim::bind_socket() {
  sockaddr_un addr{};
  fill_address(socket_path_, addr);
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) {
    message_ = "cannot make a socket: " + errno_text(errno);
    return false;
  }
  if (::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    message_ = "cannot bind " + socket_path_ + ": " + errno_text(errno);
    return false;
  }
  remember_socket_file();
  // Zero device and inode mean remember_socket_file found no socket at the path after bind, and
  // the chmod is then not tried.
  bound_ = dev_ != 0 || ino_ != 0;
  if (!bound_ || ::chmod(socket_path_.c_str(), 0600) != 0) {
    message_ = "cannot restrict " + socket_path_ + ": " + errno_text(errno);
    return false;
  }
  if (::listen(listen_fd_, 64) != 0) {
    message_ = "cannot listen on " + socket_path_ + ": " + errno_text(errno);
    return false;
  }
  return true;
}

// Records which file is this process's socket; both stay zero when the path holds no socket.
void Claim::remember_socket_file() {
  struct stat st {};
  dev_ = 0;
  ino_ = 0;
  if (::lstat(socket_path_.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
}

namespace {

// The descriptors the service manager passes start at 3 (sd_listen_fds).
constexpr int kFirstInheritedFd = 3;

// Accepts the descriptor only as a listening stream socket of AF_UNIX bound to path; strncmp is
// bounded by sun_path because a name that fills the array has no terminating NUL.
bool listening_at(int fd, const std::string& path) {
  int type = 0, listening = 0;
  socklen_t len = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) return false;
  len = sizeof listening;
  if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening)
    return false;
  sockaddr_un addr{};
  len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sun_family != AF_UNIX)
    return false;
  return ::strncmp(addr.sun_path, path.c_str(), sizeof addr.sun_path) == 0;
}

}  // namespace

// Socket activation: the service manager listens on the path and hands the
// socket over. The variables are for this process alone and go at once.
bool Claim::adopt_inherited_socket() {
  // LISTEN_PID must be this process, so variables passed down to a child are ignored; they are
  // unset before the count is checked, so they go whether or not a socket is taken.
  const char* pid = std::getenv("LISTEN_PID");
  const char* fds = std::getenv("LISTEN_FDS");
  const bool ours = pid != nullptr && fds != nullptr && std::atol(pid) == ::getpid();
  const int count = ours ? std::atoi(fds) : 0;
  ::unsetenv("LISTEN_PID");
  ::unsetenv("LISTEN_FDS");
  ::unsetenv("LISTEN_FDNAMES");
  if (count < 1) return false;
  // Every handed descriptor gets FD_CLOEXEC so started programs do not inherit it; only the first
  // is checked and used.
  for (int fd = kFirstInheritedFd; fd < kFirstInheritedFd + count; ++fd)
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // This goes to notice_ rather than message_, because claim then goes on to make a socket of its
  // own.
  if (!listening_at(kFirstInheritedFd, socket_path_)) {
    notice_ = "the socket handed over by the service manager is not listening at " +
              socket_path_ + "; it is left alone";
    return false;
  }
  listen_fd_ = kFirstInheritedFd;
  ::fcntl(listen_fd_, F_SETFL, ::fcntl(listen_fd_, F_GETFL) | O_NONBLOCK);
  inherited_ = true;
  // bound_ stays false for an adopted socket, so release and claim_again never unlink the service
  // manager's file; device and inode are still recorded for socket_intact.
  remember_socket_file();
  return true;
}

// With nothing recorded the answer is false; a file replaced at the same path has another device
// or inode and counts as not intact.
bool Claim::socket_intact() const {
  struct stat st {};
  return (dev_ != 0 || ino_ != 0) && ::lstat(socket_path_.c_str(), &st) == 0 &&
         st.st_dev == dev_ && st.st_ino == ino_;
}

// Needs the lock from an earlier successful claim. The old file is unlinked only when it was bound
// here and is still the same, the old descriptor is closed, and anything now at the path makes it
// fail.
bool Claim::claim_again() {
  if (lock_fd_ < 0) {
    message_ = "the service was not claimed";
    return false;
  }
  if (bound_ && socket_intact()) ::unlink(socket_path_.c_str());
  bound_ = false;
  inherited_ = false;
  dev_ = 0;
  ino_ = 0;
  if (listen_fd_ >= 0) ::close(listen_fd_);
  listen_fd_ = -1;
  // Whatever sits at the path now was put there by someone else (who is
  // not even called: a socket of the service manager's would start a
  // VURNA for nothing).
  struct stat st {};
  if (::lstat(socket_path_.c_str(), &st) == 0) {
    message_ = socket_path_ + (S_ISSOCK(st.st_mode) ? " was taken by another listener"
                                                    : " is not a socket") +
               "; it is left alone";
    return false;
  }
  if (errno != ENOENT) {
    message_ = "cannot look at " + socket_path_ + ": " + errno_text(errno);
    return false;
  }
  // bind_socket records the new file's device and inode.
  return bind_socket();
}

// listen_fd_ and bound_ are kept, so the socket stays open and the destructor's release still
// handles it.
void Claim::release_lock() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

void Claim::release() {
  // A socket of the service manager's stays: it activates the next VURNA.
  if (bound_ && socket_intact()) ::unlink(socket_path_.c_str());
  bound_ = false;
  inherited_ = false;
  if (listen_fd_ >= 0) ::close(listen_fd_);
  listen_fd_ = -1;
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

int connect_to(const std::string& path, int timeout_ms) {
  sockaddr_un addr{};
  if (!fill_address(path, addr)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A local connect waits while the server's queue of connections is full
  // (a stopped server), for as long as the send time-out allows.
  if (timeout_ms > 0) {
    // Milliseconds split into seconds and microseconds: 2500 becomes 2 s and 500000 µs.
    const timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    const int e = errno;
    ::close(fd);
    // errno is saved before close can change it; a connect cut off by the send time-out fails with
    // EAGAIN or EINPROGRESS, and both are reported as ETIMEDOUT.
    errno = e == EAGAIN || e == EINPROGRESS ? ETIMEDOUT : e;
    return -1;
  }
  return fd;
}

// SO_PEERCRED gives the user id of the process at the other end, compared with this process's real
// user id.
std::string peer_user_problem(int fd, const std::string& peer) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
    return "cannot learn which user " + peer + " runs as: " + errno_text(errno);
  if (cred.uid != ::getuid())
    return peer + " runs as user " + std::to_string(cred.uid) + ", not as this user (" +
           std::to_string(::getuid()) + ")";
  return "";
}

// Unlike adopt_inherited_socket, this leaves the variables set and does not check that the socket
// listens or where; getsockopt only confirms that descriptor 3 is an open socket.
int activation_socket() {
  const char* pid = std::getenv("LISTEN_PID");
  const char* fds = std::getenv("LISTEN_FDS");
  if (pid == nullptr || fds == nullptr || std::atol(pid) != ::getpid() || std::atoi(fds) < 1)
    return -1;
  int type = 0;
  socklen_t len = sizeof type;
  if (::getsockopt(kFirstInheritedFd, SOL_SOCKET, SO_TYPE, &type, &len) != 0) return -1;
  return kFirstInheritedFd;
}

// limit_ms fixes one deadline, while each poll waits up to quiet_ms. With quiet 500 and limit
// 5000, callers every 200 ms are answered until 5 s have passed; a single caller ends the wait 500
// ms after it was answered.
void answer_callers(int listen_fd, const std::string& answer, int quiet_ms, int limit_ms) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
  while (Clock::now() < end) {
    pollfd p{listen_fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, quiet_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // Passing accept failures are retried; any other error ends the answering.
      if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    // A caller of another user is hung up on without an answer.
    if (peer_is_same_user(fd)) {
      // What the caller sent first is taken, so that it reads the answer
      // rather than a reset.
      char buf[4096];
      // Waits up to 100 ms for the caller's first data, then reads until nothing more is ready.
      // MSG_DONTWAIT cuts short an answer that does not fit rather than waiting, and MSG_NOSIGNAL
      // keeps a caller that already left from raising SIGPIPE.
      pollfd c{fd, POLLIN, 0};
      if (::poll(&c, 1, 100) > 0)
        while (::recv(fd, buf, sizeof buf, 0) > 0) {
        }
      (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::close(fd);
  }
}

// The reason text, which names the peer "the client", is dropped; only whether it is empty counts.
bool peer_is_same_user(int fd) { return peer_user_problem(fd, "the client").empty(); }

}  // namespace vurna::service
