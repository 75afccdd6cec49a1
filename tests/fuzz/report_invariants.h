// Checks shared by the fuzz targets: the invariants every report keeps.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "report/report.h"

namespace vurna::fuzz {

// Prints the rule that broke, then aborts, so the fuzzer records a crash with the rule's name.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// Page 1 starts at item 1 and there is at least one page. Item pages never go down and stay within
// the page count. A Page item at position i starts the next page at i + 1: a PAGE item at 3 on
// page 1 gives page_start(2) == 4. Page starts grow and may reach item_count() + 1, which is an
// empty last page.
inline void check_report(const Report& r) {
  check(r.page_count() >= 1, "page_count >= 1");
  check(r.page_start(1) == 1, "page_start(1) == 1");
  int32_t last_page = 1;
  for (int32_t i = 1; i <= r.item_count(); ++i) {
    const ReportItem it = r.item(i);
    check(it.page >= last_page && it.page <= r.page_count(), "item pages never decrease");
    last_page = it.page;
    if (it.kind == ItemKind::Page)
      check(r.page_start(it.page + 1) == i + 1, "a PAGE item ends its page");
  }
  for (int32_t p = 2; p <= r.page_count(); ++p)
    check(r.page_start(p) > r.page_start(p - 1) && r.page_start(p) <= r.item_count() + 1,
          "page starts grow");
}

}  // namespace vurna::fuzz
