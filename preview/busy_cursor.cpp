/*
 * Each instance pushes the wait pointer onto Qt's override stack once and pops it once; g_holders
 * counts those still held.
 */
#include "preview/busy_cursor.h"

#include <QApplication>
#include <QCursor>

namespace vurna {

namespace {
int g_holders = 0;
}

BusyCursor::BusyCursor() {
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  ++g_holders;
}

BusyCursor::~BusyCursor() { release(); }

void BusyCursor::release() {
  if (!held_) return;
  held_ = false;
  --g_holders;
  QApplication::restoreOverrideCursor();
}

bool BusyCursor::active() { return g_holders > 0; }

}  // namespace vurna
