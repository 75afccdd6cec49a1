// Acting as a user other than the one the tests run as. CI runs the tests
// as root, for whom file permissions do not hold; these helpers become the
// unprivileged user nobody so that they do.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace vurna::test {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNobodyGroup = 65534;

bool running_as_root();

// While it lives, the real and effective user and group ids of the whole
// process are nobody's and it holds no supplementary groups, so files are
// reached exactly as an unprivileged user reaches them; the saved user id
// stays root, so the destructor can come back. Without root the process is
// unprivileged already and nothing changes.
class AsUnprivilegedUser {
 public:
  AsUnprivilegedUser();
  ~AsUnprivilegedUser();
  AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
  AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;
  // False when the change of identity failed.
  bool ok() const { return ok_; }

 private:
  bool switched_ = false;
  bool ok_ = true;
};

// Hands a file or folder to the unprivileged user (only as root).
void give_to_unprivileged_user(const std::string& path);

// What a process of another user met when it tried the service.
struct ReachAttempt {
  bool connected = false;
  int connect_errno = 0;  // why the connection failed
  std::string reply;      // everything the server sent before it ended
  bool ended_by_server = false;
};

// Forks a child that becomes nobody, connects to the socket, sends the
// bytes and collects the reply for a short while. serve runs repeatedly
// while the parent waits (the server may live in this process). Only as
// root.
ReachAttempt reach_as_nobody(const std::string& socket_path, std::string_view bytes,
                             const std::function<void()>& serve);

}  // namespace vurna::test
