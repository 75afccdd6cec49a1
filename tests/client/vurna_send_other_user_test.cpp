// vurna-send run by an unprivileged user against folders and servers that
// another user has set up: it refuses before it sends a byte.
#include <QProcess>
#include <QProcessEnvironment>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/app_harness.h"
#include "tests/client/foreign_listener.h"

using namespace vurna::test;

namespace {

// A listening socket of the user running the tests, at path.
class PlantedServer {
 public:
  // Binds a non-blocking Unix stream socket at path, so that accept later returns at once when
  // nobody has connected. chmod 0777 lets the unprivileged user connect to a socket that root
  // owns. listening_ is true only if socket, bind, chmod and listen all succeed; the && stops at
  // the first failure. snprintf cuts a path longer than sun_path.
  explicit PlantedServer(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
                 ::chmod(path.c_str(), 0777) == 0 && ::listen(fd_, 4) == 0;
  }
  ~PlantedServer() { ::close(fd_); }
  bool listening() const { return listening_; }
  // The bytes a caller sent before it hung up; 0 when nobody called.
  long long bytes_received() const {
    // On the non-blocking socket, accept returns -1 at once when no connection is queued, so 0
    // means nobody connected.
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return 0;
    long long total = 0;
    char buf[4096];
    for (;;) {
      pollfd p{c, POLLIN, 0};
      // Reading stops after 2 seconds with nothing to read, at end of stream or on an error. A
      // caller that connected but sent nothing also gives 0.
      if (::poll(&p, 1, 2000) <= 0) break;
      const ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) break;
      total += n;
    }
    ::close(c);
    return total;
  }

 private:
  int fd_ = -1;
  bool listening_ = false;
};

// Runs vurna-send as nobody; runtime_folder "" leaves XDG_RUNTIME_DIR unset.
ProcessResult send_as_nobody(const std::string& runtime_folder) {
  // The lambda sets up the child before it starts. It takes this process's environment, removes
  // XDG_RUNTIME_DIR, and sets it again only for a non-empty folder.
  return run_process(send_program(), {"-c", "PRINT(for my eyes only)"}, {}, 60000, [&](QProcess& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    if (!runtime_folder.empty())
      env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_folder));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory("/");
    p.setChildProcessModifier([] {
      // These run in the child before exec, in this order: groups first, then the group, then the
      // user. After setuid to nobody the other two are no longer allowed. Exit code 99 marks a
      // failed drop, so the program never runs as root unnoticed.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGroup) != 0 || ::setuid(kNobody) != 0)
        ::_exit(99);
    });
  });
}

// Removes whatever is at path, makes the folder, then sets the mode again with chmod, because
// mkdir's mode is cut by the umask (0777 under umask 022 gives 0755). Returns "" on failure, so
// callers compare the result with path. nobodys hands the folder to the unprivileged user.
std::string make_folder(const std::string& path, mode_t mode, bool nobodys) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (::mkdir(path.c_str(), mode) != 0 || ::chmod(path.c_str(), mode) != 0) return "";
  if (nobodys) give_to_unprivileged_user(path);
  return path;
}

}  // namespace

// The unprivileged user's fallback runtime folder, and a folder of root's
// (0755) for the runtime folders of the cases; both gone afterwards.
class VurnaSendAsAnotherUser : public ::testing::Test {
 protected:
  // mkdtemp makes the folder 0700. chmod 0755 lets the unprivileged user pass through it to the
  // case folders inside.
  void SetUp() override {
    char templ[] = "/tmp/vurna-victim-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    base_ = templ;
    ASSERT_EQ(::chmod(base_.c_str(), 0755), 0);
  }
  void TearDown() override {
    // The error_code overloads keep a folder that is already gone from throwing.
    std::error_code ec;
    std::filesystem::remove_all(fallback_, ec);
    std::filesystem::remove_all(base_, ec);
  }

  const std::string fallback_ = "/tmp/vurna-" + std::to_string(kNobody);
  std::string base_;
};

TEST_F(VurnaSendAsAnotherUser, RefusesFoldersAndServersThatAreNotItsOwn) {
  // Becoming another user needs setgroups, setgid and setuid, which only root may call here.
  if (!running_as_root()) GTEST_SKIP() << "needs root to act as another user";
  const std::string& fallback = fallback_;
  const std::string& base = base_;
  struct Case {
    const char* name;
    std::string folder;  // made by root
    mode_t mode;
    bool nobodys;
    bool set_runtime_dir;
    std::string says;
  };
  // The first three cases leave XDG_RUNTIME_DIR unset, so the client goes to the fallback folder.
  // Root's planted socket is why each message names user 0.
  const std::vector<Case> cases = {
      {"another user's /tmp/vurna-<uid> with mode 0777", fallback, 0777, false, false,
       "the runtime folder " + fallback + " belongs to user 0, not to this user (65534): user root "
       "made it first; have that user or the administrator remove it, or set XDG_RUNTIME_DIR to a "
       "folder of your own with mode 0700"},
      {"the user's own /tmp/vurna-<uid> made 0777", fallback, 0777, true, false,
       "the runtime folder " + fallback + " can be written by others (mode 0777)"},
      {"the user's own /tmp/vurna-<uid>, another user's server", fallback, 0700, true, false,
       "the server on " + fallback + "/VURNA runs as user 0, not as this user (65534)"},
      {"the user's own folder, another user's server", base + "/own", 0700, true, true,
       "the server on " + base + "/own/VURNA runs as user 0, not as this user (65534)"},
  };
  // Without XDG_RUNTIME_DIR the client says where else it looked.
  const std::string login = "/run/user/" + std::to_string(kNobody);
  // The expected message says where else the client looked only when /run/user/<kNobody> does not
  // exist. Where it exists, nothing is added.
  const std::string looked = ::access(login.c_str(), F_OK) == 0
                                 ? std::string()
                                 : "; XDG_RUNTIME_DIR is unset and the runtime folder " + login +
                                       ": No such file or directory, so VURNA serves in " + fallback +
                                       " instead";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fallback path, so the folder is made fresh for each.
    ASSERT_EQ(make_folder(c.folder, c.mode, c.nobodys), c.folder);
    const PlantedServer planted(c.folder + "/VURNA");
    ASSERT_TRUE(planted.listening());
    const ProcessResult r = send_as_nobody(c.set_runtime_dir ? c.folder : "");
    // Exit code 77 means a refusal. stderr is printed when the code differs.
    EXPECT_EQ(r.exit_code, 77) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(),
              "vurna-send: refused to send: " + c.says + (c.set_runtime_dir ? "" : looked) + "\n");
    // The planted socket must have had no connection, or at least no bytes.
    EXPECT_EQ(planted.bytes_received(), 0);
  }
}

// A runtime folder that others can write to is passed over, as the server
// passes it over: its server gets nothing, and the client looks where the
// server would serve instead.
TEST_F(VurnaSendAsAnotherUser, PassesOverARuntimeFolderOthersCanWriteTo) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to act as another user";
  const std::string& fallback = fallback_;
  const std::string& base = base_;
  struct Case {
    const char* name;
    std::string folder;  // XDG_RUNTIME_DIR
    mode_t mode;
    std::string why;
  };
  // Only the 0777 folder is given to the unprivileged user, since make_folder is called with
  // c.mode == 0777. The 0700 one stays root's.
  const std::vector<Case> cases = {
      {"the user's own folder made 0777", base + "/open", 0777,
       "the runtime folder " + base + "/open can be written by others (mode 0777)"},
      {"another user's folder", base + "/root", 0700,
       "the runtime folder " + base + "/root belongs to user 0, not to this user (65534)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Nothing is left at the fallback folder, so the client finds no server there and the message
    // says "No such file or directory".
    std::filesystem::remove_all(fallback, ec);
    ASSERT_EQ(make_folder(c.folder, c.mode, c.mode == 0777), c.folder);
    const PlantedServer planted(c.folder + "/VURNA");
    ASSERT_TRUE(planted.listening());
    const ProcessResult r = send_as_nobody(c.folder);
    // Exit code 69, not 77: here the client finds no server, instead of refusing one.
    EXPECT_EQ(r.exit_code, 69) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), "vurna-send: no VURNA server is running (the runtime folder " + fallback +
                                       ": No such file or directory); " + c.why +
                                       ", so VURNA serves in " + fallback +
                                       " instead; start vurna, or use --start\n");
    EXPECT_EQ(planted.bytes_received(), 0);
  }
}
