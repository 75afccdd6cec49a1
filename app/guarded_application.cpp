#include "app/guarded_application.h"

#include <QEvent>
#include <cstdio>
#include <new>

namespace vurna {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vurna: out of memory while handling %s (event %d); that work was stopped\n",
                 receiver != nullptr ? receiver->metaObject()->className() : "an event",
                 event != nullptr ? static_cast<int>(event->type()) : 0);
    return false;
  }
}

}  // namespace vurna
