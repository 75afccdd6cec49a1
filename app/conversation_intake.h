// Job intake: each conversation fills one new preview window, which is
// numbered, lists its rejected commands and shows page 1 when the
// conversation closes. One conversation at a time.
//
// The conversation stays bound to the window it opened, not to a place in
// the window list: when windows before it close, it goes on filling its own
// window (numbered by its new place at the close); when its own window is
// closed, later commands are dropped and the close touches no window.
#pragma once

#include <QPointer>
#include <cstdint>

#include "app/conversation_handler.h"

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
  void execute(std::string_view command) override;
  void close() override;

  // True from an accepted open to the end of its close (the error list
  // then may still show).
  bool conversation_open() const { return open_; }
  // The place of the conversation's window in the list now; 0 when no
  // conversation is open or its window has gone.
  int32_t conversation_window() const;
  int64_t execute_count() const { return execute_count_; }

 private:
  WindowList& windows_;
  bool open_ = false;
  int64_t execute_count_ = 0;
  QPointer<F_PRINT> window_;
  QMetaObject::Connection unloading_;
};

}  // namespace vurna
