#include "tools/server_start.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vurna::send {

namespace {

bool set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// The vurna beside this program: installed, in the same folder; run from
// a build tree (its CMakeCache.txt one folder up), the one built there.
// "" when there is none.
std::string vurna_beside_self() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string folder(self, static_cast<size_t>(n));
  folder.erase(folder.rfind('/') + 1);
  const std::string installed = folder + "vurna";
  if (::access(installed.c_str(), X_OK) == 0) return installed;
  const std::string built = folder + "../app/vurna";
  const std::string cache = folder + "../CMakeCache.txt";
  return ::access(cache.c_str(), F_OK) == 0 && ::access(built.c_str(), X_OK) == 0 ? built : "";
}

// What the started vurna says on standard error: a file in memory that
// vurna-send reads when vurna ended before it answered.
int said_fd = -1;

}  // namespace

std::string last_said() {
  if (said_fd < 0) return "";
  char buf[4096];
  const off_t size = ::lseek(said_fd, 0, SEEK_END);
  const off_t from = size > static_cast<off_t>(sizeof buf) ? size - static_cast<off_t>(sizeof buf) : 0;
  const ssize_t n = ::pread(said_fd, buf, sizeof buf, from);
  if (n <= 0) return "";
  std::string text(buf, static_cast<size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

namespace {

class SpawnSetup {
 public:
  SpawnSetup() {
    if (said_fd < 0) said_fd = ::memfd_create("vurna-said", MFD_CLOEXEC);
    const int err = said_fd >= 0 ? said_fd : -1;
    ok_ = ::posix_spawn_file_actions_init(&actions_) == 0 && ::posix_spawnattr_init(&attr_) == 0 &&
          ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
          ::posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0) == 0 &&
          ::posix_spawn_file_actions_adddup2(&actions_, err >= 0 ? err : 1, 2) == 0 &&
          ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSID) == 0;
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Returns 0 or the error number.
  int spawn(pid_t& pid, const std::string& beside) {
    if (!ok_) return ENOMEM;
    // Started by a program, not by a person: the autostart's server mode,
    // which shows no message box (its reason is read from what it says).
    char name[] = "vurna";
    char autostart[] = "--autostart";
    char* argv[] = {name, autostart, nullptr};
    if (!beside.empty()) return ::posix_spawn(&pid, beside.c_str(), &actions_, &attr_, argv, environ);
    return ::posix_spawnp(&pid, name, &actions_, &attr_, argv, environ);
  }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attr_{};
  bool ok_ = false;
};

}  // namespace

bool display_available() {
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

pid_t start_vurna(std::string& message) {
  const std::string beside = vurna_beside_self();
  SpawnSetup setup;
  pid_t pid = -1;
  const int e = setup.spawn(pid, beside);
  if (e == 0) return pid;
  message = e == ENOENT ? std::string("vurna is neither beside vurna-send nor on PATH")
                        : "cannot start " + (beside.empty() ? std::string("vurna") : beside) + ": " +
                              std::strerror(e);
  return -1;
}

bool has_ended(pid_t pid, std::string& how) {
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) != pid) return false;
  if (WIFEXITED(status)) how = "ended with exit status " + std::to_string(WEXITSTATUS(status));
  else how = "was ended by signal " + std::to_string(WTERMSIG(status));
  return true;
}

}  // namespace vurna::send
