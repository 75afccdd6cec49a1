#include "tools/send_conversation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tools/send_status.h"
#include "tools/server_start.h"
#include "wire/wire_format.h"

namespace vurna::send {

namespace {

using Clock = std::chrono::steady_clock;

// How long --start waits for a started vurna to answer, and for another
// server to answer after the one it started ended (two clients started
// vurna at once and the other one serves).
constexpr auto kStartPatience = std::chrono::seconds(30);
constexpr auto kEndedPatience = std::chrono::seconds(2);
constexpr auto kStartPoll = std::chrono::milliseconds(50);

int library_failure(vurna_client* c, vurna_status status) {
  return fail(exit_status(status), vurna_error(c));
}

// Connects to the VURNA that --start has started; kNoServer when it did
// not answer in time.
int connect_started(vurna_client* c, pid_t pid) {
  const auto deadline = Clock::now() + kStartPatience;
  auto ended_deadline = Clock::time_point::max();
  std::string how;
  for (;;) {
    const vurna_status s = vurna_connect(c, nullptr);
    if (s != VURNA_NO_SERVER) return s == VURNA_OK ? kOk : library_failure(c, s);
    const auto now = Clock::now();
    if (ended_deadline == Clock::time_point::max() && has_ended(pid, how))
      ended_deadline = now + kEndedPatience;
    if (now > ended_deadline) {
      const std::string said = last_said();
      return fail(kNoServer, ("vurna " + how + " before its service answered" +
                              (said.empty() ? "" : ": " + said)).c_str());
    }
    if (now > deadline)
      return fail(kNoServer, "vurna was started but its service did not answer within 30 s");
    std::this_thread::sleep_for(kStartPoll);
  }
}

int start_and_connect(vurna_client* c) {
  if (!display_available())
    return fail(kNoServer,
                "no VURNA server is running, and there is no display to start one on "
                "(neither DISPLAY nor WAYLAND_DISPLAY is set)");
  std::string why;
  const pid_t pid = start_vurna(why);
  if (pid < 0) return fail(kNoServer, ("no VURNA server is running, and " + why).c_str());
  return connect_started(c, pid);
}

int connect(vurna_client* c, bool start) {
  const vurna_status s = vurna_connect(c, nullptr);
  if (s == VURNA_OK) return kOk;
  if (s == VURNA_NO_SERVER && start) return start_and_connect(c);
  if (s == VURNA_NO_SERVER)
    return fail(kNoServer, (std::string(vurna_error(c)) + "; start vurna, or use --start").c_str());
  return library_failure(c, s);
}

}  // namespace

int exit_status(vurna_status status) {
  switch (status) {
    case VURNA_OK: return kOk;
    case VURNA_NO_SERVER: return kNoServer;
    case VURNA_UNSAFE: return kUnsafe;
    case VURNA_BUSY:
    case VURNA_REFUSED: return kRefused;
    case VURNA_LOST: return kLost;
    case VURNA_BAD_ANSWER: return kMismatch;
    case VURNA_TOO_LONG: return kDataErr;
    case VURNA_SYSTEM: return kOsErr;
    case VURNA_TIMEOUT: return kTimeout;
    case VURNA_MISUSE: break;
  }
  return kInternal;
}

int open_conversation(vurna_client* c, const SendOptions& opt) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(opt.wait_seconds);
  auto pause = std::chrono::milliseconds(20);
  bool start = opt.start;
  for (;;) {
    if (const int r = connect(c, start); r != kOk) return r;
    start = false;  // VURNA answered once; later refusals only mean busy
    const vurna_status s = vurna_open(c, nullptr);
    if (s != VURNA_BUSY) return s == VURNA_OK ? kOk : library_failure(c, s);
    if (Clock::now() + pause > deadline)
      return fail(kRefused, "VURNA refused: another conversation is open (see --wait)");
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(250));
  }
}

// Each source's folder goes with its commands. A folder that cannot go on
// the wire (a line end in its name) leaves its relative picture names to
// VURNA's own folder, which is said at the first such name.
int send_and_close(vurna_client* c, const CommandList& commands, bool print_window) {
  vurna_status s = VURNA_OK;
  auto run = commands.folders().begin();
  size_t n = 0;
  std::string unsent;  // why the folder in force could not be sent
  commands.for_each([&](std::string_view command) {
    for (; run != commands.folders().end() && run->first == n; ++run) {
      unsent.clear();
      if (vurna_set_picture_folder(c, run->folder.c_str()) == VURNA_OK) continue;
      unsent = vurna_error(c);
      vurna_set_picture_folder(c, "");
    }
    ++n;
    if (!unsent.empty() && vurna::wire::needs_folder(command)) {
      std::fprintf(stderr,
                   "vurna-send: warning: command %zu names a picture by a relative name, but its "
                   "folder cannot be sent (%s); VURNA looks for it in its own working folder\n",
                   n, unsent.c_str());
      unsent.clear();
    }
    s = vurna_exec_n(c, command.data(), command.size());
    return s == VURNA_OK;
  });
  int window = -1;
  if (s == VURNA_OK) s = print_window ? vurna_close_numbered(c, nullptr, &window) : vurna_close(c, nullptr);
  if (s != VURNA_OK) return library_failure(c, s);
  if (print_window && (std::printf("%d\n", window) < 0 || std::fflush(stdout) != 0))
    return fail(kOsErr, "cannot write the window's number on standard output");
  return kOk;
}

}  // namespace vurna::send
