// The progress box of a print from a window: pages done of all, and Cancel.
// It serves the event loop between pages, so conversations, repaints and
// other windows go on while a long report prints.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <cstdint>

class QWidget;

namespace vurna {

class PrintProgressBox {
 public:
  explicit PrintProgressBox(QWidget* window);
  ~PrintProgressBox();
  // Shows the pages done and serves waiting events; false when the user
  // pressed Cancel or the window has gone.
  bool advance(int64_t done, int64_t total);

 private:
  QPointer<QWidget> window_;
  QPointer<QProgressDialog> box_;
};

}  // namespace vurna
