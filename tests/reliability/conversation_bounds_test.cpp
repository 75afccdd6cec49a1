// What one client may cost the service: time without a complete message,
// the bytes of a conversation, the memory it runs the process out of, the
// windows conversations leave open. Past each bound the client hears why,
// what arrived stays, and the next client is served at once.
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/conversation_intake.h"
#include "app/conversation_link.h"
#include "app/conversation_server.h"
#include "app/window_list.h"
#include "preview/f_print.h"
#include "tests/reliability/service_process.h"
#include "tests/support/app_harness.h"
#include "tests/reliability/wire_client.h"

using namespace vurna;
using namespace vurna::test;
using namespace std::chrono_literals;

namespace {

using ConversationBounds = ServerFixture;
using Clock = std::chrono::steady_clock;

long long ms_since(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A new client is answered OK within a second, and its conversation makes
// one more window.
void next_client_is_served_at_once(const std::string& socket) {
  RawClient next(socket);
  const auto asked = Clock::now();
  next.send("OPEN System\nEXEC PRINT(next)\nCLOSE\n");
  EXPECT_EQ(next.answer(), "OK");
  EXPECT_LT(ms_since(asked), 1000) << "the next client waited";
  EXPECT_EQ(next.answer(), "OK 1");
}

// One byte now and then of a line that never ends is no message: the
// conversation is cut at the idle limit counted from its last complete
// message, and the clients refused meanwhile are served.
TEST_F(ConversationBounds, TricklingClientIsCutAtTheLimitFromItsLastCompleteMessage) {
  main_->server().set_idle_limit(1000ms);
  RawClient trickler(socket());
  trickler.send("OPEN System\nEXEC PRINT(kept)\nEXEC PRINT(never ends");
  ASSERT_EQ(trickler.answer(), "OK");
  ASSERT_TRUE(wait_until([&] { return main_->intake().execute_count() == 1; }));
  const auto last_message = Clock::now();
  std::optional<QString> heard;
  while (!heard && ms_since(last_message) < 4000) {
    trickler.send("x");
    heard = trickler.answer(200);
  }
  EXPECT_EQ(heard, "ERROR idle");
  EXPECT_LT(ms_since(last_message), 2500);
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 1);
  EXPECT_EQ(window(1)->report().item_count(), 1);
  next_client_is_served_at_once(socket());
}

// A client that keeps completing messages, one byte at a time, holds the
// service only up to its bound while another client waits: then it hears
// why, keeps what arrived, and the waiting client is served in its place.
// Before the bound a waiting client is refused as busy.
TEST_F(ConversationBounds, TricklingWholeMessagesHoldTheServiceOnlyUpToTheBoundWhileAnotherWaits) {
  LinkLimits limits;
  limits.hold = 1500ms;
  main_->server().set_link_limits(limits);
  const std::string path = socket();
  auto trickler = std::async(std::launch::async, [&] {
    WireClient c(path);
    std::vector<std::string> answers;
    c.send("OPEN System\n");
    if (auto a = c.answer()) answers.push_back(*a);
    for (int i = 0; i < 60 && c.send_slowly("EXEC PRINT(slow)\n", 20ms); ++i) {
    }
    while (auto a = c.answer(5000ms)) answers.push_back(*a);
    return answers;
  });
  ASSERT_TRUE(wait_until([&] { return main_->intake().execute_count() >= 1; }));
  const auto opened = Clock::now();
  RawClient early(path);
  early.send("OPEN System\n");
  EXPECT_EQ(early.answer(), "REFUSED busy");
  EXPECT_LT(ms_since(opened), 1500);
  serve_events(1800);
  next_client_is_served_at_once(path);
  ASSERT_TRUE(wait_until([&] { return trickler.wait_for(0s) == std::future_status::ready; }, 30000));
  EXPECT_EQ(trickler.get(), (std::vector<std::string>{"OK", "ERROR held too long"}));
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 2);
  EXPECT_GE(window(1)->report().item_count(), 2) << "what arrived is kept";
  EXPECT_EQ(window(1)->windowTitle(), "(1) VURNA 1.0");
}

// A client that gives up at OPEN (its time limit ran out while VURNA did
// not answer) and goes before sending a command leaves no window behind.
TEST_F(ConversationBounds, ClientGoneRightAfterOpenLeavesNoWindow) {
  {
    RawClient gave_up(socket());
    gave_up.send("OPEN System\n");
    gave_up.drop();
  }
  ASSERT_TRUE(wait_until([&] { return !main_->intake().conversation_open(); }));
  serve_events(300);
  EXPECT_EQ(windows().window_count(), 0);
  next_client_is_served_at_once(socket());
  EXPECT_EQ(windows().window_count(), 1);
}

// The same with the real programs: vurna-send told it timed out at OPEN
// while vurna was stopped; once vurna goes on, no empty window is left.
TEST(ConversationTimedOut, ClientToldItTimedOutAtOpenGetsNoWindowOnceTheServerGoesOn) {
  TempRuntimeDir rt;
  VurnaProcess vurna;
  ASSERT_TRUE(wait_until([&] { return serving_pid(rt.socket()) == vurna.pid(); }));
  ASSERT_EQ(::kill(vurna.pid(), SIGSTOP), 0);
  const ProcessResult timed_out = run_send({"--timeout", "1", "-c", "PRINT(late)"});
  ::kill(vurna.pid(), SIGCONT);
  EXPECT_EQ(timed_out.exit_code, 124) << timed_out.err.toStdString();
  serve_events(1000);
  WireClient next(rt.socket());
  next.send("OPEN System\nEXEC PRINT(next)\nCLOSE WINDOW\n");
  EXPECT_EQ(next.answer(), "OK");
  EXPECT_EQ(next.answer(), "OK 1 1") << "the timed-out client's window is still there";
}

// The limits are the server's to set: an open conversation that is silent
// gets the idle limit; a connection that has not opened, or has sent part
// of a line, gets the shorter one.
TEST_F(ConversationBounds, UnfinishedConnectionsGetTheShortLimitAndSilentConversationsTheIdleOne) {
  LinkLimits limits;
  limits.idle = 3000ms;
  limits.unfinished = 300ms;
  main_->server().set_link_limits(limits);
  RawClient open_and_silent(socket());
  open_and_silent.send("OPEN System\n");
  ASSERT_EQ(open_and_silent.answer(), "OK");
  const auto opened = Clock::now();
  RawClient half_a_word(socket());
  half_a_word.send("OPE");
  RawClient never_a_word(socket());
  EXPECT_EQ(half_a_word.answer(2000), "ERROR idle");
  EXPECT_EQ(never_a_word.answer(2000), "ERROR idle");
  EXPECT_LT(ms_since(opened), 2000);
  EXPECT_TRUE(main_->intake().conversation_open()) << "the silent conversation got the short limit";
  EXPECT_EQ(open_and_silent.answer(6000), "ERROR idle");
  EXPECT_GE(ms_since(opened), 2500);
  ASSERT_TRUE(idle());
}

// Past its budget a conversation hears why and closes as at CLOSE, with the
// commands that arrived first, in order.
TEST_F(ConversationBounds, ConversationPastItsBudgetIsToldAndKeepsWhatArrived) {
  LinkLimits limits;
  limits.budget = 64 * 1024;
  main_->server().set_link_limits(limits);
  std::string stream = "OPEN System\n";
  for (int i = 1; i <= 5000; ++i) stream += "EXEC PRINT(line " + std::to_string(i) + ")\n";
  RawClient greedy(socket());
  greedy.send(QByteArray::fromStdString(stream));
  EXPECT_EQ(greedy.answer(), "OK");
  EXPECT_EQ(greedy.answer(), "ERROR conversation too long");
  EXPECT_TRUE(greedy.ended_by_server());
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 1);
  const Report& kept = window(1)->report();
  EXPECT_GT(kept.item_count(), 1000);
  EXPECT_LT(kept.item_count(), 5000);
  EXPECT_EQ(kept.item(1).arg1, "line 1");
  EXPECT_EQ(kept.item(kept.item_count()).arg1, "line " + std::to_string(kept.item_count()));
  next_client_is_served_at_once(socket());
}

// Memory that runs out under the conversation (the address space capped as
// prlimit --as does, the budget out of the way) ends that conversation with
// ERROR out of memory; the process lives and serves the next client.
TEST_F(ConversationBounds, MemoryRunningOutEndsTheConversationNotTheProcess) {
  LinkLimits limits;
  limits.budget = size_t{1} << 50;
  main_->server().set_link_limits(limits);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
  std::atomic<bool> ready{false}, capped{false};
  const std::string path = socket();
  auto client = std::async(std::launch::async, [&] {
    std::string chunk;
    const std::string line = "EXEC PRINT(" + std::string(4000, 'x') + ")\n";
    while (chunk.size() < (1u << 20)) chunk += line;
    WireClient c(path);
    std::vector<std::string> answers;
    c.send("OPEN System\n");
    if (auto a = c.answer()) answers.push_back(*a);
    ready = true;
    while (!capped) std::this_thread::sleep_for(10ms);
    for (int mib = 0; mib < 8192 && c.send(chunk); ++mib) {
    }
    while (auto a = c.answer(10000ms)) answers.push_back(*a);
    return answers;
  });
  ASSERT_TRUE(wait_until([&] { return ready.load(); }));
  unsigned long long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "re")) {
    EXPECT_EQ(std::fscanf(f, "%llu", &pages), 1);
    std::fclose(f);
  }
  const rlimit cap{pages * 4096 + (512ull << 20), before.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &cap), 0);
  capped = true;
  const bool done = wait_until([&] { return client.wait_for(0s) == std::future_status::ready; }, 120000);
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &before), 0);
  ASSERT_TRUE(done);
  EXPECT_EQ(client.get(), (std::vector<std::string>{"OK", "ERROR out of memory"}));
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 1);
  EXPECT_GT(window(1)->report().item_count(), 1000) << "what arrived is kept";
  next_client_is_served_at_once(socket());
}

// Windows made by conversations are bounded: past the bound an open hears
// why, until the user closes one.
TEST_F(ConversationBounds, WindowsConversationsLeaveOpenAreBounded) {
  main_->intake().set_window_bound(2);
  for (int i = 0; i < 2; ++i) {
    RawClient c(socket());
    c.send("OPEN System\nCLOSE\n");
    EXPECT_EQ(c.answer(), "OK");
    EXPECT_EQ(c.answer(), "OK 0");
    ASSERT_TRUE(idle());
  }
  RawClient third(socket());
  third.send("OPEN System\n");
  EXPECT_EQ(third.answer(), "REFUSED too many windows");
  EXPECT_EQ(windows().window_count(), 2);
  window(1)->close();
  ASSERT_TRUE(wait_until([&] { return windows().window_count() == 1; }));
  next_client_is_served_at_once(socket());
  EXPECT_EQ(windows().window_count(), 2);
}

}  // namespace
