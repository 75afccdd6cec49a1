// The application object with a last guard around every event: memory that
// runs out while one event is handled (a draw, a print, a window's command)
// ends that event's work with a word on stderr, never the program and its
// other windows. The operations that can take much memory (a file read, a
// conversation) catch it themselves and say what they refused; this guard
// is for the rest.
#pragma once

#include <QApplication>

namespace vurna {

class GuardedApplication : public QApplication {
  Q_OBJECT
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vurna
