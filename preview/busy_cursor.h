// The hourglass: the screen pointer shows the busy pointer while an
// instance lives (or until release()).
#pragma once

namespace vurna {

class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  // Back to the normal pointer now.
  void release();
  // Whether any BusyCursor is holding the pointer.
  static bool active();

 private:
  bool held_ = true;
};

}  // namespace vurna
