/*
 * Keeps a target's font name, size and styles, and hands out the face that matches them at the
 * reference size. The name and style setters mark the state dirty only when a value really
 * changes. set_size never marks it dirty, because size only changes the scale. After a change,
 * face() resolves the family once, then reuses a matching face by moving it to the back of the
 * list, or builds a new one and drops the oldest once kFaces are held. Each face builds its shaped
 * font and shaped metrics only when first asked for them.
 */
#include "output/qt/qt_font_state.h"

#include <algorithm>
#include <cmath>

namespace vurna {

struct QtFontState::Face {
  QString family;
  bool bold, italic, underline;
  unsigned serial;
  QFont font;
  QFontMetricsF metrics;
  QtGlyphLayout glyphs;
  std::optional<QFont> shaped;
  std::optional<QFontMetricsF> shaped_metrics;

  Face(const QString& f, bool b, bool i, bool u, unsigned s, const QFont& qf)
      : family(f), bold(b), italic(i), underline(u), serial(s), font(qf), metrics(qf) {
    glyphs.reset(font);
  }
};

namespace {

QFont reference_font(const QString& family, bool bold, bool italic, bool underline) {
  QFont f(family);
  f.setPixelSize(kReferencePixels);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  // Plain advances, glyph by glyph, as the report's author measured them:
  // no kerning, no ligatures, and outlines scaled without hinting.
  f.setKerning(false);
  f.setStyleStrategy(QFont::PreferNoShaping);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

}  // namespace

QtFontState::QtFontState() = default;
QtFontState::~QtFontState() = default;

void QtFontState::set_name(std::string_view name) {
  if (name == name_) return;
  name_.assign(name);
  dirty_ = true;
}

void QtFontState::set_size(double points) {
  // NaN becomes the smallest size, and other values are clamped, so 2000 becomes 1638 and 0.1
  // becomes 0.25.
  const double p = std::isnan(points) ? kMinFontPoints
                                      : std::clamp(points, kMinFontPoints, kMaxFontPoints);
  points_ = p;  // the reference font stays: only the scale changes
}

void QtFontState::set_bold(bool on) {
  if (on == bold_) return;
  bold_ = on;
  dirty_ = true;
}

void QtFontState::set_italic(bool on) {
  if (on == italic_) return;
  italic_ = on;
  dirty_ = true;
}

void QtFontState::set_underline(bool on) {
  if (on == underline_) return;
  underline_ = on;
  dirty_ = true;
}

QtFontState::Face& QtFontState::face() {
  // While nothing has changed, the back is the current face, because every lookup below leaves the
  // face it chose last.
  if (!dirty_ && !faces_.empty()) return *faces_.back();
  dirty_ = false;
  // The family is resolved only here, so a name counts against families_' per-drawing budget only
  // when a face is needed after a change.
  const QString family = families_.family(name_);
  const auto same = [&](const std::unique_ptr<Face>& f) {
    return f->bold == bold_ && f->italic == italic_ && f->underline == underline_ &&
           f->family == family;
  };
  // Searching from the back finds the most recently used match, and moving it to the back keeps
  // the list ordered by last use.
  auto it = std::find_if(faces_.rbegin(), faces_.rend(), same);
  if (it != faces_.rend()) {
    std::unique_ptr<Face> found = std::move(*it);
    faces_.erase(std::next(it).base());
    faces_.push_back(std::move(found));
  } else {
    // The front face is the least recently used one, so it is dropped when 32 are held.
    if (faces_.size() >= kFaces) faces_.erase(faces_.begin());
    faces_.push_back(std::make_unique<Face>(family, bold_, italic_, underline_, ++next_serial_,
                                            reference_font(family, bold_, italic_, underline_)));
  }
  return *faces_.back();
}

const QFont& QtFontState::font() { return face().font; }

const QFontMetricsF& QtFontState::metrics() { return face().metrics; }

QtGlyphLayout& QtFontState::glyphs() { return face().glyphs; }

unsigned QtFontState::serial() { return face().serial; }

const QFont& QtFontState::shaped_font() {
  Face& f = face();
  if (!f.shaped) {
    QFont shaped = f.font;
    // This copy differs only in style strategy, which lets the text engine shape it.
    shaped.setStyleStrategy(QFont::PreferDefault);
    f.shaped = shaped;
  }
  return *f.shaped;
}

const QFontMetricsF& QtFontState::shaped_metrics() {
  Face& f = face();
  if (!f.shaped_metrics) f.shaped_metrics.emplace(shaped_font());
  return *f.shaped_metrics;
}

}  // namespace vurna
