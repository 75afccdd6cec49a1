// One client connection of the conversation service: reads its lines with
// a bound of its own, answers on the wire and passes the conversation's
// notifications to the handler.
//
// What one connection may cost is bounded (LinkLimits): its lines, the
// bytes of its conversation, the time between two complete messages. Past
// a bound the client hears ERROR <reason> and the conversation closes as
// at CLOSE, keeping what arrived. Memory that runs out while a message is
// taken ends that conversation the same way ("ERROR out of memory"), never
// the program.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "wire/wire_format.h"

class QLocalSocket;

namespace vurna {

class ConversationHandler;

// The budget of one connection.
struct LinkLimits {
  // Longest time between two complete messages of an open conversation.
  std::chrono::milliseconds idle = std::chrono::minutes(15);
  // The same, shorter, while the client has not opened a conversation yet
  // or has sent part of a line: bytes that never make a message hold the
  // service no longer than this (and never longer than idle).
  std::chrono::milliseconds unfinished = std::chrono::minutes(2);
  // Bytes one conversation may send, each EXEC counted 16 bytes more for
  // the item it makes: see conversation_budget().
  size_t budget = 0;  // 0: conversation_budget() when the link is made
};

// A quarter of the machine's memory, or half of what is free, whichever is
// less; never under 16 MiB.
size_t conversation_budget();

class ConversationLink : public QObject {
  Q_OBJECT
 public:
  // Takes the socket over; the link deletes itself when it is done.
  ConversationLink(QLocalSocket* socket, ConversationHandler& handler, const LinkLimits& limits,
                   QObject* parent = nullptr);
  ~ConversationLink() override;

  // True until the client has sent its first message.
  bool awaiting_open() const { return state_ == State::AwaitOpen; }
  // When the client last completed a message (or connected).
  std::chrono::steady_clock::time_point silent_since() const { return last_heard_; }
  // Answers a connection that has not opened a conversation and closes it
  // at once, freeing its descriptor.
  void turn_away(const std::string& answer);

 signals:
  // The client asked (SHOW) for the main window to come up.
  void show_asked();

 private:
  enum class State { AwaitOpen, Open, Done };

  void read_available();
  void read_lines();
  bool take_line(std::string_view line);
  bool within_budget(std::string_view line);
  void arm_idle_timer();
  bool take_open(std::string_view topic);
  bool take_folder(std::string_view folder);
  void fail(std::string_view reason);
  void hang_up(const std::string& answer);
  void finish();
  void client_gone();
  void idle();

  QPointer<QLocalSocket> socket_;
  ConversationHandler& handler_;
  wire::LineSplitter lines_;
  QTimer idle_timer_;
  LinkLimits limits_;
  size_t spent_ = 0;  // of limits_.budget
  State state_ = State::AwaitOpen;
  bool conversation_ = false;  // the handler accepted an open
  int64_t executes_ = 0;
  bool finishing_ = false;
  bool reading_ = false;
  std::chrono::steady_clock::time_point last_heard_ = std::chrono::steady_clock::now();
};

}  // namespace vurna
