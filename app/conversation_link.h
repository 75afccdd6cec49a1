// One client connection of the conversation service: reads its lines with
// a bound of its own, answers on the wire and passes the conversation's
// notifications to the handler.
//
// What one connection may cost is bounded (LinkLimits): its lines, the
// bytes of its conversation, the time between two complete messages. Past
// a bound the client hears ERROR <reason> and the conversation closes as
// at CLOSE, keeping what arrived. Memory that runs out while a message is
// taken, or while the socket's bytes are read, ends that conversation the
// same way ("ERROR out of memory", one line on stderr) and its socket is
// read no more; never the program.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/guarded_application.h"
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
  // Longest an open conversation may hold the service while another client
  // waits for it: past this, the next client refused "busy" ends it (ERROR
  // held too long, what arrived kept) and is served in its place. Nobody
  // waiting, a conversation may last as long as it keeps to the other
  // bounds.
  std::chrono::milliseconds hold = std::chrono::minutes(2);
  // Bytes one conversation may send, each EXEC counted 16 bytes more for
  // the item it makes.
  size_t budget = 0;  // 0: what the handler grants at OPEN (memory_grant())
};

class ConversationLink : public QObject, public MemoryShortOwner {
  Q_OBJECT
 public:
  // Takes the socket over; the link deletes itself when it is done.
  ConversationLink(QLocalSocket* socket, ConversationHandler& handler, const LinkLimits& limits,
                   QObject* parent = nullptr);
  ~ConversationLink() override;

  // True until the client has sent its first message.
  bool awaiting_open() const { return state_ == State::AwaitOpen; }
  // True while the client's conversation is open and being filled.
  bool holding() const { return state_ == State::Open; }
  // How long the conversation has been open.
  std::chrono::steady_clock::duration held_for() const;
  // Ends the conversation for a client that waits (ERROR held too long).
  void end_for_waiting();
  // When the client last completed a message (or connected).
  std::chrono::steady_clock::time_point silent_since() const { return last_heard_; }
  // Answers a connection that has not opened a conversation and closes it
  // at once, freeing its descriptor.
  void turn_away(const std::string& answer);
  // Memory ran out while the socket was read: the conversation ends with
  // what arrived, and the socket goes at once.
  void memory_ran_short() override;

 signals:
  // The client asked (SHOW) for the main window to come up.
  void show_asked();
  // This client's OPEN was refused because another conversation is open;
  // the server may end that one (see LinkLimits::hold) before the open is
  // tried once more.
  void waiting();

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
  void end_at_once(std::string_view reason);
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
  bool said_short_ = false;  // the line about memory was written
  std::chrono::steady_clock::time_point last_heard_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point opened_at_{};
};

}  // namespace vurna
