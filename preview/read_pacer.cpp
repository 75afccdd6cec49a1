/*
 * Counts calls down and looks at the clock only when the count reaches zero. It runs the event
 * loop once interval_ms has passed, and each yield restarts both the count and the clock.
 */
#include "preview/read_pacer.h"

#include <QCoreApplication>

namespace vurna {

ReadPacer::ReadPacer(int check_every, int interval_ms)
    : check_every_(check_every < 1 ? 1 : check_every),
      interval_ms_(interval_ms < 0 ? 0 : interval_ms) {}

void ReadPacer::between_lines() {
  // The clock is invalid until the first yield, so the very first call always processes events.
  if (!clock_.isValid()) {
    yield();
    return;
  }
  if (--countdown_ > 0) return;
  countdown_ = check_every_;
  if (clock_.elapsed() >= interval_ms_) yield();
}

void ReadPacer::yield() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  ++yields_;
  countdown_ = check_every_;
  clock_.start();
}

}  // namespace vurna
