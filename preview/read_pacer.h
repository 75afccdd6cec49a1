// Lets the event loop run while a report file is read, without making the
// read slow: the clock is looked at only every few lines, and waiting events
// are processed only when a few milliseconds have passed since the last time.
#pragma once

#include <QElapsedTimer>

namespace vurna {

class ReadPacer {
 public:
  // check_every: lines between two looks at the clock; interval_ms: the
  // least time between two runs of the event loop.
  explicit ReadPacer(int check_every = 256, int interval_ms = 8);

  // Called before every line. Processes waiting events when it is time;
  // the first call always does.
  void between_lines();

  // How often the event loop has run so far.
  long long yields() const { return yields_; }

 private:
  void yield();

  int check_every_;
  int interval_ms_;
  int countdown_ = 0;
  long long yields_ = 0;
  QElapsedTimer clock_;
};

}  // namespace vurna
