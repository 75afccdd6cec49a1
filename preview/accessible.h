// What a screen reader says of a control: its name and what it does.
#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace vurna {

inline void describe(QWidget* w, const QString& name, const QString& description) {
  w->setAccessibleName(name);
  w->setAccessibleDescription(description);
}

// Makes every widget of class W answer screen readers through an
// interface I, made as I(W*); done once for the program.
template <typename W, typename I>
void install_accessible() {
  static const bool installed = [] {
    QAccessible::installFactory([](const QString& class_name, QObject* object) -> QAccessibleInterface* {
      if (class_name != QLatin1String(W::staticMetaObject.className())) return nullptr;
      auto* w = qobject_cast<W*>(object);
      return w ? new I(w) : nullptr;
    });
    return true;
  }();
  (void)installed;
}

}  // namespace vurna
