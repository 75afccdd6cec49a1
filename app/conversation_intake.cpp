/*
 * Serves one conversation at a time for the conversation service. open checks, in this order, that
 * no conversation is open, that the windows made by conversations stay under the bound, and that
 * the memory budget leaves a grant. Only then does it make and show one window. execute passes
 * each command, with its running count and the client's folder, to that window. close and drop
 * free the service, while made_ keeps the made windows for the bound and is pruned on each open.
 */
#include "app/conversation_intake.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/window_list.h"
#include "preview/f_print.h"
#include "report/arena.h"
#include "wire/wire_format.h"

namespace vurna {

// The lambda behind unloading_ captures this, so it must not fire after the intake is gone.
ConversationIntake::~ConversationIntake() { QObject::disconnect(unloading_); }

size_t ConversationIntake::default_window_bound() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  const unsigned long long machine =
      pages > 0 && page > 0 ? static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page) : 0;
  // Example: 8 GiB gives 8192 MiB / 64 MiB = 128 windows; 512 MiB gives 8, raised to 16; a failed
  // sysconf gives 0, also 16.
  return static_cast<size_t>(std::clamp(machine / (64ull << 20), 16ull, 256ull));
}

size_t ConversationIntake::windows_made_open() {
  // A window that was destroyed or has left the list (position 0) no longer counts against the
  // bound.
  std::erase_if(made_, [this](const QPointer<F_PRINT>& w) { return !w || windows_.position_of(w) == 0; });
  return made_.size();
}

size_t ConversationIntake::memory_held() const {
  // The sheet's pixels, the widgets and the pages drawn ahead of a window.
  constexpr size_t kWindowShare = size_t{4} << 20;
  // Three windows add 12 MiB to the bytes the arenas reserve.
  return Arena::bytes_reserved_by_all() + static_cast<size_t>(windows_.window_count()) * kWindowShare;
}

bool ConversationIntake::open() {
  if (open_) {
    refusal_ = wire::kRefusedBusy;
    return false;
  }
  if (windows_made_open() >= window_bound_) {
    refusal_ = wire::kRefusedWindows;
    std::fprintf(stderr, "vurna: refused a conversation: %zu windows made by conversations are open\n",
                 made_.size());
    return false;
  }
  const size_t held = memory_held();
  grant_ = conversation_grant(memory_.left(held, memory_available()));
  if (grant_ == 0) {
    refusal_ = wire::kRefusedMemory;
    std::fprintf(stderr,
                 "vurna: refused a conversation: out of memory (the windows hold %s, %s is kept "
                 "for drawing and printing); closing windows gives it back\n",
                 size_in_words(held).c_str(), size_in_words(memory_.reserve).c_str());
    return false;
  }
  // Reset for each conversation so the count restarts at 1 and an earlier client's folder is not
  // used.
  execute_count_ = 0;
  folder_.clear();
  window_ = windows_.append_window();  // may run out of memory: nothing is open then
  open_ = true;
  // Recorded even when null; the next open prunes it.
  made_.emplace_back(window_);
  if (window_) {
    // A closing window takes no more commands.
    unloading_ = QObject::connect(window_, &F_PRINT::unloading, [this] { window_.clear(); });
    window_->show();
    window_->PVW_inierror();
    window_->set_receiving(true);
  }
  return true;
}

void ConversationIntake::execute(std::string_view command) {
  ++execute_count_;
  if (!window_) return;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // The count grows even when the window has gone, and it is clamped to the int32 range the window
  // takes.
  const auto n = static_cast<int32_t>(execute_count_ < kMax ? execute_count_ : kMax);
  window_->PVW_command(n, command, folder_);
}

// The service is free again before the user sees the rejected commands:
// their list is modal to the conversation's window only, so the next
// conversation is served while it shows.
void ConversationIntake::close() {
  // A close with no open conversation, or after drop, touches nothing.
  if (!open_) return;
  const QPointer<F_PRINT> window = window_;
  if (window) {
    window->show();
    window->set_receiving(false);
    // The number in the title is the window's place at this close, which may differ from its place
    // at open.
    window->setWindowTitle(WindowList::numbered_caption(windows_.position_of(window)));
    window->PVW_sizepage();
    window->PVW_printpag(1);
  }
  QObject::disconnect(unloading_);
  window_.clear();
  open_ = false;
  if (window) window->show_error_list_window_modal();
}

void ConversationIntake::drop() {
  if (!open_) return;
  const QPointer<F_PRINT> window = window_;
  QObject::disconnect(unloading_);
  window_.clear();
  open_ = false;
  if (window) window->close();
}

int32_t ConversationIntake::conversation_window() const {
  return open_ && window_ ? windows_.position_of(window_) : 0;
}

}  // namespace vurna
