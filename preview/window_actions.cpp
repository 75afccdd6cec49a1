/*
 * Builds command key lists without clashes, and ties push buttons to actions.
 */
#include "preview/window_actions.h"

#include <QAbstractButton>
#include <QAction>

namespace vurna {

QList<QKeySequence> command_keys(QKeySequence::StandardKey standard,
                                 const QList<QKeySequence>& also) {
  // Ctrl+G is kept for turning to a page, so no other command gets it even where the desktop binds
  // it.
  const QKeySequence reserved(Qt::CTRL | Qt::Key_G);
  QList<QKeySequence> keys;
  for (const QList<QKeySequence>& from : {QKeySequence::keyBindings(standard), also}) {
    for (const QKeySequence& k : from) {
      // Desktop keys first, then `also`; empty and repeated sequences are dropped.
      if (!k.isEmpty() && k != reserved && !keys.contains(k)) keys.append(k);
    }
  }
  return keys;
}

void show_by(QAbstractButton* button, QAction* action) {
  QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
  QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
  // The signal carries later changes only, so the current state is copied once here.
  button->setEnabled(action->isEnabled());
}

}  // namespace vurna
