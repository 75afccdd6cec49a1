// Where the conversation service lives and how a server claims it.
//
// The socket is named VURNA in the user's runtime folder
// (wire/runtime_folder.h): $XDG_RUNTIME_DIR, or /tmp/vurna-<uid> (made with
// mode 0700 here) when that is unset or unfit: not a real folder of the
// user's own, or one that others can write to (they could replace the
// socket). The folder must be a real folder of the user's
// own; the socket is made with mode 0600 and every peer's user id is checked
// besides, so only the user who runs VURNA can talk to it.
//
// Claiming takes an exclusive lock on VURNA.lock beside the socket for the
// whole life of the server. A listening socket handed over by the service
// manager (socket activation: LISTEN_PID and LISTEN_FDS) is taken over
// instead of making one; the lock is held all the same. A socket left by a crashed server (nobody
// listening) is replaced; a live server's socket is never touched, nor is
// anything at the path that is not a socket (a planted symbolic link, say).
//
// Plain POSIX, so that the client tool shares the rules.
#pragma once

#include <string>
#include <sys/types.h>

#include "wire/runtime_folder.h"

namespace vurna::service {

std::string lock_path(const std::string& folder);

// Checks the folder (and makes the fallback folder when it is missing).
// Returns false with a one-line reason when it is unfit.
[[nodiscard]] bool prepare_folder(const std::string& folder, std::string& reason);

class Claim {
 public:
  enum class Result { Claimed, AlreadyServed, Failed };

  Claim() = default;
  ~Claim();
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;

  // Claims the service in folder. On Claimed, listen_fd() is a listening
  // socket; message() explains the other results, notice() anything worth
  // saying about a claim that succeeded.
  [[nodiscard]] Result claim(const std::string& folder);
  // Makes a new listening socket at the path after the old one stopped or
  // its file went, keeping the lock. False with message() when it cannot,
  // and when anything else now sits at the path (another listener's
  // socket, a file): that is left alone.
  [[nodiscard]] bool claim_again();
  // Whether the socket file at the path is still the one listened on.
  bool socket_intact() const;

  int listen_fd() const { return listen_fd_; }
  // True when the listening socket came from the service manager.
  bool inherited() const { return inherited_; }
  const std::string& notice() const { return notice_; }
  // The listening socket now belongs to someone else (who closes it).
  void hand_over_socket() { listen_fd_ = -1; }
  const std::string& message() const { return message_; }
  const std::string& path() const { return socket_path_; }

  // Removes the socket (if it is still the one made here) and drops the
  // lock. Also done by the destructor.
  void release();
  // Drops the lock alone, keeping the listening socket: a socket of the
  // service manager's that this process may only answer on until it ends.
  void release_lock();

 private:
  Result fail(Result r, std::string message);
  Result take_lock(const std::string& folder);
  Result clear_stale_socket();
  bool bind_socket();
  bool adopt_inherited_socket();
  void remember_socket_file();

  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::string socket_path_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool bound_ = false;
  bool inherited_ = false;
  std::string message_;
  std::string notice_;
};

// Connects to the socket at path; returns the descriptor, or -1 with errno
// set (ENOENT or ECONNREFUSED when no server is there, ETIMEDOUT when a
// server did not take the connection within timeout_ms; 0 or less waits
// without limit). The time-out stays on the socket for its sends.
int connect_to(const std::string& path, int timeout_ms = 0);

// The listening socket the service manager handed to this process (socket
// activation: LISTEN_PID is this process, LISTEN_FDS at least 1), or -1.
// The variables stay for Claim::claim, which takes the socket over.
int activation_socket();

// Answers every client that calls on listen_fd with answer and hangs up,
// until none has called for quiet_ms or limit_ms have passed: a VURNA that
// was started for a caller but cannot serve tells why, instead of leaving
// the caller waiting, and does not end while callers keep coming (each
// would start it again).
void answer_callers(int listen_fd, const std::string& answer, int quiet_ms, int limit_ms);

// Why the peer of a connected local socket (named in words, "the server
// on PATH") does not run as this process's user; "" when it does.
std::string peer_user_problem(int fd, const std::string& peer);
bool peer_is_same_user(int fd);

}  // namespace vurna::service
