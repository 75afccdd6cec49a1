// What a screen reader says of a control: its name and what it does.
#pragma once

#include <QString>
#include <QWidget>

namespace vurna {

inline void describe(QWidget* w, const QString& name, const QString& description) {
  w->setAccessibleName(name);
  w->setAccessibleDescription(description);
}

}  // namespace vurna
