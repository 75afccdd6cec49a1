// Finds an open preview window again by its number in the window list.
#pragma once

namespace vurna {

class F_PRINT;

class WindowLookup {
 public:
  virtual ~WindowLookup() = default;
  // The window at position n (1-based), or nullptr when there is none.
  virtual F_PRINT* window_by_number(int n) const = 0;
};

}  // namespace vurna
