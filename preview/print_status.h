// The status line at the right end of the window's menu bar: where the last
// print went (the spooler's request id, which names the queue, or the file),
// or that it was cancelled on the progress box. It stays until the window's
// next command (Open, Save or Print) begins. It takes only the room the
// menus leave, shortened in the middle where the text is longer (the whole
// text in its tooltip), so that it never covers a menu.
#pragma once

#include <QString>

#include "preview/print_run.h"

class QLabel;
class QMainWindow;

namespace vurna {

// The line's text for a print's outcome; empty when there is nothing to say
// (the dialog was cancelled, or the print failed: an error box says why).
QString print_status_text(const PrintRun::Outcome& printed);

// Shows text on the window's status line ("" empties it). The line is made
// on first use.
void show_print_status(QMainWindow& window, const QString& text);

// The window's status line, or nullptr when nothing was shown yet.
QLabel* print_status_line(const QMainWindow& window);

}  // namespace vurna
