#include "app/conversation_server.h"

#include <QLocalSocket>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/conversation_link.h"
#include "wire/wire_format.h"

namespace vurna {

namespace {
constexpr std::chrono::milliseconds kResumeAfter(100);
constexpr std::chrono::seconds kWatchEvery(2);
}  // namespace

ConversationServer::ConversationServer(ConversationHandler& handler, QObject* parent)
    : QObject(parent), handler_(handler) {
  resume_timer_.setSingleShot(true);
  resume_timer_.setInterval(kResumeAfter);
  connect(&resume_timer_, &QTimer::timeout, this, [this] {
    if (notifier_) notifier_->setEnabled(true);
    accept_pending();
  });
  watch_timer_.setInterval(kWatchEvery);
  connect(&watch_timer_, &QTimer::timeout, this, &ConversationServer::check_socket_file);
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
  rlimit lim{};
  file_limit_ = ::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY
                    ? static_cast<long>(lim.rlim_cur)
                    : 1L << 20;
  listen_on_claim();
  watch_timer_.start();
  message_.clear();
  return Start::Serving;
}

void ConversationServer::listen_on_claim() {
  notifier_ = std::make_unique<QSocketNotifier>(claim_.listen_fd(), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &ConversationServer::accept_pending);
  listening_ = true;
}

void ConversationServer::stop() {
  notifier_.reset();
  resume_timer_.stop();
  watch_timer_.stop();
  listening_ = false;
  ending_.clear();
  claim_.release();
}

void ConversationServer::end_service(const std::string& why) {
  if (!listening_ || !claim_.inherited()) {
    stop();
    return;
  }
  watch_timer_.stop();
  claim_.release_lock();
  ending_ = why.empty() ? std::string(wire::kRefusedEnded) : std::string(wire::kRefusedEnded) + ": " + why;
}

// Waiting clients are taken a few at a time, so that one that is refused
// hears so soon and the connections turned away are gone (their deletion
// waits for the event loop) before more are taken.
void ConversationServer::accept_pending() {
  constexpr int kAcceptsPerTurn = 8;
  for (int taken = 0; listening_ && taken < kAcceptsPerTurn; ++taken) {
    const int fd = ::accept4(claim_.listen_fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      if (!take_connection(fd)) return;
      continue;
    }
    switch (errno) {
      case EAGAIN:
      case ECONNABORTED:
      case EPROTO:
        return;
      case EINTR:
        continue;
      case EMFILE:
      case ENFILE:
      case ENOBUFS:
      case ENOMEM:
        if (turn_away_longest_silent()) continue;
        pause_accepting();
        return;
      default:
        claim_again(std::string("the listener stopped: ") + std::strerror(errno));
        return;
    }
  }
}

// Every connection holds a descriptor; past the bound, room is made.
bool ConversationServer::crowded() const {
  const long room = std::max(1L, (file_limit_ - kSpareDescriptors) / 2);
  return static_cast<long>(links_.size()) >= std::min(static_cast<long>(kMaxConnections), room);
}

// False when memory ran short and accepting pauses.
bool ConversationServer::take_connection(int fd) {
  if (!service::peer_is_same_user(fd)) {
    ::close(fd);
    return true;
  }
  if (!ending_.empty()) {
    const std::string refused = wire::answer_refused(ending_);
    (void)::send(fd, refused.data(), refused.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
    return true;
  }
  links_.erase(std::remove_if(links_.begin(), links_.end(),
                              [](const QPointer<ConversationLink>& l) { return l.isNull(); }),
               links_.end());
  if (crowded() && !turn_away_longest_silent()) {
    const std::string busy = wire::answer_error("busy");
    (void)::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
    return true;
  }
  std::unique_ptr<QLocalSocket> socket;
  try {
    socket = std::make_unique<QLocalSocket>();
    if (!socket->setSocketDescriptor(fd)) {
      ::close(fd);
      return true;
    }
    auto* link = new ConversationLink(socket.get(), handler_, limits_, this);
    connect(link, &ConversationLink::show_asked, this, &ConversationServer::show_asked);
    connect(link, &ConversationLink::waiting, this, &ConversationServer::bound_holder);
    links_.emplace_back(link);
    socket.release();  // the link's now
  } catch (const std::bad_alloc&) {
    turn_away_short_of_memory(socket ? static_cast<int>(socket->socketDescriptor()) : fd, !socket);
    return false;
  }
  return true;
}

// No memory for the connection's socket: the client hears why, and
// accepting waits a while rather than taking the next one at once.
// (close_fd: the descriptor is not yet a socket's, which would close it.)
void ConversationServer::turn_away_short_of_memory(int fd, bool close_fd) {
  const std::string answer = wire::answer_error(wire::kErrorNoMemory);
  if (fd >= 0) (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (fd >= 0 && close_fd) ::close(fd);
  pause_accepting();
}

bool ConversationServer::turn_away_longest_silent() {
  ConversationLink* longest = nullptr;
  for (const auto& l : links_)
    if (l && l->awaiting_open() && (longest == nullptr || l->silent_since() < longest->silent_since()))
      longest = l;
  if (longest == nullptr) return false;
  longest->turn_away(wire::answer_error("busy"));
  return true;
}

// A client waits for the open conversation: past its bound, that one ends.
void ConversationServer::bound_holder() {
  for (const auto& l : links_)
    if (l && l->holding() && l->held_for() >= limits_.hold) l->end_for_waiting();
}

// Out of descriptors with nobody to turn away: a while later, again.
void ConversationServer::pause_accepting() {
  if (notifier_) notifier_->setEnabled(false);
  resume_timer_.start();
}

void ConversationServer::check_socket_file() {
  if (listening_ && !claim_.socket_intact())
    claim_again("the socket file " + claim_.path() + " went away");
}

void ConversationServer::claim_again(const std::string& why) {
  notifier_.reset();
  listening_ = false;
  if (claim_.claim_again()) {
    listen_on_claim();
    std::fprintf(stderr, "vurna: %s; claimed %s again\n", why.c_str(), claim_.path().c_str());
  } else {
    // Serving nobody while holding the lock would keep every other VURNA
    // from serving: the claim goes at once.
    message_ = claim_.message();
    stop();
    std::fprintf(stderr, "vurna: %s; cannot claim it again: %s; the service ends\n", why.c_str(),
                 message_.c_str());
    emit service_lost(QString::fromStdString(why + "; cannot claim it again: " + message_));
  }
}

}  // namespace vurna
