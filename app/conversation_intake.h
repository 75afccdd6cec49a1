// Job intake: each conversation fills one new preview window, which is
// numbered, lists its rejected commands and shows page 1 when the
// conversation closes. One conversation at a time, and a bounded number of
// windows made by conversations open at once (each costs memory): past the
// bound an open is refused with "too many windows" until the user closes
// some of them. The windows' reports and the conversation's are counted
// together against one memory budget (ServiceMemory): a conversation is
// granted what it leaves, and refused with "out of memory" when that is
// too little.
//
// The conversation stays bound to the window it opened, not to a place in
// the window list: when windows before it close, it goes on filling its own
// window (numbered by its new place at the close); when its own window is
// closed, later commands are dropped and the close touches no window.
//
// A client may send its folder (FOLDER): relative PICTURE names of its
// later commands are taken there, while the error list names them as the
// client wrote them. A client that sends none keeps VURNA's own working
// folder for them, as before.
#pragma once

#include <QPointer>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/conversation_handler.h"
#include "report/memory_budget.h"

namespace vurna {

class F_PRINT;
class WindowList;

class ConversationIntake : public ConversationHandler {
 public:
  explicit ConversationIntake(WindowList& windows) : windows_(windows) {}
  ~ConversationIntake() override;
  ConversationIntake(const ConversationIntake&) = delete;
  ConversationIntake& operator=(const ConversationIntake&) = delete;

  bool open() override;
  std::string_view refusal() const override { return refusal_; }
  size_t memory_grant() const override { return grant_; }
  void execute(std::string_view command) override;
  void set_folder(std::string_view folder) override { folder_ = folder; }
  int32_t window_number() const override { return conversation_window(); }
  void close() override;
  void drop() override;

  // True from an accepted open to the end of its close (the error list
  // then may still show).
  bool conversation_open() const { return open_; }
  // The place of the conversation's window in the list now; 0 when no
  // conversation is open or its window has gone.
  int32_t conversation_window() const;
  int64_t execute_count() const { return execute_count_; }

  // Windows made by conversations that may be open at once: 4 for every
  // 256 MiB of the machine's memory, at least 16 and at most 256.
  static size_t default_window_bound();
  void set_window_bound(size_t bound) { window_bound_ = bound; }
  // What the reports of every window and of the conversation hold now,
  // with a share for each window's own drawing.
  size_t memory_held() const;
  void set_service_memory(const ServiceMemory& memory) { memory_ = memory; }

 private:
  size_t windows_made_open();

  WindowList& windows_;
  size_t window_bound_ = default_window_bound();
  ServiceMemory memory_ = ServiceMemory::at_start();
  size_t grant_ = 0;
  std::vector<QPointer<F_PRINT>> made_;  // the windows conversations made
  std::string_view refusal_;
  bool open_ = false;
  int64_t execute_count_ = 0;
  std::string folder_;  // the client's, for relative PICTURE names; "" for none
  QPointer<F_PRINT> window_;
  QMetaObject::Connection unloading_;
};

}  // namespace vurna
