// The one file writer: what a write keeps of the destination, what others
// can see on the way, and what a failure or a killed writer leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "report/atomic_file.h"
#include "tests/support/temp_folder.h"

using namespace vurna;
using vurna::test::TempFolder;
namespace fs = std::filesystem;

namespace {

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string get(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

bool write_file(const fs::path& p, const std::string& bytes) {
  AtomicFile f(p.string(), bytes.size());
  return f.write(bytes.data(), bytes.size()) && f.commit();
}

struct stat stat_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st;
}

// While a private report is written, nothing in its folder but the old
// file itself, and no file this process holds open, can be read by others.
TEST(AtomicFile, ThePrivateBytesAreNeverReadableByOthersOnTheWay) {
  TempFolder dir("vurna-atomic");
  const fs::path path = dir / "private.VRN";
  put(path, "OLD");
  ::chmod(path.c_str(), 0600);
  const mode_t old_mask = ::umask(0);  // the most open umask there is
  {
    AtomicFile f(path.string());
    ASSERT_FALSE(f.failed()) << f.reason();
    ASSERT_TRUE(f.write("SECRET", 6));
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(stat_of(e.path()).st_mode & 077, 0u) << e.path();
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
      struct stat st {};
      if (::stat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 6) {
        EXPECT_EQ(st.st_mode & 077, 0u) << fs::read_symlink(e.path());
      }
    }
    ASSERT_TRUE(f.commit()) << f.reason();
  }
  ::umask(old_mask);
  EXPECT_EQ(get(path), "SECRET");
  EXPECT_EQ(stat_of(path).st_mode & 07777, 0600u);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"private.VRN"});
}

// A writer killed half way leaves the folder as it was: no staged copy.
TEST(AtomicFile, AKilledWriterLeavesNothingBehind) {
  TempFolder dir("vurna-atomic");
  const fs::path path = dir / "job.VRN";
  put(path, "OLD");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFile f(path.string());
    (void)f.write("HALF A FILE", 11);
    ::raise(SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"job.VRN"});
  EXPECT_EQ(get(path), "OLD");
}

// Discarded or failed: the destination is as it was, nothing is left.
TEST(AtomicFile, AFailureOrADiscardLeavesTheOldFileAndNoTemporary) {
  TempFolder dir("vurna-atomic");
  const fs::path path = dir / "job.pdf";
  put(path, "OLD");
  {
    AtomicFile f(path.string());
    ASSERT_TRUE(f.write("NEW", 3));
  }  // never committed
  {
    AtomicFile f(path.string());
    ASSERT_TRUE(f.write("NEW", 3));
    f.discard();
    EXPECT_FALSE(f.commit());
  }
  EXPECT_EQ(get(path), "OLD");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"job.pdf"});
}

// A symbolic link is written through, as editors do: the link stays, its
// final target (through a chain, and a target still to be made) gets the
// bytes with its mode kept.
TEST(AtomicFile, ALinkIsWrittenThroughToItsFinalTarget) {
  TempFolder dir("vurna-atomic");
  fs::create_directory(dir / "real");
  put(dir / "real/target.VRN", "OLD");
  ::chmod((dir / "real/target.VRN").c_str(), 0640);
  fs::create_symlink("real/target.VRN", dir / "first.VRN");
  fs::create_symlink(dir / "first.VRN", dir / "second.VRN");
  fs::create_symlink("real/new.pdf", dir / "dangling.pdf");
  ASSERT_TRUE(write_file(dir / "second.VRN", "NEW"));
  ASSERT_TRUE(write_file(dir / "dangling.pdf", "PDF"));
  EXPECT_TRUE(fs::is_symlink(dir / "first.VRN"));
  EXPECT_TRUE(fs::is_symlink(dir / "second.VRN"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.pdf"));
  EXPECT_EQ(get(dir / "real/target.VRN"), "NEW");
  EXPECT_EQ(get(dir / "real/new.pdf"), "PDF");
  EXPECT_EQ(stat_of(dir / "real/target.VRN").st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(dir / "real"), (std::set<std::string>{"target.VRN", "new.pdf"}));
}

// Hard links and the owner stay; the mode of a replaced file stays; a new
// file gets the umask's mode.
TEST(AtomicFile, LinksOwnerAndModeAreKept) {
  TempFolder dir("vurna-atomic");
  const fs::path linked = dir / "linked.VRN";
  put(linked, "OLD");
  ASSERT_EQ(::link(linked.c_str(), (dir / "other-name.VRN").c_str()), 0);
  const ino_t inode = stat_of(linked).st_ino;
  ASSERT_TRUE(write_file(linked, "NEW"));
  EXPECT_EQ(stat_of(linked).st_ino, inode);
  EXPECT_EQ(get(dir / "other-name.VRN"), "NEW");

  const fs::path moded = dir / "moded.VRN";
  put(moded, "OLD");
  ::chmod(moded.c_str(), 0604);
  ASSERT_TRUE(write_file(moded, "NEW"));
  EXPECT_EQ(stat_of(moded).st_mode & 07777, 0604u);

  const mode_t old_mask = ::umask(027);
  ASSERT_TRUE(write_file(dir / "fresh.VRN", "NEW"));
  ::umask(old_mask);
  EXPECT_EQ(stat_of(dir / "fresh.VRN").st_mode & 07777, 0640u);
  EXPECT_EQ(new_file_mode(), 0666 & ~old_mask);

  if (::geteuid() == 0) {  // only root can make a file of another owner
    const fs::path foreign = dir / "foreign.VRN";
    put(foreign, "OLD");
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(write_file(foreign, "NEW"));
    EXPECT_EQ(stat_of(foreign).st_uid, 65534u);
    EXPECT_EQ(stat_of(foreign).st_gid, 65534u);
    EXPECT_EQ(get(foreign), "NEW");
  }
  EXPECT_EQ(names_in(dir.path()).size(), 4u + (::geteuid() == 0 ? 1u : 0u));
}

// What is not a regular file is refused, with the reason, untouched.
TEST(AtomicFile, WhatIsNoRegularFileIsRefusedWithTheReason) {
  TempFolder dir("vurna-atomic");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  struct Row {
    fs::path path;
    std::string reason;
  };
  const Row rows[] = {
      {dir / "fifo", kNotRegularFile},
      {dir / "folder", "Is a directory"},
      {dir / "nowhere/job.VRN", "No such file or directory"},
      {"", "invalid file name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    AtomicFile f(row.path.string());
    EXPECT_TRUE(f.failed());
    EXPECT_FALSE(f.write("x", 1));
    EXPECT_FALSE(f.commit());
    EXPECT_EQ(f.reason(), row.reason);
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"fifo", "folder"}));
}

}  // namespace
