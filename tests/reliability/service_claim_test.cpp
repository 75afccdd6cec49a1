// Who holds the service's socket and who may reach it: real vurna
// processes killed and raced against each other, links planted at the
// socket's path, and a process of another user knocking.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>

#include "app/conversation_intake.h"
#include "app/service_socket.h"
#include "app/window_list.h"
#include "tests/app/app_harness.h"
#include "tests/reliability/other_user.h"

using namespace vurna;
using namespace vurna::testing;
using namespace vurna::reliability;

namespace {

// The process that listens on the socket, by the credentials the kernel
// records for it; 0 when nobody listens there.
pid_t serving_pid(const std::string& socket_path) {
  const int fd = service::connect_to(socket_path);
  if (fd < 0) return 0;
  ucred cred{};
  socklen_t len = sizeof cred;
  const bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
  ::close(fd);
  return known ? cred.pid : 0;
}

// vurna in server mode as a process of its own.
class VurnaProcess {
 public:
  VurnaProcess() { p_.start(vurna_program(), {}); }
  ~VurnaProcess() { kill(); }
  pid_t pid() const { return static_cast<pid_t>(p_.processId()); }
  // Everything it has said on standard error so far.
  const QString& said() {
    err_ += QString::fromUtf8(p_.readAllStandardError());
    return err_;
  }
  bool running() const { return p_.state() == QProcess::Running; }
  void kill() {
    if (p_.state() == QProcess::NotRunning) return;
    ::kill(pid(), SIGKILL);
    p_.waitForFinished(10000);
  }

 private:
  QProcess p_;
  QString err_;
};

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
    EXPECT_TRUE(loser.running()) << "the second VURNA goes on without the service";

    loser.kill();
    EXPECT_EQ(serving_pid(rt.socket()), winner.pid());
    const ProcessResult sent = run_send({"-c", "PRINT(served)"});
    EXPECT_EQ(sent.exit_code, 0) << sent.err.toStdString();
    EXPECT_EQ(serving_pid(rt.socket()), winner.pid());
  }
}

// A link planted where the socket belongs makes VURNA refuse the service;
// what the link points to is neither changed nor made, and the link stays.
TEST(ServiceClaim, LinkPlantedAtTheSocketPathChangesNothingItPointsTo) {
  QTemporaryDir other_folder;
  const std::string elsewhere = other_folder.path().toStdString();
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
      ASSERT_TRUE(wait_until([&] { return v.said().contains("cannot offer"); }))
          << v.said().toStdString();
      EXPECT_TRUE(v.running());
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
                    "checked by app/ServiceSocket.ClaimMakesAPrivateListeningSocket...";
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
