// The conversation service VURNA: a local socket in the user's runtime
// folder through which client programs deliver reports. See wire_format.h
// for what travels on it and service_socket.h for who may reach it.
//
// Every connection takes a file descriptor, so connections are bounded
// (by the limit of open files too): past the bound, or when the process
// runs out of descriptors, the longest-silent connection that has not
// opened a conversation is answered "ERROR busy" and closed; so is a new
// connection when none of those is left to turn away. The listener itself
// never stops for lack of descriptors; should it stop for another reason,
// or its socket file go, the service is claimed again and that is said on
// stderr. When it cannot be claimed again (another listener took the path,
// something else sits there), the service ends at once: socket and lock
// are released and service_lost() says why.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/conversation_link.h"
#include "wire/service_socket.h"

class QSocketNotifier;

namespace vurna {

class ConversationHandler;

// Client connections held at once, at most; fewer when the limit of open
// files is low, so that half of what is left beside the spare descriptors
// stays free.
inline constexpr size_t kMaxConnections = 128;
// Descriptors kept free for the rest of the program (windows, fonts,
// pictures, the printer) however many clients connect.
inline constexpr long kSpareDescriptors = 48;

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
  // Ends the service for good while the process lives on (its preview
  // windows stay): as stop(), except on a socket of the service manager's,
  // which cannot be handed back while this process lives; there the lock
  // goes and every caller is refused with "REFUSED service ended: why"
  // rather than left waiting.
  void end_service(const std::string& why);

  bool serving() const { return listening_ && ending_.empty(); }
  const std::string& message() const { return message_; }
  // Something worth saying about a start that succeeded.
  const std::string& notice() const { return claim_.notice(); }
  const std::string& socket_path() const { return claim_.path(); }

  // A connection that completes no message for this long is closed as at
  // CLOSE, with ERROR idle (see LinkLimits for the other bounds).
  void set_idle_limit(std::chrono::milliseconds limit) { limits_.idle = limit; }
  void set_link_limits(const LinkLimits& limits) { limits_ = limits; }

 signals:
  // A client asked for the main window to come up (a second vurna started
  // from the desktop).
  void show_asked();
  // The socket was lost and could not be claimed again; the service has
  // ended and released its claim.
  void service_lost(const QString& why);

 private:
  void listen_on_claim();
  void accept_pending();
  bool take_connection(int fd);
  bool crowded() const;
  bool turn_away_longest_silent();
  void turn_away_short_of_memory(int fd, bool close_fd);
  void bound_holder();
  void pause_accepting();
  void check_socket_file();
  void claim_again(const std::string& why);

  ConversationHandler& handler_;
  service::Claim claim_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer resume_timer_;  // accepting again after the descriptors ran out
  QTimer watch_timer_;   // the socket file is still there
  std::vector<QPointer<ConversationLink>> links_;  // every live connection
  bool listening_ = false;
  long file_limit_ = 0;
  std::string message_;
  LinkLimits limits_;
  std::string ending_;  // the refusal's reason once end_service() kept the socket
};

}  // namespace vurna
