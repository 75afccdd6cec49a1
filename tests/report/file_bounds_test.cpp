// Report files that memory cannot hold, and lines past the bound the wire
// has too. The memory cases run in a child process whose address space is
// capped (as prlimit --as does), so that the test sees the child live and
// say what it refused.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "report/command.h"
#include "report/encoding.h"
#include "report/line_splitter.h"
#include "report/page_setup.h"
#include "report/report_file.h"
#include "tests/support/temp_folder.h"

using namespace vurna;
using vurna::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// A file of size bytes of zeros that takes no room on the disk.
void sparse_file(const fs::path& p, off_t size) {
  std::ofstream(p).close();
  ASSERT_EQ(::truncate(p.c_str(), size), 0);
}

unsigned long long address_space_in_use() {
  unsigned long long pages = 0;
  FILE* f = std::fopen("/proc/self/statm", "re");
  if (f != nullptr) {
    if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

// Runs body in a child whose address space may grow by at most extra
// bytes; its exit status (body's result), or -1 when it died.
int in_capped_child(unsigned long long extra, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit cap{address_space_in_use() + extra, address_space_in_use() + extra};
    if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr unsigned long long kGiB = 1ull << 30;

// 100 GiB on a sparse file: refused with the file's name and the reason,
// the report untouched, the process alive.
TEST(ReportFileBounds, AFileLargerThanMemoryIsRefusedWithItsNameAndTheReason) {
  TempFolder dir("vurna-bounds");
  const fs::path big = dir / "big.VRN";
  sparse_file(big, static_cast<off_t>(100 * kGiB));
  const int status = in_capped_child(kGiB, [&] {
    StandInPrinter printer;
    Report r;
    r.RPT_start(80, 60, "VERTICAL");
    PVW_command(r, printer, 1, "PRINT(kept)");
    const auto err = read_report_file(big.string(), r, printer);
    if (!err) return 1;
    std::fprintf(stderr, "%s\n", err->message().c_str());
    if (err->path != big.string()) return 2;
    if (err->reason.find("too large to read") == std::string::npos) return 3;
    if (r.item_count() != 1 || r.item(1).arg1 != "kept") return 4;
    return 0;
  });
  EXPECT_EQ(status, 0) << "1: read, 2: other name, 3: other reason, 4: report changed, -1: died";
}

// A gigabyte of zeros is one line past the bound: it is read once (no
// second copy of it, no copy into the error list) and listed by its start.
TEST(ReportFileBounds, AGigabyteOfZerosCostsOneCopyAndIsListedAsOneLongLine) {
  TempFolder dir("vurna-bounds");
  const fs::path zeros = dir / "zeros.VRN";
  sparse_file(zeros, static_cast<off_t>(kGiB));
  const int status = in_capped_child(kGiB + kGiB / 2, [&] {
    StandInPrinter printer;
    Report r;
    const auto err = read_report_file(zeros.string(), r, printer);
    if (err) {
      std::fprintf(stderr, "%s\n", err->message().c_str());
      return 1;
    }
    if (r.error_count() != 1 || r.error(1).message != kMsgLineTooLong) return 2;
    if (r.error(1).line_text.size() > kShownLineBytes + 16) return 3;
    return r.item_count() == 0 ? 0 : 4;
  });
  EXPECT_EQ(status, 0) << "1: refused, 2: not one long line, 3: whole line kept, 4: items, -1: died";
}

// Lines at the bound are taken; longer ones are listed with their number
// and start, cut between characters, and the reading goes on.
TEST(ReportFileBounds, LinesPastTheBoundAreListedAndTheOthersRead) {
  const std::string at_bound = "PRINT(" + std::string(kMaxLineBytes - 7, 'a') + ")";
  ASSERT_EQ(at_bound.size(), kMaxLineBytes);
  std::string wide = "PRINT(";
  while (wide.size() <= kMaxLineBytes) wide += "\xC3\xA9";  // é, two bytes each
  const std::string text = "PRINT(one)\r\n" + at_bound + "\r\n" + wide + "\r\nPRINT(four)\r\n";
  StandInPrinter printer;
  Report r;
  EXPECT_TRUE(feed_report_text(text, r, printer));
  ASSERT_EQ(r.item_count(), 3);
  EXPECT_EQ(r.item(1).arg1, "one");
  EXPECT_EQ(r.item(2).arg1.size(), kMaxLineBytes - 7);
  EXPECT_EQ(r.item(3).arg1, "four");
  ASSERT_EQ(r.error_count(), 1);
  EXPECT_EQ(r.error(1).message, kMsgLineTooLong);
  const std::string shown = std::string(r.error(1).line_text);
  EXPECT_EQ(shown.rfind("(3)   PRINT(\xC3\xA9", 0), 0u) << shown.substr(0, 20);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_LE(shown.size(), kShownLineBytes + 16);
  // Whole characters only: the start is valid UTF-8.
  EXPECT_TRUE(is_valid_utf8(shown));
}

}  // namespace
