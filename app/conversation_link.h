// One client connection of the conversation service: reads its lines with
// a bound of its own, answers on the wire and passes the conversation's
// notifications to the handler.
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

class ConversationLink : public QObject {
  Q_OBJECT
 public:
  // Takes the socket over; the link deletes itself when it is done.
  ConversationLink(QLocalSocket* socket, ConversationHandler& handler,
                   std::chrono::milliseconds idle_limit, QObject* parent = nullptr);
  ~ConversationLink() override;

  // True until the client has sent its first message.
  bool awaiting_open() const { return state_ == State::AwaitOpen; }
  // When the client last sent anything (or connected).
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
  bool take_line(std::string_view line);
  bool take_open(std::string_view topic);
  void fail(std::string_view reason);
  void hang_up(const std::string& answer);
  void finish();
  void client_gone();
  void idle();

  QPointer<QLocalSocket> socket_;
  ConversationHandler& handler_;
  wire::LineSplitter lines_;
  QTimer idle_timer_;
  State state_ = State::AwaitOpen;
  bool conversation_ = false;  // the handler accepted an open
  int64_t executes_ = 0;
  bool finishing_ = false;
  bool reading_ = false;
  std::chrono::steady_clock::time_point last_heard_ = std::chrono::steady_clock::now();
};

}  // namespace vurna
