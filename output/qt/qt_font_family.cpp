#include "output/qt/qt_font_family.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>

namespace vurna {

namespace {

// Remembered answers for names that are not installed families: kept up
// to this many, then forgotten all at once.
constexpr size_t kRememberedNames = 4096;

// Installed families by their name in lower case (matching ignores case).
const QHash<QString, QString>& installed() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    for (const QString& f : QFontDatabase::families()) t.insert(f.toLower(), f);
    return t;
  }();
  return table;
}

QString ask_font_system(const QString& name) {
  QFont font(name);
  font.setStyleStrategy(QFont::PreferNoShaping);
  return QFontInfo(font).family();
}

std::unordered_map<std::string, QString>& remembered() {
  static std::unordered_map<std::string, QString> names;
  return names;
}

}  // namespace

const QString& QtFontFamilies::fallback_family() {
  static const QString family = ask_font_system(QStringLiteral("vurna-no-such-family"));
  return family;
}

QString QtFontFamilies::family(std::string_view name) {
  const QString q = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const auto it = installed().constFind(q.toLower());
  if (it != installed().constEnd()) return *it;
  auto& known = remembered();
  const std::string key(name);
  if (asked_.size() >= kNamesPerDrawing && !asked_.contains(key)) return fallback_family();
  asked_.insert(key);
  if (const auto found = known.find(key); found != known.end()) return found->second;
  if (known.size() >= kRememberedNames) known.clear();
  return known.emplace(key, ask_font_system(q)).first->second;
}

}  // namespace vurna
