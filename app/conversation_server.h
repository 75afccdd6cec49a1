// The conversation service VURNA: a local socket in the user's runtime
// folder through which client programs deliver reports. See wire_format.h
// for what travels on it and service_socket.h for who may reach it.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <chrono>
#include <string>

#include "app/service_socket.h"

namespace vurna {

class ConversationHandler;

inline constexpr std::chrono::milliseconds kDefaultIdleLimit = std::chrono::minutes(15);

class ConversationServer : public QObject {
  Q_OBJECT
 public:
  explicit ConversationServer(ConversationHandler& handler, QObject* parent = nullptr);
  ~ConversationServer() override;

  enum class Start { Serving, AlreadyServed, Failed };
  // Claims the service in folder and starts serving it; message() tells
  // why it did not.
  Start start(const std::string& folder);
  // Stops taking connections and removes the socket; a conversation that
  // is open runs to its end.
  void stop();

  bool serving() const { return server_.isListening(); }
  const std::string& message() const { return message_; }
  const std::string& socket_path() const { return claim_.path(); }

  // A connection that sends nothing for this long is closed as at CLOSE,
  // with ERROR idle.
  void set_idle_limit(std::chrono::milliseconds limit) { idle_limit_ = limit; }

 private:
  void accept_pending();

  ConversationHandler& handler_;
  QLocalServer server_;
  service::Claim claim_;
  std::string message_;
  std::chrono::milliseconds idle_limit_ = kDefaultIdleLimit;
};

}  // namespace vurna
