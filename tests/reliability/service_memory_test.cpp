// The service's memory under a run of large reports: one budget for every
// window and the conversation together, with a reserve for drawing, so that
// large conversations are bounded or refused in words, memory that still
// runs out ends one conversation without a busy loop, and a small report
// after them is served and drawn.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/conversation_intake.h"
#include "app/window_list.h"
#include "preview/f_print.h"
#include "report/memory_budget.h"
#include "tests/reliability/service_process.h"
#include "tests/reliability/wire_client.h"
#include "tests/support/app_harness.h"
#include "tests/reliability/stderr_capture.h"

using namespace vurna;
using namespace vurna::test;
using namespace std::chrono_literals;

namespace {

// Built with AddressSanitizer: its shadow memory takes address space far
// beyond what the service holds, so the bounds measured here do not apply.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr unsigned long long kMiB = 1ull << 20;

// The address space a process maps now (what RLIMIT_AS counts), in bytes.
unsigned long long mapped_bytes(const std::string& statm = "/proc/self/statm") {
  unsigned long long pages = 0;
  std::ifstream(statm) >> pages;
  return pages * 4096ull;
}

// 1 MiB of EXEC lines of 4000 bytes each.
std::string mebibyte_of_commands() {
  const std::string line = "EXEC PRINT(" + std::string(4000, 'x') + ")\n";
  std::string chunk;
  while (chunk.size() < kMiB) chunk += line;
  return chunk;
}

// One conversation of about mib MiB; every answer until the server ends it.
std::vector<std::string> large_conversation(const std::string& socket, int mib, const std::string& chunk) {
  WireClient c(socket);
  std::vector<std::string> answers;
  if (!c.send("OPEN System\n")) return answers;
  for (int i = 0; i < mib && c.send(chunk); ++i) {
  }
  c.send("CLOSE\n");
  while (auto a = c.answer(60000ms)) answers.push_back(*a);
  return answers;
}

// How a large conversation may end under the budget: whole, cut at its
// grant, refused for memory, or (the budget being an estimate) out of
// memory, which ends only that conversation.
bool bounded_ending(const std::vector<std::string>& a) {
  if (a == std::vector<std::string>{"REFUSED out of memory"}) return true;
  return a.size() == 2 && a[0] == "OK" &&
         (a[1].starts_with("OK ") || a[1] == "ERROR conversation too long" || a[1] == "ERROR out of memory");
}

using ServiceMemoryBudget = ServerFixture;

// Ten conversations of 48 MiB where 700 MiB of address space is left (the
// budget computed under that cap, as for a service started under prlimit
// --as): each is served whole, cut at its grant or refused in words; the
// log stays short; the eleventh, small, opens a window with its page drawn.
TEST_F(ServiceMemoryBudget, TenLargeConversationsLeaveRoomForASmallReportToBeDrawn) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory counts against the memory this test bounds";
  const std::string path = socket(), chunk = mebibyte_of_commands();
  std::atomic<bool> capped{false};
  auto clients = std::async(std::launch::async, [&] {
    std::vector<std::vector<std::string>> all;
    while (!capped) std::this_thread::sleep_for(10ms);
    for (int i = 0; i < 10; ++i) all.push_back(large_conversation(path, 48, chunk));
    return all;
  });
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
  StderrToFile log;
  const rlimit cap{mapped_bytes() + 700 * kMiB, before.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &cap), 0);
  main_->intake().set_service_memory(ServiceMemory::at_start());
  capped = true;
  const bool done = wait_until([&] { return clients.wait_for(0s) == std::future_status::ready; }, 240000);
  std::optional<QString> opened, closed;
  if (done) {
    RawClient small(path);
    small.send("OPEN System\nEXEC GOTOXY(10,5)\nEXEC PRINT(small report)\nCLOSE WINDOW\n");
    opened = small.answer(20000);
    closed = small.answer(20000);
    ASSERT_TRUE(idle());
    serve_events(500);
  }
  const int window_count = windows().window_count();
  F_PRINT* last = window(window_count);
  const bool drawn = last != nullptr && sheet_has_ink(*last);
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &before), 0);
  ASSERT_TRUE(done);
  const auto all = clients.get();
  int whole = 0;
  for (const auto& answers : all) {
    EXPECT_TRUE(bounded_ending(answers)) << (answers.empty() ? "no answer" : answers.back());
    whole += answers.size() == 2 && answers[1].starts_with("OK ");
  }
  EXPECT_LT(whole, 10) << "the cap was never reached: the test proves nothing";
  EXPECT_EQ(opened, "OK");
  EXPECT_EQ(closed, "OK 2 " + QString::number(window_count));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->report().item_count(), 2);
  EXPECT_TRUE(drawn) << "the small report's page was not drawn";
  EXPECT_LT(log.lines(), 40) << "the log grew with every event";
  if (HasFailure()) ADD_FAILURE() << log.text().substr(0, 3000);
}

// The whole program under prlimit --as: large conversations until memory
// runs short. No busy loop (the log stays short), the process lives, and a
// small report after them is still served with a window.
TEST(ServiceMemoryProcess, LargeConversationsUnderAnAddressSpaceLimitNeitherSpinNorEndTheProcess) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory counts against the memory this test bounds";
  TempRuntimeDir rt;
  unsigned long long baseline = 0;
  {
    VurnaProcess probe;
    ASSERT_TRUE(wait_until([&] { return is_socket(rt.socket()); }));
    serve_events(500);
    baseline = mapped_bytes("/proc/" + std::to_string(probe.pid()) + "/statm");
  }
  ASSERT_GT(baseline, 0u);
  const rlim_t limit = baseline + 700 * kMiB;
  VurnaProcess vurna(vurna_program(), {}, [limit] {
    const rlimit cap{limit, limit};
    ::setrlimit(RLIMIT_AS, &cap);
  });
  ASSERT_TRUE(wait_until([&] { return is_socket(rt.socket()) && serving_pid(rt.socket()) == vurna.pid(); }));
  const std::string path = rt.socket(), chunk = mebibyte_of_commands();
  auto clients = std::async(std::launch::async, [&] {
    std::vector<std::vector<std::string>> all;
    for (int i = 0; i < 10; ++i) all.push_back(large_conversation(path, 64, chunk));
    return all;
  });
  ASSERT_TRUE(wait_until([&] { return clients.wait_for(0s) == std::future_status::ready; }, 240000));
  for (const auto& answers : clients.get())
    EXPECT_TRUE(bounded_ending(answers)) << (answers.empty() ? "no answer" : answers.back());
  WireClient small(path);
  small.send("OPEN System\nEXEC GOTOXY(10,5)\nEXEC PRINT(small report)\nCLOSE WINDOW\n");
  EXPECT_EQ(small.answer(20000ms), "OK");
  const auto closed = small.answer(20000ms);
  EXPECT_TRUE(closed && closed->starts_with("OK 2 ") && *closed != "OK 2 0") << closed.value_or("none");
  serve_events(1000);
  EXPECT_TRUE(vurna.running()) << vurna.said().toStdString();
  EXPECT_LT(vurna.said().count('\n'), 40) << vurna.said().left(2000).toStdString();
}

}  // namespace
