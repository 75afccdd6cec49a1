/*
 * Catches std::bad_alloc escaping any event's dispatch and hands it to the nearest
 * MemoryShortOwner among the receiver and its parents; without one, it writes a throttled line to
 * stderr.
 */
#include "app/guarded_application.h"

#include <QEvent>
#include <cstdio>
#include <new>

namespace vurna {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    // An owner that was told reports the stop itself, so the guard writes nothing then.
    if (!tell_owner(receiver)) say_stopped(receiver, event);
    return false;
  }
}

bool GuardedApplication::tell_owner(QObject* receiver) {
  for (QObject* o = receiver; o != nullptr; o = o->parent()) {
    if (auto* owner = dynamic_cast<MemoryShortOwner*>(o)) {
      try {
        owner->memory_ran_short();
      } catch (const std::bad_alloc&) {
        // Told once more by the next event that runs short.
      }
      return true;
    }
  }
  return false;
}

void GuardedApplication::say_stopped(QObject* receiver, QEvent* event) {
  using namespace std::chrono;
  const auto now = steady_clock::now();
  // Within a second of the last line only the count grows, and the next line written reports it.
  if (now - last_said_ < seconds(1)) {
    ++left_out_;
    return;
  }
  last_said_ = now;
  std::fprintf(stderr, "vurna: out of memory while handling %s (event %d); that work was stopped",
               receiver != nullptr ? receiver->metaObject()->className() : "an event",
               event != nullptr ? static_cast<int>(event->type()) : 0);
  if (left_out_ > 0) std::fprintf(stderr, " (and %ld more since the last such line)", left_out_);
  std::fputc('\n', stderr);
  left_out_ = 0;
}

}  // namespace vurna
