// Who holds the service's socket and who may reach it: real vurna
// processes killed and raced against each other, links planted at the
// socket's path, and a process of another user knocking.
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <grp.h>

#include <QProcess>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/command_line.h"
#include "app/conversation_intake.h"
#include "app/file_limit.h"
#include "wire/service_socket.h"
#include "app/window_list.h"
#include "tests/support/app_harness.h"
#include "tests/support/other_user.h"
#include "tests/reliability/service_process.h"
#include "tests/support/temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(ServiceClaim, SocketLeftByAKilledServerIsReplaced) {
  TempRuntimeDir rt;
  {
    VurnaProcess crashed;
    ASSERT_TRUE(wait_until([&] { return serving_pid(rt.socket()) == crashed.pid(); }))
        << crashed.said().toStdString();
    crashed.kill();
  }
  ASSERT_TRUE(S_ISSOCK(stat_of(rt.socket()).st_mode)) << "the killed server left its socket";
  EXPECT_EQ(service::connect_to(rt.socket()), -1);
  EXPECT_EQ(errno, ECONNREFUSED);

  VurnaProcess next;
  ASSERT_TRUE(wait_until([&] { return serving_pid(rt.socket()) == next.pid(); }))
      << next.said().toStdString();
  const ProcessResult sent = run_send({"-c", "PRINT(after the crash)"});
  EXPECT_EQ(sent.exit_code, 0) << sent.err.toStdString();
  EXPECT_FALSE(next.said().contains("vurna:")) << next.said().toStdString();
}

// Two servers started at the same moment, several times over: exactly one
// serves; the other says so and leaves the socket alone, also when it dies.
TEST(ServiceClaim, TwoVurnasStartedTogetherNeverStealTheSocket) {
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE(round);
    TempRuntimeDir rt;
    VurnaProcess a, b;
    ASSERT_TRUE(wait_until([&] {
      return serving_pid(rt.socket()) != 0 &&
             (a.said().contains("already served") || b.said().contains("already served"));
    })) << a.said().toStdString() << b.said().toStdString();
    const pid_t server = serving_pid(rt.socket());
    ASSERT_TRUE(server == a.pid() || server == b.pid());
    VurnaProcess& winner = server == a.pid() ? a : b;
    VurnaProcess& loser = server == a.pid() ? b : a;
    EXPECT_TRUE(loser.said().contains("already served")) << loser.said().toStdString();
    EXPECT_FALSE(winner.said().contains("already served")) << winner.said().toStdString();
    EXPECT_EQ(loser.ended_with(), kExitAlreadyServed) << "the second VURNA ends";
    EXPECT_EQ(serving_pid(rt.socket()), winner.pid());
    const ProcessResult sent = run_send({"-c", "PRINT(served)"});
    EXPECT_EQ(sent.exit_code, 0) << sent.err.toStdString();
    EXPECT_EQ(serving_pid(rt.socket()), winner.pid());
  }
}

// A link planted where the socket belongs makes VURNA refuse the service;
// what the link points to is neither changed nor made, and the link stays.
TEST(ServiceClaim, LinkPlantedAtTheSocketPathChangesNothingItPointsTo) {
  TempFolder other_folder;
  const std::string elsewhere = other_folder.str();
  TempRuntimeDir rt;
  const std::string file = elsewhere + "/precious";
  std::ofstream(file) << "keep me";
  ::chmod(file.c_str(), 0640);
  const struct stat before = stat_of(file);
  const std::string missing = elsewhere + "/would-be-socket";
  for (const std::string& target : {file, missing, elsewhere}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(::symlink(target.c_str(), rt.socket().c_str()), 0);
    {
      VurnaProcess v;
      EXPECT_EQ(v.ended_with(), kExitNoService);
      EXPECT_EQ(v.said().count("cannot offer"), 1) << "said once: " << v.said().toStdString();
    }
    EXPECT_TRUE(S_ISLNK(stat_of(rt.socket()).st_mode));
    char link[4096] = {};
    ASSERT_GT(::readlink(rt.socket().c_str(), link, sizeof link - 1), 0);
    EXPECT_EQ(std::string(link), target);
    ::unlink(rt.socket().c_str());
  }
  const struct stat after = stat_of(file);
  EXPECT_EQ(bytes_of(file), "keep me");
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtime, before.st_mtime);
  EXPECT_NE(::access(missing.c_str(), F_OK), 0) << "nothing was made through the link";
}

using ServiceAccess = ServerFixture;

// Three locks, each tried on its own by a process of the user nobody: the
// private folder, the socket's own mode, and the check of the peer's user
// id, which still turns the stranger away once both others are opened.
TEST_F(ServiceAccess, AnotherUserCannotReachTheService) {
  if (!running_as_root())
    GTEST_SKIP() << "acting as another user needs root; the folder and socket modes are "
                    "checked by wire/ServiceSocket.ClaimMakesAPrivateListeningSocket...";
  const struct stat folder = stat_of(rt_.path());
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  EXPECT_EQ(folder.st_uid, ::getuid());
  EXPECT_EQ(folder.st_mode & 077, 0u) << "the runtime folder is the user's alone";
  const struct stat sock = stat_of(socket());
  EXPECT_TRUE(S_ISSOCK(sock.st_mode));
  EXPECT_EQ(sock.st_uid, ::getuid());
  EXPECT_EQ(sock.st_mode & 0777, 0600u);

  const auto serve = [] { serve_events(5); };
  const std::string knock = "OPEN System\nEXEC PRINT(intruder)\nCLOSE\n";
  ReachAttempt a = reach_as_nobody(socket(), knock, serve);
  EXPECT_FALSE(a.connected);
  EXPECT_EQ(a.connect_errno, EACCES) << "stopped by the folder";

  ASSERT_EQ(::chmod(rt_.path().c_str(), 0755), 0);
  a = reach_as_nobody(socket(), knock, serve);
  EXPECT_FALSE(a.connected);
  EXPECT_EQ(a.connect_errno, EACCES) << "stopped by the socket's mode";

  ASSERT_EQ(::chmod(socket().c_str(), 0666), 0);
  a = reach_as_nobody(socket(), knock, serve);
  EXPECT_TRUE(a.connected);
  EXPECT_EQ(a.reply, "") << "the stranger hears nothing";
  EXPECT_TRUE(a.ended_by_server);
  serve_events(50);
  EXPECT_EQ(windows().window_count(), 0);
  EXPECT_FALSE(main_->intake().conversation_open());

  // The owner is served as before.
  EXPECT_EQ(run_send({"-c", "PRINT(owner)"}).exit_code, 0);
  ASSERT_TRUE(idle());
  EXPECT_EQ(windows().window_count(), 1);
}

namespace {

// The soft limit of open files of a running process.
long soft_file_limit(pid_t pid) {
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  std::string line;
  while (std::getline(limits, line))
    if (line.starts_with("Max open files")) return std::stol(line.substr(26));
  return -1;
}

}  // namespace

// Socket activation as the systemd user manager does it: the socket waits
// at the path, the first client starts vurna, which serves on the socket it
// was handed and still holds the lock against a second VURNA.
TEST(ServiceClaim, SocketActivatedVurnaServesTheHandedSocketAndHoldsTheLock) {
  TempRuntimeDir rt;
  VurnaProcess activator(QStringLiteral("systemd-socket-activate"),
                         {"-l", QString::fromStdString(rt.socket()), "-E", "XDG_RUNTIME_DIR",
                          "-E", "QT_QPA_PLATFORM", "-E", "CUPS_SERVER", vurna_program()});
  ASSERT_TRUE(wait_until([&] { return is_socket(rt.socket()); })) << activator.said().toStdString();
  EXPECT_NE(::access((rt.socket() + ".lock").c_str(), F_OK), 0) << "nothing started before a client";

  const ProcessResult sent = run_send({"-c", "SETPAGE(80,60,VERTICAL)", "-c", "PRINT(activated)"});
  EXPECT_EQ(sent.exit_code, 0) << sent.err.toStdString() << activator.said().toStdString();
  const pid_t server = serving_pid(rt.socket());
  ASSERT_EQ(server, activator.pid());
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(server) + "/exe"),
            std::filesystem::canonical(vurna_program().toStdString()));

  VurnaProcess second(vurna_program(), {"--autostart"});
  EXPECT_EQ(second.ended_with(), kExitAlreadyServed);
  EXPECT_TRUE(second.said().contains("VURNA.lock")) << "stopped by the lock: " << second.said().toStdString();
  EXPECT_EQ(serving_pid(rt.socket()), server);
  EXPECT_FALSE(activator.said().contains("vurna:")) << activator.said().toStdString();
}

// Far more connections than the process may hold files, none of them
// saying a word: the listener and its socket stay, the longest-silent
// connections are turned away with ERROR busy, and a real client is served.
// The soft limit of open files is raised to the hard limit at start.
TEST(ServiceClaim, FloodOfSilentConnectionsUnderALowFileLimitLeavesTheServiceServing) {
  struct Case { const char* name; const char* limits; long soft_after_start; };
  const std::vector<Case> cases = {
      {"hard_limit_below_the_bound", "--nofile=100:100", 100},
      {"soft_limit_raised", "--nofile=200:1024", 1024},
  };
  raise_file_limit();  // the flood's own ends
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempRuntimeDir rt;
    VurnaProcess v(QStringLiteral("prlimit"), {c.limits, vurna_program()});
    ASSERT_TRUE(wait_until([&] { return serving_pid(rt.socket()) == v.pid(); })) << v.said().toStdString();
    EXPECT_EQ(soft_file_limit(v.pid()), c.soft_after_start);

    std::vector<int> flood;
    for (int i = 0; i < 1100; ++i) {
      const int fd = service::connect_to(rt.socket());
      ASSERT_GE(fd, 0) << "connection " << i << ": " << std::strerror(errno);
      flood.push_back(fd);
    }
    char answer[64] = {};
    EXPECT_GT(::recv(flood.front(), answer, sizeof answer - 1, 0), 0);
    EXPECT_STREQ(answer, "ERROR busy\n");

    const ProcessResult sent = run_send({"-c", "PRINT(still served)"});
    EXPECT_EQ(sent.exit_code, 0) << sent.err.toStdString() << v.said().toStdString();
    EXPECT_TRUE(is_socket(rt.socket()));
    EXPECT_EQ(serving_pid(rt.socket()), v.pid());
    EXPECT_FALSE(v.said().contains("vurna:")) << v.said().toStdString();
    for (int fd : flood) ::close(fd);
  }
}

// The socket file removed under a running server: it claims the socket
// again, says so, and serves on.
TEST(ServiceClaim, SocketFileRemovedUnderARunningServerIsClaimedAgain) {
  TempRuntimeDir rt;
  VurnaProcess v;
  ASSERT_TRUE(wait_until([&] { return serving_pid(rt.socket()) == v.pid(); })) << v.said().toStdString();
  ASSERT_EQ(::unlink(rt.socket().c_str()), 0);
  ASSERT_TRUE(wait_until([&] { return v.said().contains("claimed"); })) << v.said().toStdString();
  EXPECT_TRUE(v.said().contains(QString::fromStdString(rt.socket())));
  EXPECT_EQ(serving_pid(rt.socket()), v.pid());
  const ProcessResult sent = run_send({"-c", "PRINT(served again)"});
  EXPECT_EQ(sent.exit_code, 0) << sent.err.toStdString();
}

// A runtime folder of the user's own that others can write to (where they
// could put a socket of theirs in the service's place) is passed over: the
// server says so and where it serves instead, in a private folder that
// another user cannot reach.
TEST(ServiceFolder, RuntimeFolderOthersCanWriteIsPassedOverForAPrivateOne) {
  if (!running_as_root()) GTEST_SKIP() << "running the server as a user of its own needs root";
  constexpr uid_t kOwner = 65533;  // the user the server runs as
  const std::string fallback = "/tmp/vurna-" + std::to_string(kOwner);
  std::filesystem::remove_all(fallback);
  TempRuntimeDir rt;
  ASSERT_EQ(::chown(rt.path().c_str(), kOwner, kOwner), 0);
  ASSERT_EQ(::chmod(rt.path().c_str(), 0777), 0);
  {
    VurnaProcess v(vurna_program(), {}, [] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kOwner) != 0 || ::setuid(kOwner) != 0) ::_exit(99);
    });
    // The socket is there a moment before the server says where it serves.
    ASSERT_TRUE(wait_until([&] { return is_socket(fallback + "/VURNA") && v.said().contains("serves in"); }))
        << v.said().toStdString();
    const QString said = v.said();
    EXPECT_TRUE(said.contains(QString::fromStdString(rt.path()) + " can be written by others"))
        << said.toStdString();
    EXPECT_TRUE(said.contains("serves in " + QString::fromStdString(fallback))) << said.toStdString();
    EXPECT_NE(::access(rt.socket().c_str(), F_OK), 0) << "no socket in the open folder";
    const struct stat folder = stat_of(fallback);
    EXPECT_EQ(folder.st_uid, kOwner);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    const ReachAttempt a = reach_as_nobody(fallback + "/VURNA", "OPEN System\n", [] {});
    EXPECT_FALSE(a.connected);
    EXPECT_EQ(a.connect_errno, EACCES);
  }
  std::filesystem::remove_all(fallback);
}
