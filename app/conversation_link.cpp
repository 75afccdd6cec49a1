#include "app/conversation_link.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalSocket>
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <new>

#include "app/conversation_handler.h"
#include "report/encoding.h"
#include "report/memory_budget.h"

namespace vurna {

ConversationLink::ConversationLink(QLocalSocket* socket, ConversationHandler& handler,
                                   const LinkLimits& limits, QObject* parent)
    : QObject(parent), socket_(socket), handler_(handler), limits_(limits) {
  idle_timer_.setSingleShot(true);
  connect(&idle_timer_, &QTimer::timeout, this, &ConversationLink::idle);
  connect(socket, &QLocalSocket::readyRead, this, &ConversationLink::read_available);
  // Queued: a write that finds the client gone must not end the
  // conversation in the middle of reading a line.
  connect(socket, &QLocalSocket::disconnected, this, &ConversationLink::client_gone,
          Qt::QueuedConnection);
  arm_idle_timer();
  if (socket->bytesAvailable() > 0)
    QMetaObject::invokeMethod(this, &ConversationLink::read_available, Qt::QueuedConnection);
  socket->setParent(this);  // last: until here the socket is still the caller's
}

ConversationLink::~ConversationLink() = default;

void ConversationLink::read_available() {
  // The loop below takes whatever arrives while a command runs.
  if (reading_ || state_ == State::Done || !socket_) return;
  reading_ = true;
  try {
    read_lines();
  } catch (const std::bad_alloc&) {
    memory_ran_short();
  }
  reading_ = false;
  if (state_ == State::Done) finish();
  else arm_idle_timer();
}

void ConversationLink::read_lines() {
  std::array<char, 1 << 16> buf;  // read() fills what is used: no clearing
  while (state_ != State::Done && socket_ && socket_->bytesAvailable() > 0) {
    const qint64 n = socket_->read(buf.data(), static_cast<qint64>(buf.size()));
    if (n <= 0) break;
    lines_.feed(std::string_view(buf.data(), static_cast<size_t>(n)),
                [this](std::string_view line) { return take_line(line); },
                [this] { fail(wire::kErrorTooLong); });
  }
}

// Only a complete message restarts the clock; a connection that has not
// opened or holds part of a line gets the shorter limit.
void ConversationLink::arm_idle_timer() {
  using namespace std::chrono;
  const bool unfinished = state_ == State::AwaitOpen || lines_.pending() > 0;
  const milliseconds limit = unfinished ? std::min(limits_.unfinished, limits_.idle) : limits_.idle;
  const auto left = duration_cast<milliseconds>(last_heard_ + limit - steady_clock::now());
  idle_timer_.start(std::max(left, milliseconds(0)));
}

bool ConversationLink::within_budget(std::string_view line) {
  constexpr size_t kItemBytes = 16;
  spent_ += line.size() + 1 + kItemBytes;
  // Before OPEN the budget may not be granted yet; the OPEN line counts.
  if (spent_ <= limits_.budget || (limits_.budget == 0 && state_ == State::AwaitOpen)) return true;
  std::fprintf(stderr, "vurna: a conversation went past its budget of %s; it was closed with what arrived\n",
               size_in_words(limits_.budget).c_str());
  fail(wire::kErrorTooMuch);
  return false;
}

bool ConversationLink::take_line(std::string_view line) {
  if (state_ == State::Done) return false;
  const wire::Message m = wire::parse_message(line);
  if (m.kind == wire::MessageKind::Blank) return true;
  last_heard_ = std::chrono::steady_clock::now();
  if (!within_budget(line)) return false;
  if (state_ == State::AwaitOpen) {
    if (m.kind == wire::MessageKind::Open) return take_open(m.text);
    if (m.kind == wire::MessageKind::Show) {
      hang_up(wire::answer_ok());
      emit show_asked();
      return false;
    }
    fail(m.kind == wire::MessageKind::Unknown ? wire::kErrorUnknown : wire::kErrorNotOpen);
    return false;
  }
  switch (m.kind) {
    case wire::MessageKind::Exec:
      ++executes_;
      // Decoded as a report file's line is, so that what the client sent
      // survives a saved report file.
      if (line_is_plain_utf8(m.text))
        handler_.execute(m.text);
      else
        handler_.execute(wire::command_text(m.text));
      return true;
    case wire::MessageKind::Folder:
      return take_folder(m.text);
    case wire::MessageKind::Close:
      // The number the window gets at this close (its place in the list
      // now), for a client that asked.
      hang_up(m.text.empty() ? wire::answer_ok_count(executes_)
                             : wire::answer_ok_count_window(executes_, handler_.window_number()));
      return false;
    case wire::MessageKind::Open:
      fail(wire::kErrorAlreadyOpen);
      return false;
    case wire::MessageKind::Show:
    case wire::MessageKind::Blank:
    case wire::MessageKind::Unknown:
      break;
  }
  fail(wire::kErrorUnknown);
  return false;
}

bool ConversationLink::take_open(std::string_view topic) {
  if (!wire::topic_served(topic)) {
    hang_up(wire::answer_refused(wire::kRefusedTopic));
    return false;
  }
  bool accepted = handler_.open();
  if (!accepted && handler_.refusal() == wire::kRefusedBusy) {
    emit waiting();
    accepted = handler_.open();
  }
  if (!accepted) {
    hang_up(wire::answer_refused(handler_.refusal()));
    return false;
  }
  conversation_ = true;
  state_ = State::Open;
  opened_at_ = std::chrono::steady_clock::now();
  if (limits_.budget == 0) limits_.budget = handler_.memory_grant();
  socket_->write(wire::answer_ok().c_str());
  socket_->flush();
  return true;
}

// A folder that is no absolute path ends the conversation as any message
// that breaks the rules does: what arrived before stays. An empty one
// takes back the folder sent before.
bool ConversationLink::take_folder(std::string_view folder) {
  const std::string problem = wire::folder_problem(folder);
  if (!problem.empty()) {
    fail(std::string(wire::kErrorBadFolder) + ": " + problem);
    return false;
  }
  handler_.set_folder(folder);
  return true;
}

void ConversationLink::turn_away(const std::string& answer) {
  if (state_ != State::AwaitOpen) return;
  hang_up(answer);
  if (socket_) socket_->abort();
  finish();
}

// What arrived stays; this conversation ends, the program goes on. Qt's
// buffers may be what ran short, so the answer goes straight to the
// descriptor and the socket closes now: left open with bytes waiting, its
// notifier would fire again at once.
void ConversationLink::memory_ran_short() {
  if (!said_short_) {
    said_short_ = true;
    std::fprintf(stderr, "vurna: a conversation ran out of memory; it was closed with what arrived\n");
  }
  end_at_once(wire::kErrorNoMemory);
}

void ConversationLink::end_at_once(std::string_view reason) {
  const bool answered = state_ == State::Done;
  state_ = State::Done;
  idle_timer_.stop();
  if (socket_) {
    disconnect(socket_, nullptr, this, nullptr);
    const auto fd = static_cast<int>(socket_->socketDescriptor());
    if (fd >= 0 && !answered) {
      const std::string answer = wire::answer_error(reason);
      (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    socket_->abort();
  }
  if (!reading_) finish();
}

void ConversationLink::fail(std::string_view reason) { hang_up(wire::answer_error(reason)); }

// Sends the last answer and ends the connection; the close steps follow in
// finish(), after the client has its answer.
void ConversationLink::hang_up(const std::string& answer) {
  state_ = State::Done;
  idle_timer_.stop();
  if (!socket_) return;
  disconnect(socket_, nullptr, this, nullptr);
  socket_->write(answer.data(), static_cast<qint64>(answer.size()));
  socket_->flush();
  socket_->disconnectFromServer();
}

// Runs the close steps of an accepted conversation once, then goes.
void ConversationLink::finish() {
  if (finishing_) return;
  finishing_ = true;
  if (conversation_) {
    conversation_ = false;
    handler_.close();
  }
  deleteLater();
}

// A client that goes without CLOSE has closed its conversation; complete
// lines it sent before are taken first.
// One that goes before it sent a command has given up on its conversation
// (a time limit ran out while VURNA did not answer its OPEN): nothing is
// shown for it.
void ConversationLink::client_gone() {
  if (state_ != State::Done) {
    read_available();
    if (state_ != State::Done) {
      state_ = State::Done;
      idle_timer_.stop();
      if (socket_) disconnect(socket_, nullptr, this, nullptr);
      if (conversation_ && executes_ == 0) {
        conversation_ = false;
        handler_.drop();
      }
    }
  }
  finish();
}

std::chrono::steady_clock::duration ConversationLink::held_for() const {
  return state_ == State::Open ? std::chrono::steady_clock::now() - opened_at_
                               : std::chrono::steady_clock::duration::zero();
}

// The waiting client is served at once: the close steps run now, while it
// is still in its OPEN.
void ConversationLink::end_for_waiting() {
  if (state_ != State::Open || reading_) return;
  std::fprintf(stderr, "vurna: a conversation held the service past its bound while another client "
                       "waited; it was closed with what arrived\n");
  fail(wire::kErrorHeld);
  finish();
}

void ConversationLink::idle() {
  if (state_ == State::Done || reading_) return;
  fail(wire::kErrorIdle);
  finish();
}

}  // namespace vurna
