// The application object with a last guard around every event: memory that
// runs out while one event is handled (a draw, a print, a window's command)
// ends that event's work with a word on stderr, never the program and its
// other windows. The operations that can take much memory (a file read, a
// conversation) catch it themselves and say what they refused; this guard
// is for the rest.
//
// An event that keeps coming back while memory is short (a socket with
// bytes waiting fires its notifier again at once) must not spin: the
// receiver, or the nearest object above it, that is a MemoryShortOwner is
// told and stops the source (a conversation ends and its socket is no
// longer read). Lines the guard writes itself come at most once a second,
// with a count of those left out.
#pragma once

#include <QApplication>
#include <chrono>

namespace vurna {

class MemoryShortOwner {
 public:
  virtual ~MemoryShortOwner() = default;
  // Memory ran out in an event of this object or of one below it; the
  // owner ends the work that sent it and says so in one line.
  virtual void memory_ran_short() = 0;
};

class GuardedApplication : public QApplication {
  Q_OBJECT
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;

  // Tells the owner of receiver, if it has one; true when one was told.
  static bool tell_owner(QObject* receiver);

 private:
  void say_stopped(QObject* receiver, QEvent* event);

  std::chrono::steady_clock::time_point last_said_{};
  long left_out_ = 0;
};

}  // namespace vurna
