// What the conversation service asks of the application: the three
// notifications of one conversation, in the order open, execute..., close.
#pragma once

#include <string_view>

namespace vurna {

class ConversationHandler {
 public:
  virtual ~ConversationHandler() = default;
  // False refuses the conversation (another one is open, or too many
  // windows are); refusal() then says why, as the answer after REFUSED.
  virtual bool open() = 0;
  virtual std::string_view refusal() const = 0;
  virtual void execute(std::string_view command) = 0;
  virtual void close() = 0;
};

}  // namespace vurna
