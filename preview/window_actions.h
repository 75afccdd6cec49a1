// The window's commands as actions: the keys of a command, taken from the
// desktop's standard keys where it has them, and a push button that shows
// an action (clicks it, and is enabled with it) while keeping its own look.
#pragma once

#include <QKeySequence>
#include <QList>

class QAbstractButton;
class QAction;

namespace vurna {

// The desktop's keys for a standard command, then `also`, each once, less
// the keys the window gives other commands (Ctrl+G turns to a page).
QList<QKeySequence> command_keys(QKeySequence::StandardKey standard,
                                 const QList<QKeySequence>& also = {});

// The button triggers the action when clicked and is enabled and disabled
// with it, as a tool button with the action as its default action.
void show_by(QAbstractButton* button, QAction* action);

}  // namespace vurna
