#include "app/conversation_intake.h"

#include <limits>

#include "app/window_list.h"
#include "preview/f_print.h"

namespace vurna {

ConversationIntake::~ConversationIntake() { QObject::disconnect(unloading_); }

bool ConversationIntake::open() {
  if (open_) return false;
  open_ = true;
  execute_count_ = 0;
  window_ = windows_.append_window();
  if (window_) {
    // A closing window takes no more commands.
    unloading_ = QObject::connect(window_, &F_PRINT::unloading, [this] { window_.clear(); });
    window_->show();
    window_->PVW_inierror();
  }
  return true;
}

void ConversationIntake::execute(std::string_view command) {
  ++execute_count_;
  if (!window_) return;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  const auto n = static_cast<int32_t>(execute_count_ < kMax ? execute_count_ : kMax);
  window_->PVW_command(n, command);
}

// The service is free again before the user sees the rejected commands:
// their list is modal to the conversation's window only, so the next
// conversation is served while it shows.
void ConversationIntake::close() {
  if (!open_) return;
  const QPointer<F_PRINT> window = window_;
  if (window) {
    window->show();
    window->setWindowTitle(WindowList::numbered_caption(windows_.position_of(window)));
    window->PVW_sizepage();
    window->PVW_printpag(1);
  }
  QObject::disconnect(unloading_);
  window_.clear();
  open_ = false;
  if (window) window->show_error_list_window_modal();
}

int32_t ConversationIntake::conversation_window() const {
  return open_ && window_ ? windows_.position_of(window_) : 0;
}

}  // namespace vurna
