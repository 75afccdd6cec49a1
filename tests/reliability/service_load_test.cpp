// Load and faults on the conversation service: many clients at once,
// clients that are killed, that send garbage, enormous lines, one byte at a
// time, or nothing at all. Real local sockets; the server is VURNA's own,
// in this process on the offscreen platform; clients run on threads or in
// forked processes of their own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/conversation_intake.h"
#include "app/window_list.h"
#include "preview/f_print.h"
#include "report/command.h"
#include "tests/support/app_harness.h"
#include "tests/reliability/wire_client.h"

using namespace vurna;
using namespace vurna::test;
using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

using ServiceLoad = ServerFixture;

// Runs f on a thread of its own while this thread serves the event loop.
template <typename F>
auto on_thread(F f) {
  auto result = std::async(std::launch::async, std::move(f));
  EXPECT_TRUE(wait_until([&] { return result.wait_for(0s) == std::future_status::ready; }, 180000))
      << "the client thread did not finish";
  return result.get();
}

// Every answer line until the server ends the connection.
std::vector<std::string> all_answers(WireClient& c) {
  std::vector<std::string> got;
  while (auto a = c.answer()) got.push_back(*a);
  return got;
}

std::string exec_lines(int client, int count) {
  std::string out;
  for (int j = 1; j <= count; ++j)
    out += "EXEC PRINT(client " + std::to_string(client) + " command " + std::to_string(j) + ")\n";
  return out;
}

std::vector<std::string> item_texts(const F_PRINT& w) {
  std::vector<std::string> out;
  for (int i = 1; i <= w.report().item_count(); ++i) out.emplace_back(w.report().item(i).arg1);
  return out;
}

std::vector<std::string> expected_texts(int client, int count) {
  std::vector<std::string> out;
  for (int j = 1; j <= count; ++j)
    out.push_back("client " + std::to_string(client) + " command " + std::to_string(j));
  return out;
}

constexpr int kClients = 50;

// Runs client(0) ... client(kClients - 1) on threads of their own, all at
// once, while this thread serves the event loop.
template <typename F>
void run_clients(F& client) {
  on_thread([&] {
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) threads.emplace_back(client, i);
    for (auto& t : threads) t.join();
    return 0;
  });
}

// Kills and reaps a forked client, at the latest when the test leaves.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() { kill_now(); }
  void kill_now() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = 0;
  }
};

}  // namespace

// All fifty ask at the same moment, and the one that gets in holds its
// conversation open until every other has its answer.
TEST_F(ServiceLoad, FiftyClientsAtOnceOneConversationTheRestRefused) {
  constexpr int kCommands = 25;
  struct Outcome {
    std::optional<std::string> open, close;
    bool ended = false;
  };
  std::vector<Outcome> out(kClients);
  std::latch all_connected(kClients);
  std::atomic<int> answered{0};
  const std::string path = socket();
  auto client = [&](int i) {
    WireClient c(path);
    all_connected.arrive_and_wait();
    c.send("OPEN System\n");
    out[i].open = c.answer();
    ++answered;
    if (out[i].open == "OK") {
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      while (answered < kClients && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
      c.send(exec_lines(i, kCommands) + "CLOSE\n");
      out[i].close = c.answer();
    }
    out[i].ended = c.ended_by_server();
  };
  run_clients(client);
  ASSERT_TRUE(idle());

  int accepted = -1, refused = 0;
  for (int i = 0; i < kClients; ++i) {
    EXPECT_TRUE(out[i].ended) << "client " << i;
    if (out[i].open == "OK") {
      EXPECT_EQ(accepted, -1) << "two conversations at once";
      accepted = i;
      EXPECT_EQ(out[i].close, "OK " + std::to_string(kCommands));
    } else {
      EXPECT_EQ(out[i].open, "REFUSED busy") << "client " << i;
      refused += out[i].open == "REFUSED busy";
    }
  }
  ASSERT_NE(accepted, -1);
  EXPECT_EQ(refused, kClients - 1);
  ASSERT_EQ(windows().window_count(), 1);
  EXPECT_EQ(item_texts(*window(1)), expected_texts(accepted, kCommands));
  EXPECT_EQ(window(1)->windowTitle(), "(1) VURNA 1.0");
}

// Fifty clients that retry when refused all get through, one at a time:
// every window holds exactly one client's commands, all of them, in order.
TEST_F(ServiceLoad, FiftyRetryingClientsAreServedOneAfterAnother) {
  struct Outcome {
    int refusals = 0;
    std::vector<std::string> odd_answers;  // anything but OK / REFUSED busy
    std::optional<std::string> close;
  };
  std::vector<Outcome> out(kClients);
  std::latch all_ready(kClients);
  const std::string path = socket();
  auto commands_of = [](int i) { return 1 + i % 7; };
  auto client = [&](int i) {
    all_ready.arrive_and_wait();
    const auto deadline = std::chrono::steady_clock::now() + 150s;
    while (std::chrono::steady_clock::now() < deadline) {
      WireClient c(path);
      c.send("OPEN System\n");
      const auto a = c.answer();
      if (a == "OK") {
        c.send(exec_lines(i, commands_of(i)) + "CLOSE\n");
        out[i].close = c.answer();
        return;
      }
      if (a == "REFUSED busy") ++out[i].refusals;
      else out[i].odd_answers.push_back(a.value_or("<nothing>"));
      std::this_thread::sleep_for(std::chrono::milliseconds(2 + i % 9));
    }
  };
  run_clients(client);
  ASSERT_TRUE(idle());

  int refusals = 0;
  for (int i = 0; i < kClients; ++i) {
    EXPECT_EQ(out[i].close, "OK " + std::to_string(commands_of(i))) << "client " << i;
    EXPECT_TRUE(out[i].odd_answers.empty()) << "client " << i << ": " << out[i].odd_answers.front();
    refusals += out[i].refusals;
  }
  // How often a client met a busy service depends on scheduling (on a quiet
  // machine the fifty may even fall into line by themselves); refusals under
  // contention are proven by FiftyClientsAtOnceOneConversationTheRestRefused.
  (void)refusals;
  ASSERT_EQ(windows().window_count(), kClients);
  std::map<int, int> window_of_client;
  for (int n = 1; n <= kClients; ++n) {
    const auto texts = item_texts(*window(n));
    ASSERT_FALSE(texts.empty()) << "window " << n;
    const int i = std::stoi(texts[0].substr(std::string("client ").size()));
    EXPECT_TRUE(window_of_client.emplace(i, n).second) << "client " << i << " filled two windows";
    EXPECT_EQ(texts, expected_texts(i, commands_of(i))) << "window " << n;
    EXPECT_EQ(window(n)->windowTitle(), QString("(%1) VURNA 1.0").arg(n));
  }
  EXPECT_EQ(window_of_client.size(), size_t{kClients});
}

// A client process killed after k commands (and half of another): its
// window holds exactly those k, whether the service had read them before
// the kill or finds them only afterwards, and the next client gets in at
// once although the idle limit is the usual fifteen minutes.
TEST_F(ServiceLoad, KilledClientKeepsItsCommandsAndFreesTheServiceAtOnce) {
  constexpr int k = 7;
  const std::string conversation = "OPEN System\n" + exec_lines(0, k) + "EXEC PRINT(half";
  struct Case { const char* name; bool read_before_kill; };
  int windows_made = 0;
  for (const Case c : {Case{"killed before the service read a byte", false},
                       Case{"killed while its conversation is open", true}}) {
    SCOPED_TRACE(c.name);
    int written[2];
    ASSERT_EQ(::pipe(written), 0);
    const std::string path = socket();
    const pid_t pid = ::fork();
    if (pid == 0) {
      WireClient client(path);
      const bool sent = client.connected() && client.send(conversation);
      (void)::write(written[1], sent ? "y" : "n", 1);
      for (;;) ::pause();
    }
    ::close(written[1]);
    ChildGuard guard{pid};
    char sent = 0;
    ASSERT_EQ(::read(written[0], &sent, 1), 1);  // the event loop does not run meanwhile
    ::close(written[0]);
    ASSERT_EQ(sent, 'y');
    if (c.read_before_kill) {
      ASSERT_TRUE(wait_until([&] { return main_->intake().execute_count() == k; }));
    }
    guard.kill_now();
    ASSERT_TRUE(wait_until([&] { return windows().window_count() == windows_made + 1; }));
    ASSERT_TRUE(idle());
    ++windows_made;
    F_PRINT* w = window(windows_made);
    EXPECT_EQ(item_texts(*w), expected_texts(0, k));
    EXPECT_EQ(w->windowTitle(), QString("(%1) VURNA 1.0").arg(windows_made));

    RawClient next(socket());
    next.send("OPEN System\nEXEC PRINT(next)\nCLOSE\n");
    EXPECT_EQ(next.answer(5000), "OK");
    EXPECT_EQ(next.answer(5000), "OK 1");
    ASSERT_TRUE(idle());
    ++windows_made;
  }
}

// Whatever a client sends, it gets a clear answer, the service lives on,
// and what the conversation took before the fault stays in its window. The
// tail after an over-long line is never read as a message.
TEST_F(ServiceLoad, GarbageAndEnormousLinesGetClearAnswersAndKeepWhatCameBefore) {
  const std::string ten_mib(10 * 1024 * 1024, 'x');
  struct Case {
    const char* name;
    std::string sent;
    std::vector<std::string> answers;
    std::vector<std::string> items;  // of the conversation's window, if one opened
    int errors = 0;
  };
  const std::vector<Case> cases = {
      {"binary garbage instead of OPEN", "\x00\xff\x13\x80garbage\r\n"s,
       {"ERROR unknown message"}, {}},
      {"binary garbage as a command",
       "OPEN System\nEXEC \x00\x01(\xff)\nEXEC PRINT(after)\nCLOSE\n"s,
       {"OK", "OK 2"}, {"after"}, 1},
      {"10 MiB line whose tail holds a command",
       "OPEN System\nEXEC PRINT(kept)\nEXEC PRINT(" + ten_mib + "\nEXEC PRINT(x)\nCLOSE\n",
       {"OK", "ERROR line too long"}, {"kept"}},
      {"10 MiB without a line end",
       "OPEN System\nEXEC PRINT(kept)\n" + ten_mib + ten_mib, {"OK", "ERROR line too long"},
       {"kept"}},
      {"10 MiB before OPEN", ten_mib + "\nOPEN System\nEXEC PRINT(x)\nCLOSE\n",
       {"ERROR line too long"}, {}},
  };
  int windows_made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = socket();
    const auto answers = on_thread([&] {
      WireClient client(path);
      client.send(c.sent);  // may fail once the service has hung up
      return all_answers(client);
    });
    EXPECT_EQ(answers, c.answers);
    ASSERT_TRUE(idle());
    if (c.answers.front() != "OK") {
      EXPECT_EQ(windows().window_count(), windows_made) << "no conversation, no window";
      continue;
    }
    ASSERT_EQ(windows().window_count(), ++windows_made);
    EXPECT_EQ(item_texts(*window(windows_made)), c.items);
    EXPECT_EQ(window(windows_made)->report().error_count(), c.errors);
  }
  EXPECT_EQ(run_send({"-c", "PRINT(still served)"}).exit_code, 0);
}

// One byte at a time, slower in all than the idle limit: the limit counts
// the time between two complete messages (each well within it here), not
// the length of a conversation.
TEST_F(ServiceLoad, SlowClientSendingOneByteAtATimeIsServedWhole) {
  main_->server().set_idle_limit(1000ms);
  const std::string path = socket();
  const std::string conversation =
      "OPEN System\r\nEXEC PRINT(slow one)\r\nEXEC PRINT(slow two)\r\nEXEC PRINT(slow three)\r\n"
      "CLOSE\r\n";  // over two seconds in all, half a second a line
  const auto answers = on_thread([&] {
    WireClient client(path);
    client.send_slowly(conversation, 20ms);
    return all_answers(client);
  });
  EXPECT_EQ(answers, (std::vector<std::string>{"OK", "OK 3"}));
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 1);
  EXPECT_EQ(item_texts(*window(1)), (std::vector<std::string>{"slow one", "slow two", "slow three"}));
}

// A client that opens and then hangs holds the service only until the idle
// limit: meanwhile others are refused, then its conversation closes as at
// CLOSE with what had arrived (not its unfinished line), it hears
// ERROR idle, and the next client is served. A connection that never says
// anything blocks nobody and is dropped the same way.
TEST_F(ServiceLoad, HungClientIsCutOffAtTheIdleLimitAndTheServiceIsFreeAgain) {
  main_->server().set_idle_limit(1000ms);
  RawClient silent(socket());
  RawClient hung(socket());
  hung.send("OPEN System\nEXEC PRINT(kept)\nEXEC PRINT(unfinished");
  ASSERT_EQ(hung.answer(), "OK");
  ASSERT_TRUE(wait_until([&] { return main_->intake().execute_count() == 1; }));
  RawClient meanwhile(socket());
  meanwhile.send("OPEN System\n");
  EXPECT_EQ(meanwhile.answer(), "REFUSED busy");

  EXPECT_EQ(hung.answer(5000), "ERROR idle");
  EXPECT_TRUE(hung.ended_by_server(5000));
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 1);
  EXPECT_EQ(item_texts(*window(1)), std::vector<std::string>{"kept"});
  EXPECT_EQ(window(1)->windowTitle(), "(1) VURNA 1.0");
  EXPECT_EQ(silent.answer(5000), "ERROR idle");

  RawClient next(socket());
  next.send("OPEN System\nEXEC PRINT(next)\nCLOSE\n");
  EXPECT_EQ(next.answer(), "OK");
  EXPECT_EQ(next.answer(), "OK 1");
  ASSERT_TRUE(idle());
  EXPECT_EQ(windows().window_count(), 2);
}
