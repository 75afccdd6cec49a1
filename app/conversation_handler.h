// What the conversation service asks of the application: the three
// notifications of one conversation, in the order open, execute (and the
// client's folder, between them)..., close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vurna {

class ConversationHandler {
 public:
  virtual ~ConversationHandler() = default;
  // False refuses the conversation (another one is open, too many windows
  // are, or too little memory is left); refusal() then says why, as the
  // answer after REFUSED.
  virtual bool open() = 0;
  virtual std::string_view refusal() const = 0;
  // The bytes the conversation accepted last may send (see LinkLimits).
  virtual size_t memory_grant() const = 0;
  virtual void execute(std::string_view command) = 0;
  // The client's folder (absolute, checked; bytes): later commands' relative
  // PICTURE names are taken in it.
  virtual void set_folder(std::string_view folder) = 0;
  // The place of the conversation's window in the window list (the number
  // its title shows once it closes); 0 when the window has gone.
  virtual int32_t window_number() const = 0;
  virtual void close() = 0;
  // Instead of close: the client went without a command or CLOSE (it gave
  // up waiting for the answer to its OPEN): its window goes unseen.
  virtual void drop() = 0;
};

}  // namespace vurna
