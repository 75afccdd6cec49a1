#include "app/conversation_server.h"

#include <QLocalSocket>
#include <unistd.h>

#include "app/conversation_link.h"

namespace vurna {

ConversationServer::ConversationServer(ConversationHandler& handler, QObject* parent)
    : QObject(parent), handler_(handler) {
  server_.setMaxPendingConnections(64);
  connect(&server_, &QLocalServer::newConnection, this, &ConversationServer::accept_pending);
}

ConversationServer::~ConversationServer() { stop(); }

ConversationServer::Start ConversationServer::start(const std::string& folder) {
  stop();
  switch (claim_.claim(folder)) {
    case service::Claim::Result::AlreadyServed:
      message_ = claim_.message();
      return Start::AlreadyServed;
    case service::Claim::Result::Failed:
      message_ = claim_.message();
      return Start::Failed;
    case service::Claim::Result::Claimed:
      break;
  }
  const int fd = claim_.listen_fd();
  if (!server_.listen(fd)) {
    message_ = "cannot serve " + claim_.path() + ": " + server_.errorString().toStdString();
    claim_.release();
    return Start::Failed;
  }
  claim_.hand_over_socket();
  message_.clear();
  return Start::Serving;
}

void ConversationServer::stop() {
  if (server_.isListening()) server_.close();
  claim_.release();
}

// Every waiting client is taken at once, so that one that is refused hears
// so without waiting in the listen queue.
void ConversationServer::accept_pending() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (!service::peer_is_same_user(static_cast<int>(socket->socketDescriptor()))) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    new ConversationLink(socket, handler_, idle_limit_, this);
  }
}

}  // namespace vurna
