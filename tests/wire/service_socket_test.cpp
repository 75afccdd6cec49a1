/*
 * Tests the service socket helpers: which runtime folder is chosen and why, claiming a private
 * listening socket and releasing it, and refusing to replace anything but a stale socket. It also
 * covers the folder checks and the errno from connect_to. Most tests use a TempRuntimeDir, so
 * XDG_RUNTIME_DIR points to a private folder and is restored at the end.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "wire/service_socket.h"
#include "tests/support/temp_runtime_dir.h"

using namespace vurna::service;
using vurna::test::TempRuntimeDir;

namespace {

mode_t mode_of(const std::string& path) {
  // lstat reports a symbolic link at the path as a link, not as its target.
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// A socket bound at path with nobody listening: what a crashed server leaves.
void leave_stale_socket(const std::string& path) {
  // bind creates the socket file, and closing without listen leaves that file with no listener, so
  // a later connect gets ECONNREFUSED.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

}  // namespace

TEST(ServiceSocket, FolderIsTheRuntimeDirOrAPrivateFallback) {
  {
    TempRuntimeDir rt;
    EXPECT_EQ(runtime_folder(), rt.path());
    EXPECT_EQ(socket_path(runtime_folder()), rt.socket());
    EXPECT_EQ(lock_path(runtime_folder()), rt.socket() + ".lock");
  }
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", "", 1);
  // An empty XDG_RUNTIME_DIR counts as none, and the fallback is /tmp/vurna-<uid>. For example,
  // uid 1000 gives /tmp/vurna-1000.
  EXPECT_EQ(runtime_folder(), "/tmp/vurna-" + std::to_string(::getuid()));
  if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(ServiceSocket, ClaimMakesAPrivateListeningSocketAndReleaseRemovesIt) {
  TempRuntimeDir rt;
  Claim claim;
  ASSERT_EQ(claim.claim(rt.path()), Claim::Result::Claimed) << claim.message();
  EXPECT_TRUE(S_ISSOCK(mode_of(rt.socket())));
  // Only the owner may read and write the socket.
  EXPECT_EQ(mode_of(rt.socket()) & 0777, 0600u);
  const int client = connect_to(rt.socket());
  ASSERT_GE(client, 0);
  // The client's connection is already queued, so accept returns at once.
  const int served = ::accept(claim.listen_fd(), nullptr, nullptr);
  ASSERT_GE(served, 0);
  // Client and server are this one process, so the peer is the same user.
  EXPECT_TRUE(peer_is_same_user(served));
  ::close(served);
  ::close(client);
  claim.release();
  EXPECT_NE(::access(rt.socket().c_str(), F_OK), 0);
}

TEST(ServiceSocket, SecondClaimFindsTheServiceServedAndTouchesNothing) {
  TempRuntimeDir rt;
  Claim first, second;
  ASSERT_EQ(first.claim(rt.path()), Claim::Result::Claimed);
  // The second claim finds a live server and gives a reason; its release must not touch the
  // first's socket, which the connect below shows.
  EXPECT_EQ(second.claim(rt.path()), Claim::Result::AlreadyServed);
  EXPECT_FALSE(second.message().empty());
  second.release();
  const int client = connect_to(rt.socket());  // the first still serves
  EXPECT_GE(client, 0);
  ::close(client);
}

// A live server that holds no lock (say an older one) is never taken over.
TEST(ServiceSocket, LiveSocketWithoutLockIsNotTakenOver) {
  TempRuntimeDir rt;
  Claim first;
  ASSERT_EQ(first.claim(rt.path()), Claim::Result::Claimed);
  // The dup keeps the listening socket open in this process, so the path still has a live listener
  // after hand_over_socket and after the lock is removed.
  const int fd = ::dup(first.listen_fd());
  first.hand_over_socket();
  ::unlink((rt.socket() + ".lock").c_str());  // the lock is gone, the server lives
  Claim second;
  // The live listener alone makes the claim AlreadyServed, and the socket file stays in place.
  EXPECT_EQ(second.claim(rt.path()), Claim::Result::AlreadyServed) << second.message();
  EXPECT_TRUE(S_ISSOCK(mode_of(rt.socket())));
  ::close(fd);
}

TEST(ServiceSocket, StaleSocketIsReplaced) {
  TempRuntimeDir rt;
  leave_stale_socket(rt.socket());
  Claim claim;
  // The stale file is replaced by a new listening socket that accepts connections.
  ASSERT_EQ(claim.claim(rt.path()), Claim::Result::Claimed) << claim.message();
  const int client = connect_to(rt.socket());
  EXPECT_GE(client, 0);
  ::close(client);
}

TEST(ServiceSocket, SymlinkOrFileAtThePathIsLeftAlone) {
  TempRuntimeDir rt;
  const std::string target = rt.path() + "/target";
  std::ofstream(target) << "keep";
  // A symbolic link at the socket path points to a regular file; the claim fails and leaves both
  // the link and the file as they were.
  ASSERT_EQ(::symlink(target.c_str(), rt.socket().c_str()), 0);
  Claim claim;
  EXPECT_EQ(claim.claim(rt.path()), Claim::Result::Failed);
  EXPECT_TRUE(S_ISLNK(mode_of(rt.socket())));
  EXPECT_TRUE(S_ISREG(mode_of(target)));
  ::unlink(rt.socket().c_str());
  // A plain file at the socket path also makes the claim fail and is kept.
  std::ofstream(rt.socket()) << "plain file";
  EXPECT_EQ(claim.claim(rt.path()), Claim::Result::Failed);
  EXPECT_TRUE(S_ISREG(mode_of(rt.socket())));
}

TEST(ServiceSocket, LockFileThatIsASymlinkIsRefused) {
  TempRuntimeDir rt;
  const std::string target = rt.path() + "/elsewhere";
  // The lock link dangles, so following it would create the target.
  ASSERT_EQ(::symlink(target.c_str(), (rt.socket() + ".lock").c_str()), 0);
  Claim claim;
  EXPECT_EQ(claim.claim(rt.path()), Claim::Result::Failed);
  EXPECT_NE(::access(target.c_str(), F_OK), 0);  // nothing made through the link
}

TEST(ServiceSocket, FolderMustBeARealFolderOfTheUser) {
  TempRuntimeDir rt;
  const std::string link = rt.path() + "/link";
  ASSERT_EQ(::symlink(rt.path().c_str(), link.c_str()), 0);
  std::string reason;
  // A link to a real folder is refused with a reason, and so is a missing folder.
  EXPECT_FALSE(prepare_folder(link, reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(prepare_folder(rt.path() + "/missing", reason));
  EXPECT_TRUE(prepare_folder(rt.path(), reason)) << reason;
}

TEST(ServiceSocket, NoServerMeansConnectionRefusedOrNoSuchFile) {
  TempRuntimeDir rt;
  // With no file the error is ENOENT; with a stale socket it is ECONNREFUSED. In both cases
  // connect_to returns -1 and leaves errno set.
  EXPECT_EQ(connect_to(rt.socket()), -1);
  EXPECT_EQ(errno, ENOENT);
  leave_stale_socket(rt.socket());
  EXPECT_EQ(connect_to(rt.socket()), -1);
  EXPECT_EQ(errno, ECONNREFUSED);
}

// Which runtime folder serves: $XDG_RUNTIME_DIR when it is a real folder of
// the user's own that nobody else can write to, else the private fallback,
// with the reason why the first was passed over.
TEST(ServiceSocket, RuntimeFolderOthersCouldTamperWithIsPassedOver) {
  TempRuntimeDir base;
  const std::string fallback = "/tmp/vurna-" + std::to_string(::getuid());
  struct Case { const char* name; std::string folder; mode_t mode; bool kept; const char* why; };
  const std::string dir = base.path() + "/rt";
  const std::string link = base.path() + "/link";
  const std::string file = base.path() + "/file";
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(dir.c_str(), link.c_str()), 0);
  std::ofstream(file) << "x";
  // Write permission for the group or for others rejects the folder, and the sticky bit does not
  // help. Read permission for others is fine.
  const std::vector<Case> cases = {
      {"private", dir, 0700, true, ""},
      {"readable_by_others", dir, 0755, true, ""},
      {"writable_by_group", dir, 0770, false, " can be written by others (mode 0770)"},
      {"writable_by_all", dir, 0777, false, " can be written by others (mode 0777)"},
      {"sticky_and_writable_by_all", dir, 01777, false, " can be written by others (mode 1777)"},
      {"symbolic_link", link, 0700, false, " is a symbolic link"},
      {"plain_file", file, 0600, false, " is not a folder"},
      {"missing", base.path() + "/missing", 0700, false, ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::chmod(dir.c_str(), 0700);
    if (c.folder == dir) {
      ASSERT_EQ(::chmod(dir.c_str(), c.mode), 0);
    }
    ::setenv("XDG_RUNTIME_DIR", c.folder.c_str(), 1);
    // runtime_folder has to agree with choose_runtime_folder on every case.
    const FolderChoice choice = choose_runtime_folder();
    EXPECT_EQ(choice.folder, c.kept ? c.folder : fallback);
    EXPECT_EQ(runtime_folder(), choice.folder);
    if (c.kept) {
      EXPECT_EQ(choice.passed_over, "");
    } else {
      // For example, the 0770 case expects "the runtime folder <dir> can be written by others
      // (mode 0770)".
      EXPECT_EQ(choice.passed_over, "the runtime folder " + c.folder + c.why);
    }
  }
  ::chmod(dir.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", base.path().c_str(), 1);
  // A folder that others can write to is refused for the socket itself.
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  // With XDG_RUNTIME_DIR back on a valid folder, prepare_folder is checked directly on a folder
  // that all users can write to.
  std::string reason;
  EXPECT_FALSE(prepare_folder(dir, reason));
  EXPECT_NE(reason.find("written by others"), std::string::npos) << reason;
}

// A folder another user made first (as anyone can in /tmp) is refused with
// its owner named and what to do, so that the user is not left guessing.
TEST(ServiceSocket, FolderAnotherUserMadeFirstIsRefusedWithItsOwnerAndWhatToDo) {
  struct stat st {};
  // No file is involved: a faked stat says the folder has mode 0700 and belongs to uid 0, and it
  // is checked for uid 65534.
  st.st_mode = S_IFDIR | 0700;
  st.st_uid = 0;
  const std::string reason = unsafe_folder_reason("/tmp/vurna-65534", st, 65534);
  // The owner appears both as uid 0 and by the name root.
  EXPECT_EQ(reason,
            "the runtime folder /tmp/vurna-65534 belongs to user 0, not to this user (65534): user "
            "root made it first; have that user or the administrator remove it, or set "
            "XDG_RUNTIME_DIR to a folder of your own with mode 0700");
}
