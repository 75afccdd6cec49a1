/*
 * Claims the per-user rendezvous of the service: a private folder, an exclusive lock file and a
 * listening Unix socket beside it, plus a client connect and a peer check. Claim::claim runs its
 * steps in order (folder, address length, lock, stale socket, bind), and every failure releases
 * what was taken and keeps a one-line message. The lock decides who may touch the socket path, so
 * a second server stops with AlreadyServed before it unlinks anything.
 */
#include "app/service_socket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/wire_format.h"

namespace vurna::service {

namespace {

std::string errno_text(int e) { return std::strerror(e); }

bool fill_address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The terminating NUL must fit too, so a path exactly as long as sun_path is refused.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool user_owned_folder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

std::string runtime_folder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && *xdg != '\0') return xdg;
  // Without XDG_RUNTIME_DIR the folder is per user under /tmp, and prepare_folder then creates and
  // restricts it itself.
  return "/tmp/vurna-" + std::to_string(::getuid());
}

std::string socket_path(const std::string& folder) {
  return folder + "/" + std::string(wire::kServiceName);
}

std::string lock_path(const std::string& folder) { return socket_path(folder) + ".lock"; }

bool prepare_folder(const std::string& folder, std::string& reason) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  const bool fallback = xdg == nullptr || *xdg == '\0';
  if (fallback && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    reason = "cannot make " + folder + ": " + errno_text(errno);
    return false;
  }
  struct stat st {};
  // lstat does not follow links, so a symlink in place of the folder fails the directory check.
  if (::lstat(folder.c_str(), &st) != 0) {
    reason = "cannot use " + folder + ": " + errno_text(errno);
    return false;
  }
  if (!user_owned_folder(st)) {
    reason = folder + " is not a folder of this user's own";
    return false;
  }
  // Only the /tmp fallback is tightened to 0700; an XDG folder is accepted as its owner left it.
  if (fallback && (st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    reason = "cannot restrict " + folder + " to its owner: " + errno_text(errno);
    return false;
  }
  return true;
}

Claim::~Claim() { release(); }

// Releasing first means a failed claim holds no lock, socket or bound path.
Claim::Result Claim::fail(Result r, std::string message) {
  release();
  message_ = std::move(message);
  return r;
}

Claim::Result Claim::claim(const std::string& folder) {
  release();
  std::string reason;
  if (!prepare_folder(folder, reason)) return fail(Result::Failed, reason);
  socket_path_ = socket_path(folder);
  sockaddr_un addr{};
  if (!fill_address(socket_path_, addr))
    return fail(Result::Failed, "the socket path " + socket_path_ + " is too long");
  // The lock comes before the stale-socket check and the bind, so only its holder ever unlinks or
  // binds the socket path.
  const Result locked = take_lock(folder);
  if (locked != Result::Claimed) return fail(locked, message_);
  const Result stale = clear_stale_socket();
  if (stale != Result::Claimed) return fail(stale, message_);
  if (!bind_socket()) return fail(Result::Failed, message_);
  message_.clear();
  return Result::Claimed;
}

Claim::Result Claim::take_lock(const std::string& folder) {
  const std::string path = lock_path(folder);
  // O_NOFOLLOW refuses a symlink placed at the lock path.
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
  // Non-blocking: a lock held elsewhere means another server runs, reported as AlreadyServed
  // rather than as a failure.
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
  // The descriptor stays open for the claim's life; closing it in release drops the lock.
  lock_fd_ = fd;
  return Result::Claimed;
}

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
  // A successful connect shows a live server; only ECONNREFUSED, no listener behind the file,
  // marks it stale.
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
  // ENOENT is tolerated because the file may already be gone.
  if (::unlink(socket_path_.c_str()) != 0 && errno != ENOENT) {
    message_ = "cannot remove the stale " + socket_path_ + ": " + errno_text(errno);
    return Result::Failed;
  }
  return Result::Claimed;
}

bool Claim::bind_socket() {
  sockaddr_un addr{};
  fill_address(socket_path_, addr);
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) {
    message_ = "cannot make a socket: " + errno_text(errno);
    return false;
  }
  if (::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    message_ = "cannot bind " + socket_path_ + ": " + errno_text(errno);
    return false;
  }
  // Device and inode identify the file this claim bound, so release unlinks that file and not one
  // put in its place later.
  struct stat st {};
  if (::lstat(socket_path_.c_str(), &st) == 0) {
    bound_ = true;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  // When lstat failed, bound_ stays false and the message carries lstat's errno.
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

// Also run by the destructor and at the start of each claim; handles are reset, so a second call
// does nothing.
void Claim::release() {
  if (bound_) {
    struct stat st {};
    if (::lstat(socket_path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_)
      ::unlink(socket_path_.c_str());
    bound_ = false;
  }
  if (listen_fd_ >= 0) ::close(listen_fd_);
  listen_fd_ = -1;
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

int connect_to(const std::string& path) {
  sockaddr_un addr{};
  if (!fill_address(path, addr)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // errno is saved across close so that the caller, such as clear_stale_socket, still sees
  // connect's error.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

bool peer_is_same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // SO_PEERCRED gives the connecting process's credentials; a failed query counts as a different
  // user.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

}  // namespace vurna::service
