// The C interface of the client library over the wire format:
//   OPEN <topic>  -> OK | REFUSED <reason>
//   EXEC <command>   (no answer)
//   CLOSE         -> OK <n> | ERROR <reason>
#include "vurna-client.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

#include "wire/wire_format.h"
#include "service_reach.h"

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

bool holds_line_end(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

struct vurna_client {
  enum class State { Idle, Connected, Open };

  State state = State::Idle;
  int fd = -1;
  std::string out;
  long long sent = 0;
  std::string error;
  std::string answer;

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
  // Sends the buffered bytes; false with errno set when the socket fails.
  bool flush() {
    size_t off = 0;
    while (off < out.size()) {
      const ssize_t n = ::send(fd, out.data() + off, out.size() - off, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      off += static_cast<size_t>(n);
    }
    out.clear();
    return true;
  }
  // Reads one answer line into answer; false at the end of the connection.
  bool read_answer() {
    answer.clear();
    char ch = 0;
    while (answer.size() < kMaxAnswerBytes) {
      const ssize_t n = ::read(fd, &ch, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      if (ch == '\n') {
        if (!answer.empty() && answer.back() == '\r') answer.pop_back();
        return true;
      }
      answer += ch;
    }
    return false;
  }
  // The connection broke: an ERROR that VURNA sent before it ended says why.
  vurna_status lost(const char* during) {
    const int e = errno;
    const bool said = read_answer() && kind_of(answer) == AnswerKind::Error;
    end_connection();
    if (said) return fail(VURNA_BAD_ANSWER, "the server answered: " + answer);
    return fail(VURNA_LOST, std::string("the connection to VURNA was lost ") + during +
                                (e != 0 ? std::string(" (") + std::strerror(e) + ")" : ""));
  }
  vurna_status misuse(const char* what) { return fail(VURNA_MISUSE, what); }

  vurna_status connect(const char* folder_or_null) {
    if (state != State::Idle) return misuse("already connected: close the conversation first");
    const bool given = folder_or_null != nullptr && *folder_or_null != '\0';
    const vurna::service::FolderChoice choice =
        given ? vurna::service::FolderChoice{folder_or_null, ""} : vurna::service::choose_runtime_folder();
    vurna::client::Reach r = vurna::client::reach_service(choice.folder);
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
    const std::string_view topic =
        topic_or_null != nullptr ? std::string_view(topic_or_null) : wire::kTopic;
    if (holds_line_end(topic)) return misuse("a topic cannot hold a line end");
    wire::append_open(out, topic);
    errno = 0;
    if (!flush() || !read_answer()) return lost("at OPEN");
    const wire::Answer a = wire::parse_answer(answer);
    if (a.kind == AnswerKind::Ok) {
      state = State::Open;
      return succeed();
    }
    end_connection();
    if (a.kind == AnswerKind::Refused && a.reason == wire::kRefusedBusy)
      return fail(VURNA_BUSY, "VURNA refused the conversation: another conversation is open");
    if (a.kind == AnswerKind::Refused)
      return fail(VURNA_REFUSED, "VURNA refused the conversation: " + answer);
    if (a.kind == AnswerKind::Error) return fail(VURNA_BAD_ANSWER, "the server answered: " + answer);
    return fail(VURNA_BAD_ANSWER, "unexpected answer to OPEN: " + answer);
  }

  vurna_status exec(std::string_view command) {
    if (state != State::Open) return misuse("no conversation is open");
    if (holds_line_end(command)) return misuse("a command cannot hold a line end (CR or LF)");
    if (command.size() > wire::kMaxCommandBytes)
      return fail(VURNA_TOO_LONG, "a command of " + std::to_string(command.size()) +
                                      " bytes is longer than " +
                                      std::to_string(wire::kMaxCommandBytes) +
                                      " bytes; it was not sent");
    wire::append_exec(out, command);
    ++sent;
    errno = 0;
    if (out.size() >= kFlushBytes && !flush()) return lost("while sending");
    return succeed();
  }

  vurna_status close(long long* confirmed) {
    if (confirmed != nullptr) *confirmed = -1;
    if (state != State::Open) return misuse("no conversation is open");
    wire::append_close(out);
    errno = 0;
    if (!flush() || !read_answer()) return lost("at CLOSE");
    end_connection();
    const wire::Answer a = wire::parse_answer(answer);
    const long long n = a.kind == AnswerKind::OkCount ? a.count : -1;
    if (confirmed != nullptr) *confirmed = n;
    if (n == sent) return succeed();
    if (n >= 0 || a.kind == AnswerKind::Error)
      return fail(VURNA_BAD_ANSWER, "sent " + std::to_string(sent) +
                                        " commands, the server answered: " + answer);
    return fail(VURNA_BAD_ANSWER, "unexpected answer to CLOSE: " + answer);
  }
};

namespace {

// Runs a call with C's rules: nothing thrown crosses the interface.
template <typename F>
vurna_status guarded(vurna_client* c, F&& call) {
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
  if (command == nullptr) return vurna_exec_n(c, nullptr, 1);
  return vurna_exec_n(c, command, std::strlen(command));
}

vurna_status vurna_exec_n(vurna_client* c, const char* command, size_t length) {
  return guarded(c, [&] {
    if (command == nullptr && length > 0) return c->misuse("no command given");
    return c->exec(std::string_view(command == nullptr ? "" : command, length));
  });
}

vurna_status vurna_close(vurna_client* c, long long* confirmed) {
  return guarded(c, [&] { return c->close(confirmed); });
}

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
  }
  return "unknown";
}

}  // extern "C"
