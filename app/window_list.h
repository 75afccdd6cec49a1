// The application-wide ordered list of open preview windows, numbered from
// 1. A window's number is its tag and stands in its numbered caption; when a
// window closes, the windows after it move down one place.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "preview/preview_context.h"
#include "preview/window_lookup.h"

namespace vurna {

class F_PRINT;

class WindowList : public QObject, public WindowLookup {
  Q_OBJECT
 public:
  WindowList(PrinterDevice& printer, UserDialogs& dialogs);
  ~WindowList() override;

  // What every window shares; command_path is read by each window's load.
  PreviewContext& context() { return ctx_; }
  void set_command_path(std::string path) { ctx_.command_path = std::move(path); }

  // Creates a new window at the end of the list, tags it with its number and
  // runs its load. The window is not shown; the caller completes it. Returns
  // nullptr if the window closed during its own load.
  F_PRINT* append_window();
  // Takes a closing window out; the windows after it are renumbered.
  void remove_window(F_PRINT* window);

  int32_t window_count() const { return static_cast<int32_t>(windows_.size()); }
  F_PRINT* window_by_number(int n) const override;
  // The window's position, 0 when it is not in the list.
  int32_t position_of(const F_PRINT* window) const;

  // "(" + n + ") VURNA 1.0"
  static QString numbered_caption(int32_t n);
  static QString tag_text(int32_t n) { return QString::number(n); }

 private:
  void remove_at(int32_t p);
  void drop_deleted(QObject* gone);

  // The window is kept as itself and as a QObject, so that a window being
  // destroyed is recognised without touching it as an F_PRINT.
  struct Entry {
    F_PRINT* window;
    QObject* object;
    QPointer<QObject> alive;
  };

  PreviewContext ctx_;
  std::vector<Entry> windows_;
};

}  // namespace vurna
