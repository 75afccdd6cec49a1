// The progress box of a print from a window: pages done of all, and Cancel;
// 0 of 0 while the report is looked through before its first page.
// It serves the event loop between pages, so conversations, repaints and
// other windows go on while a long report prints.
//
// The box itself is brought up to date on the first page, on the last, and
// otherwise at most once an interval: redrawing it for every page would cost
// a long print more than the pages themselves once pages come faster than
// the eye can follow.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <chrono>
#include <cstdint>

class QWidget;

namespace vurna {

class PrintProgressBox {
 public:
  static constexpr std::chrono::milliseconds kShowEvery{50};

  explicit PrintProgressBox(QWidget* window, std::chrono::milliseconds show_every = kShowEvery);
  ~PrintProgressBox();
  // Shows the pages done when it is time to and serves waiting events;
  // false when the user pressed Cancel or the window has gone.
  bool advance(int64_t done, int64_t total);

 private:
  void show(int64_t done, int64_t total);

  QPointer<QWidget> window_;
  QPointer<QProgressDialog> box_;
  std::chrono::milliseconds show_every_;
  QElapsedTimer since_shown_;
  int64_t shown_total_ = -1;  // the count last shown; a new one shows at once
};

}  // namespace vurna
