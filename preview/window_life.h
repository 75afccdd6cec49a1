// The preview window may be closed, and even deleted, while a call serves
// the event loop: a dialog, a message box, the print progress, the file read
// that keeps the window answering. Every such call runs through WindowLife,
// which says whether the window outlived it; nothing of the window or of a
// part it owns is touched after a call it did not outlive.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

namespace vurna {

class WindowLife {
 public:
  explicit WindowLife(QWidget* window) : window_(window) {}

  // Runs call, which may serve the event loop. False when the window was
  // deleted meanwhile: the caller (a member of the window or of one of its
  // parts) must return at once without touching its own state.
  template <typename Call>
  [[nodiscard]] bool survives(Call&& call) const {
    const QPointer<QWidget> alive(window_);
    std::forward<Call>(call)();
    return !alive.isNull();
  }

  // The test a long job makes between its steps while it serves the event
  // loop: go on while the window is there and stop is not set. stop belongs
  // to the window (or one of its parts) and is read only while it is there.
  [[nodiscard]] std::function<bool()> while_open(const bool& stop) const {
    return [alive = window_, &stop] { return !alive.isNull() && !stop; };
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace vurna
