// The C interface of the client library over the wire format:
//   OPEN <topic>  -> OK | REFUSED <reason>
//   FOLDER <folder>  (no answer; before the first command that needs it)
//   EXEC <command>   (no answer)
//   CLOSE         -> OK <n> | ERROR <reason>
//   CLOSE WINDOW  -> OK <n> <window> | ERROR <reason>
#include "vurna-client.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <climits>
#include <new>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "wire/wire_format.h"
#include "client/service_reach.h"

// The C header's bound must equal the wire's at compile time, so a C caller measuring against
// VURNA_MAX_COMMAND_BYTES agrees with exec()'s check.
static_assert(VURNA_MAX_COMMAND_BYTES == vurna::wire::kMaxCommandBytes,
              "the C header's command bound is the wire's");

namespace {

namespace wire = vurna::wire;
using wire::AnswerKind;

// Commands wait in the buffer until it holds this much.
constexpr size_t kFlushBytes = 64 * 1024;
// Longest answer line read; VURNA's are a few bytes.
constexpr size_t kMaxAnswerBytes = 4096;

AnswerKind kind_of(std::string_view answer) { return wire::parse_answer(answer).kind; }

// A CR or LF would split the text into two wire lines, so texts holding one are refused before
// anything is buffered.
bool holds_line_end(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// State follows the conversation: Idle with no socket, Connected after the folder and peer checks,
// and Open after VURNA answered OK to OPEN. end_connection() is the only way back to Idle, and it
// also drops whatever is still buffered.
struct vurna_client {
  enum class State { Idle, Connected, Open };
  enum class Read { Line, Ended, TimedOut };

  State state = State::Idle;
  int fd = -1;
  int timeout_ms = 0;  // 0: every wait is without limit
  // Outgoing lines (OPEN, FOLDER, EXEC, CLOSE) are appended here and leave only through flush(),
  // so VURNA reads them in call order.
  std::string out;
  // Counted when a command is buffered, not when it leaves; close() compares it with VURNA's
  // confirmed count. Only connect() resets it.
  long long sent = 0;
  std::string error;
  std::string answer;
  // The folder for relative PICTURE names: the working folder when none
  // was set, none at all ("" set): VURNA's own rule.
  enum class FolderRule { Working, Given, None };
  FolderRule folder_rule = FolderRule::Working;
  std::string folder;
  std::string folder_sent;  // in this conversation; "" when none was sent

  // Failures store their message here, and succeed() clears it, so vurna_error() reflects the last
  // call that went through them.
  vurna_status fail(vurna_status s, std::string message) {
    error = std::move(message);
    return s;
  }
  vurna_status succeed() {
    error.clear();
    return VURNA_OK;
  }
  void end_connection() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    state = State::Idle;
    out.clear();
  }
  // Sends the buffered bytes; false with errno set when the socket fails
  // (EAGAIN: the server took nothing for the time-out, which the socket
  // holds since its connect).
  bool flush() {
    // send may take only part of the buffer, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an EPIPE error rather than a SIGPIPE that would end the caller's process. A return of 0
    // counts as failure so the loop cannot spin.
    size_t off = 0;
    while (off < out.size()) {
      const ssize_t n = ::send(fd, out.data() + off, out.size() - off, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      off += static_cast<size_t>(n);
    }
    // out is cleared only once everything has left; after a failure the bytes stay until
    // end_connection() drops them.
    out.clear();
    return true;
  }
  // Reads one answer line into answer, the whole line within the time-out.
  Read read_answer() {
    using Clock = std::chrono::steady_clock;
    // With timeout_ms at 0 the deadline goes unused and read blocks without limit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    answer.clear();
    char ch = 0;
    // Reading one byte at a time never takes bytes past the line end off the socket. A line that
    // reaches kMaxAnswerBytes without LF is treated as ended.
    while (answer.size() < kMaxAnswerBytes) {
      if (timeout_ms > 0) {
        // Rounding up keeps a remainder under a millisecond from becoming a zero poll, which would
        // time out early. Once nothing is left, poll is skipped and the read counts as timed out.
        // EINTR retries against the same deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return Read::TimedOut;
      }
      const ssize_t n = ::read(fd, &ch, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Read::Ended;
      if (ch == '\n') {
        // Both CR LF and a bare LF end the line.
        if (!answer.empty() && answer.back() == '\r') answer.pop_back();
        return Read::Line;
      }
      answer += ch;
    }
    return Read::Ended;
  }
  // Sends what is buffered and reads the answer; any other status than
  // VURNA_OK has ended the connection.
  vurna_status exchange(const char* during) {
    // errno is cleared so that lost() can tell when no system error lies behind a failure, such as
    // send returning 0 or the peer closing, and then leaves the reason out of its message.
    errno = 0;
    if (!flush()) return errno == EAGAIN ? timed_out(during) : lost(during);
    const Read r = read_answer();
    if (r == Read::TimedOut) return timed_out(during);
    if (r == Read::Ended) return lost(during);
    return VURNA_OK;
  }
  vurna_status timed_out(const char* during) {
    end_connection();
    return fail(VURNA_TIMEOUT, std::string("VURNA did not answer ") + during + " within " +
                                   vurna::client::timeout_text(timeout_ms));
  }
  // The connection broke: an ERROR or a refusal that VURNA sent before it
  // ended says why.
  vurna_status lost(const char* during) {
    // errno is saved before the last read_answer can overwrite it. That read picks up a REFUSED or
    // ERROR line VURNA wrote before closing. So a busy refusal met while OPEN is being flushed
    // still reports VURNA_BUSY rather than VURNA_LOST.
    const int e = errno;
    const bool said = read_answer() == Read::Line;
    end_connection();
    const AnswerKind kind = said ? kind_of(answer) : AnswerKind::Unknown;
    if (kind == AnswerKind::Refused) return refused(wire::parse_answer(answer));
    if (kind == AnswerKind::Error) return fail(VURNA_BAD_ANSWER, "the server answered: " + answer);
    return fail(VURNA_LOST, std::string("the connection to VURNA was lost ") + during +
                                (e != 0 ? std::string(" (") + std::strerror(e) + ")" : ""));
  }
  vurna_status misuse(const char* what) { return fail(VURNA_MISUSE, what); }
  // Only the busy reason maps to VURNA_BUSY; any other reason puts the whole answer line into the
  // message.
  vurna_status refused(const wire::Answer& a) {
    if (a.reason == wire::kRefusedBusy)
      return fail(VURNA_BUSY, "VURNA refused the conversation: another conversation is open");
    return fail(VURNA_REFUSED, "VURNA refused the conversation: " + answer);
  }

  vurna_status connect(const char* folder_or_null) {
    if (state != State::Idle) return misuse("already connected: close the conversation first");
    // An empty folder counts as none and goes to choose_runtime_folder(). When that chooser passed
    // a folder over, a failure message names it along with the folder used instead.
    const bool given = folder_or_null != nullptr && *folder_or_null != '\0';
    const vurna::service::FolderChoice choice =
        given ? vurna::service::FolderChoice{folder_or_null, ""} : vurna::service::choose_runtime_folder();
    vurna::client::Reach r = vurna::client::reach_service(choice.folder, timeout_ms);
    // answer and sent are reset even when reaching the service fails, so after any connect attempt
    // vurna_answer() and vurna_sent() no longer show the previous conversation.
    answer.clear();
    sent = 0;
    if (r.status != VURNA_OK && !choice.passed_over.empty())
      r.message += "; " + choice.passed_over + ", so VURNA serves in " + choice.folder + " instead";
    if (r.status != VURNA_OK) return fail(r.status, r.message);
    fd = r.fd;
    state = State::Connected;
    return succeed();
  }

  vurna_status open(const char* topic_or_null) {
    if (state != State::Connected)
      return misuse(state == State::Idle ? "not connected: connect first"
                                         : "a conversation is already open");
    // A NULL topic takes the wire's kTopic; an empty string is sent as it is.
    const std::string_view topic =
        topic_or_null != nullptr ? std::string_view(topic_or_null) : wire::kTopic;
    if (holds_line_end(topic)) return misuse("a topic cannot hold a line end");
    wire::append_open(out, topic);
    if (const vurna_status s = exchange("at OPEN"); s != VURNA_OK) return s;
    const wire::Answer a = wire::parse_answer(answer);
    if (a.kind == AnswerKind::Ok) {
      state = State::Open;
      // Each conversation starts with no folder sent, so its first command that needs a folder
      // buffers one again.
      folder_sent.clear();
      return succeed();
    }
    // Any answer but OK ends the connection, so the handle is Idle again and may connect anew.
    end_connection();
    if (a.kind == AnswerKind::Refused) return refused(a);
    if (a.kind == AnswerKind::Error) return fail(VURNA_BAD_ANSWER, "the server answered: " + answer);
    return fail(VURNA_BAD_ANSWER, "unexpected answer to OPEN: " + answer);
  }

  vurna_status exec(std::string_view command) {
    if (state != State::Open) return misuse("no conversation is open");
    if (holds_line_end(command)) return misuse("a command cannot hold a line end (CR or LF)");
    // The bound already leaves room for "EXEC ", so the command's own length is compared. A
    // rejected command leaves the conversation open and sent unchanged.
    if (command.size() > wire::kMaxCommandBytes)
      return fail(VURNA_TOO_LONG, "a command of " + std::to_string(command.size()) +
                                      " bytes is longer than the " +
                                      std::to_string(wire::kMaxCommandBytes) +
                                      " bytes that fit in one line; it was not sent");
    // The FOLDER line goes into the buffer before the EXEC that needs it, so VURNA reads it first.
    if (wire::needs_folder(command)) send_folder();
    wire::append_exec(out, command);
    ++sent;
    errno = 0;
    // Nothing is sent until 64 KiB have gathered; smaller batches wait for a later exec or for
    // CLOSE. A failed flush here ends the connection through timed_out() or lost().
    if (out.size() >= kFlushBytes && !flush())
      return errno == EAGAIN ? timed_out("while sending") : lost("while sending");
    return succeed();
  }

  // Before a command that names a picture by a relative name: the folder
  // in force, when VURNA has not had it yet ("" takes back one sent
  // before). No working folder (it was removed) is none.
  void send_folder() {
    // getcwd writes into a 4096-byte buffer, and a longer or removed working folder yields "". A
    // folder the wire would reject is also turned into "". Nothing is buffered when the result
    // equals what this conversation already sent, and with folder_sent starting empty, "" sends
    // nothing at first.
    std::string now = folder;
    if (folder_rule == FolderRule::Working) {
      char buf[4096];
      now = ::getcwd(buf, sizeof buf) != nullptr ? buf : "";
    }
    if (!wire::folder_problem(now).empty()) now.clear();
    if (now == folder_sent) return;
    wire::append_folder(out, now);
    folder_sent = std::move(now);
  }

  vurna_status set_folder(const char* given) {
    if (given == nullptr || *given == '\0') {
      // NULL goes back to the working folder and "" to no folder at all; both forget any folder
      // given before.
      folder_rule = given == nullptr ? FolderRule::Working : FolderRule::None;
      folder.clear();
      return succeed();
    }
    const std::string problem = wire::folder_problem(given);
    // Too long is told apart by length alone, so a folder that is both too long and otherwise
    // rejected reports VURNA_TOO_LONG with the wire's own message.
    if (!problem.empty())
      return fail(std::strlen(given) > wire::kMaxFolderBytes ? VURNA_TOO_LONG : VURNA_MISUSE,
                  problem);
    folder_rule = FolderRule::Given;
    folder = given;
    return succeed();
  }

  vurna_status close(long long* confirmed, int* window) {
    // Both outputs are set to -1 before any check, so a caller reads -1 after every failure of
    // close(), misuse included.
    if (confirmed != nullptr) *confirmed = -1;
    if (window != nullptr) *window = -1;
    if (state != State::Open) return misuse("no conversation is open");
    // CLOSE WINDOW is asked only when a window pointer is given.
    wire::append_close(out, window != nullptr);
    if (const vurna_status s = exchange("at CLOSE"); s != VURNA_OK) return s;
    // After a full exchange the connection ends whatever VURNA answered.
    end_connection();
    const wire::Answer a = wire::parse_answer(answer);
    const long long n = a.kind == AnswerKind::OkCount ? a.count : -1;
    if (confirmed != nullptr) *confirmed = n;
    // A window number counts only from 0 to INT_MAX; anything else leaves *window at -1.
    const bool numbered = a.window >= 0 && a.window <= INT_MAX;
    if (window != nullptr && numbered) *window = static_cast<int>(a.window);
    // Success needs the confirmed count to equal the commands buffered, and a window number
    // exactly when one was asked for. With 3 sent, "OK 3" to CLOSE succeeds and "OK 2" gives
    // VURNA_BAD_ANSWER naming both counts. "OK 3 2" to a plain CLOSE falls through to an
    // unexpected answer.
    if (n == sent && numbered == (window != nullptr)) return succeed();
    if (n >= 0 && n != sent)
      return fail(VURNA_BAD_ANSWER, "sent " + std::to_string(sent) +
                                        " commands, the server answered: " + answer);
    // Only an older VURNA answers CLOSE WINDOW with ERROR unknown message;
    // any other ERROR says itself why.
    const bool older = window != nullptr && a.reason == wire::kErrorUnknown;
    if (a.kind == AnswerKind::Error)
      return fail(VURNA_BAD_ANSWER, "the server answered: " + answer +
                                        (older ? " (a VURNA that gives no window numbers)" : ""));
    return fail(VURNA_BAD_ANSWER, "unexpected answer to CLOSE: " + answer);
  }
};

namespace {

// Runs a call with C's rules: nothing thrown crosses the interface.
template <typename F>
vurna_status guarded(vurna_client* c, F&& call) {
  // A null handle gets VURNA_MISUSE with no message, as there is nowhere to store one. Of all
  // exceptions, only std::bad_alloc is caught; it ends the connection and reports VURNA_SYSTEM.
  if (c == nullptr) return VURNA_MISUSE;
  try {
    return call();
  } catch (const std::bad_alloc&) {
    c->end_connection();
    c->error = "out of memory";
    return VURNA_SYSTEM;
  }
}

}  // namespace

extern "C" {

vurna_client* vurna_client_new(void) { return new (std::nothrow) vurna_client; }

void vurna_client_free(vurna_client* c) {
  if (c == nullptr) return;
  c->end_connection();
  delete c;
}

vurna_status vurna_connect(vurna_client* c, const char* folder) {
  return guarded(c, [&] { return c->connect(folder); });
}

vurna_status vurna_open(vurna_client* c, const char* topic) {
  return guarded(c, [&] { return c->open(topic); });
}

vurna_status vurna_exec(vurna_client* c, const char* command) {
  // A NULL command goes on with length 1, so that exec_n's null check reports it as misuse with a
  // message.
  if (command == nullptr) return vurna_exec_n(c, nullptr, 1);
  return vurna_exec_n(c, command, std::strlen(command));
}

vurna_status vurna_exec_n(vurna_client* c, const char* command, size_t length) {
  return guarded(c, [&] {
    if (command == nullptr && length > 0) return c->misuse("no command given");
    return c->exec(std::string_view(command == nullptr ? "" : command, length));
  });
}

vurna_status vurna_set_timeout(vurna_client* c, double seconds) {
  if (c == nullptr) return VURNA_MISUSE;
  // The negated comparison is true for NaN as well as negatives. The upper bound keeps seconds *
  // 1000 within an int: 2e6 s is 2e9 ms.
  if (!(seconds >= 0) || seconds > 2e6)  // NaN too
    return c->misuse("a time-out is a number of seconds from 0 (no limit) to 2000000");
  // Any positive value rounds to at least 1 ms so it cannot become 0, which means no limit: 0.0001
  // s gives 1 ms and 0.25 s gives 250.
  c->timeout_ms = seconds > 0 ? std::max(1, static_cast<int>(std::lround(seconds * 1000))) : 0;
  // A socket that is already connected gets the new send time-out now. Answer waits read
  // timeout_ms afresh on each read_answer.
  if (c->fd >= 0) {
    const timeval tv{c->timeout_ms / 1000, (c->timeout_ms % 1000) * 1000};
    ::setsockopt(c->fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }
  return c->succeed();
}

vurna_status vurna_set_picture_folder(vurna_client* c, const char* folder) {
  return guarded(c, [&] { return c->set_folder(folder); });
}

vurna_status vurna_close(vurna_client* c, long long* confirmed) {
  return guarded(c, [&] { return c->close(confirmed, nullptr); });
}

vurna_status vurna_close_numbered(vurna_client* c, long long* confirmed, int* window) {
  // With a NULL window pointer a local int takes its place, so CLOSE WINDOW is still asked and its
  // answer checked.
  int ignored = -1;
  return guarded(c, [&] { return c->close(confirmed, window != nullptr ? window : &ignored); });
}

// The string belongs to the handle and stays valid until a later call changes error.
const char* vurna_error(const vurna_client* c) { return c != nullptr ? c->error.c_str() : "no client handle"; }

const char* vurna_answer(const vurna_client* c) { return c != nullptr ? c->answer.c_str() : ""; }

long long vurna_sent(const vurna_client* c) { return c != nullptr ? c->sent : 0; }

const char* vurna_status_name(vurna_status status) {
  switch (status) {
    case VURNA_OK: return "ok";
    case VURNA_NO_SERVER: return "no_server";
    case VURNA_UNSAFE: return "unsafe";
    case VURNA_BUSY: return "busy";
    case VURNA_REFUSED: return "refused";
    case VURNA_LOST: return "lost";
    case VURNA_BAD_ANSWER: return "bad_answer";
    case VURNA_TOO_LONG: return "too_long";
    case VURNA_MISUSE: return "misuse";
    case VURNA_SYSTEM: return "system";
    case VURNA_TIMEOUT: return "timeout";
  }
  // C callers can pass values outside the enum; these fall through the switch to "unknown".
  return "unknown";
}

}  // extern "C"
