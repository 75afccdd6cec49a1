/*
 * Lifts the open-file soft limit to the hard limit; a refused raise still returns the old soft
 * limit, and an unreadable one returns -1.
 */
#include "app/file_limit.h"

#include <sys/resource.h>

namespace vurna {

long raise_file_limit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return -1;
  if (lim.rlim_cur < lim.rlim_max) {
    rlimit raised = lim;
    raised.rlim_cur = lim.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
  }
  return static_cast<long>(lim.rlim_cur);
}

}  // namespace vurna
