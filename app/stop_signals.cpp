/*
 * Turns SIGTERM and SIGINT into a call on the event loop: the handler writes the signal number as
 * one byte into a socket pair, and a notifier on the other end runs take, which calls stop for the
 * first signal only.
 */
#include "app/stop_signals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vurna {

namespace {

int pipe_fds[2] = {-1, -1};  // the handler writes, the event loop reads

// Only write is called here, and errno is restored, so the interrupted code sees no change.
void on_signal(int sig) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  (void)!::write(pipe_fds[1], &byte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> stop, QObject* parent)
    : QObject(parent), stop_(std::move(stop)) {
  // The pair is made once per process; non-blocking keeps the handler from stalling and ends
  // take's read loop once the socket is empty.
  if (pipe_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipe_fds) != 0)
    return;
  notifier_ = std::make_unique<QSocketNotifier>(pipe_fds[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &StopSignals::take);
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

StopSignals::~StopSignals() {
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
}

void StopSignals::take() {
  unsigned char byte = 0;
  while (::read(pipe_fds[0], &byte, 1) == 1)
    if (received_ == 0) {
      received_ = byte;
      stop_(received_);
    }
}

}  // namespace vurna
