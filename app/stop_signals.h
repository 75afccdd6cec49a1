// SIGTERM and SIGINT (systemctl stop, logout, Ctrl+C) end VURNA in order:
// the handler only notes the signal; the event loop then closes the
// windows and the service, so that the socket and the lock go, and the
// program ends by the same signal, as its caller expects.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace vurna {

class StopSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers; stop runs on the event loop at the first signal.
  explicit StopSignals(std::function<void(int)> stop, QObject* parent = nullptr);
  ~StopSignals() override;

  // The signal that asked the program to end, 0 when none did.
  int received() const { return received_; }

 private:
  void take();

  std::function<void(int)> stop_;
  std::unique_ptr<QSocketNotifier> notifier_;
  int received_ = 0;
};

}  // namespace vurna
