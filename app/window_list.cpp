#include "app/window_list.h"

#include <malloc.h>

#include <QTimer>

#include "preview/f_error.h"
#include "preview/f_print.h"
#include "report/ready_chunks.h"
#include "vurna_version.h"

namespace vurna {

WindowList::WindowList(PrinterDevice& printer, UserDialogs& dialogs)
    : ctx_{printer, dialogs, *this, std::string()} {}

// Windows still open when the application ends go with it.
WindowList::~WindowList() {
  auto windows = std::move(windows_);
  windows_.clear();
  for (auto& e : windows) {
    if (!e.alive) continue;
    disconnect(e.window, nullptr, this, nullptr);
    delete e.window;
  }
}

namespace {

// What a window freed goes back to the system once the event that closed
// it is over: the allocator keeps freed memory for the process otherwise,
// and a server that lives all session would keep its largest report's
// peak. (The reports' big chunks are unmapped as they are freed; those
// made ready ahead for growing reports go too.)
void give_memory_back_soon() {
  static bool pending = false;
  if (pending) return;
  pending = true;
  QTimer::singleShot(0, [] {
    pending = false;
    ready_chunks::give_back();
    ::malloc_trim(0);
  });
}

}  // namespace

F_PRINT* WindowList::append_window() {
  auto* window = new F_PRINT(ctx_);
  windows_.push_back({window, window, window});
  window->set_tag(tag_text(window_count()));
  connect(window, &F_PRINT::unloading, this, &WindowList::remove_window);
  // A window deleted without closing leaves no hole in the list.
  connect(window, &QObject::destroyed, this, &WindowList::drop_deleted);
  // Not to this list: removing the window ends its connections here.
  connect(window, &QObject::destroyed, &give_memory_back_soon);
  QPointer<F_PRINT> guard(window);
  window->load();
  return guard.data();
}

void WindowList::remove_window(F_PRINT* window) {
  // The tag names the window's place; the search covers a tag that was
  // tampered with.
  int32_t p = window->tag().toInt();
  if (p < 1 || p > window_count() || windows_[static_cast<size_t>(p - 1)].window != window)
    p = position_of(window);
  if (p == 0) return;
  disconnect(window, nullptr, this, nullptr);
  remove_at(p);
}

// Runs while the window is being destroyed: it is known only as a QObject.
void WindowList::drop_deleted(QObject* gone) {
  for (int32_t p = 1; p <= window_count(); ++p) {
    const Entry& e = windows_[static_cast<size_t>(p - 1)];
    if (e.object == gone || !e.alive) remove_at(p--);
  }
}

void WindowList::remove_at(int32_t p) {
  for (int32_t i = p + 1; i <= window_count(); ++i) {
    Entry& moved = windows_[static_cast<size_t>(i - 1)];
    windows_[static_cast<size_t>(i - 2)] = moved;
    if (!moved.alive) continue;
    moved.window->set_tag(tag_text(i - 1));
    moved.window->setWindowTitle(numbered_caption(i - 1));
    // An error list still open (modal to its window only) follows it.
    for (F_error* list : moved.window->findChildren<F_error*>()) {
      list->set_tag(tag_text(i - 1));
    }
  }
  windows_.pop_back();
}

F_PRINT* WindowList::window_by_number(int n) const {
  if (n < 1 || n > window_count()) return nullptr;
  const Entry& e = windows_[static_cast<size_t>(n - 1)];
  return e.alive ? e.window : nullptr;
}

int32_t WindowList::position_of(const F_PRINT* window) const {
  for (size_t i = 0; i < windows_.size(); ++i)
    if (windows_[i].window == window) return static_cast<int32_t>(i + 1);
  return 0;
}

QString WindowList::numbered_caption(int32_t n) {
  return "(" + QString::number(n) + ") " VURNA_NAME_VERSION;
}

}  // namespace vurna
