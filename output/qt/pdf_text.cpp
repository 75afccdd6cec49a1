#include "output/qt/pdf_text.h"

#include <QFont>
#include <QPointF>
#include <QTextOption>
#include <algorithm>
#include <map>
#include <tuple>
#include <numeric>

namespace vurna {

ShapedText::ShapedText(const QFont& font, const QString& text) : text_(text), layout_(text, font) {
  // As a painter draws a text: one line, its direction left to right
  // whatever the first letter is.
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setWrapMode(QTextOption::NoWrap);
  layout_.setTextOption(option);
  layout_.beginLayout();
  QTextLine line = layout_.createLine();
  if (!line.isValid()) {
    layout_.endLayout();
    return;
  }
  line.setPosition(QPointF(0, 0));
  layout_.endLayout();
  width_ = line.horizontalAdvance();
  baseline_ = line.ascent();
  runs_ = layout_.glyphRuns();
  for (QGlyphRun& run : runs_) {
    QList<QPointF> at = run.positions();
    for (QPointF& p : at) p.ry() -= baseline_;
    run.setPositions(at);
  }
}

std::vector<std::vector<std::pair<qsizetype, qsizetype>>> ShapedText::glyph_chars() const {
  std::vector<std::vector<std::pair<qsizetype, qsizetype>>> chars(static_cast<size_t>(runs_.size()));
  for (qsizetype r = 0; r < runs_.size(); ++r)
    chars[static_cast<size_t>(r)].assign(static_cast<size_t>(runs_[r].glyphIndexes().size()), {0, 0});
  // The text engine tells the glyphs of each character; a glyph is found
  // again among the line's by its font, id and place.
  std::map<std::tuple<qsizetype, quint32, qint64, qint64>, qsizetype> where;
  const auto key = [](qsizetype run, quint32 id, QPointF at) {
    return std::make_tuple(run, id, qRound64(at.x() * 1024), qRound64(at.y() * 1024));
  };
  for (qsizetype r = 0; r < runs_.size(); ++r) {
    const QList<quint32> ids = runs_[r].glyphIndexes();
    const QList<QPointF> at = runs_[r].positions();
    for (qsizetype g = 0; g < ids.size() && g < at.size(); ++g) where.emplace(key(r, ids[g], at[g]), g);
  }
  // The engine places a character's glyphs alone as in the line, except
  // after characters it does not draw (a soft hyphen, a control
  // character), whose advances it then counts: there a glyph is the next of
  // its id in the run from the last found (or any of its id before, for a
  // vowel drawn before its consonant).
  std::vector<qsizetype> last(static_cast<size_t>(runs_.size()), 0);
  const auto next_of = [&](qsizetype r, quint32 id) -> qsizetype {
    const QList<quint32> ids = runs_[r].glyphIndexes();
    const qsizetype from = last[static_cast<size_t>(r)];
    for (qsizetype g = from; g < ids.size(); ++g)
      if (ids[g] == id) return g;
    for (qsizetype g = 0; g < from && g < ids.size(); ++g)
      if (ids[g] == id) return g;
    return -1;
  };
  for (qsizetype i = 0; i < text_.size(); ++i) {
    const qsizetype n = text_[i].isHighSurrogate() && i + 1 < text_.size() ? 2 : 1;
    for (const QGlyphRun& part : layout_.glyphRuns(static_cast<int>(i), static_cast<int>(n))) {
      const QList<quint32> ids = part.glyphIndexes();
      const QList<QPointF> at = part.positions();
      for (qsizetype r = 0; r < runs_.size(); ++r) {
        if (runs_[r].rawFont() != part.rawFont()) continue;
        for (qsizetype k = 0; k < ids.size() && k < at.size(); ++k) {
          const auto found = where.find(key(r, ids[k], at[k] - QPointF(0, baseline_)));
          const qsizetype g = found != where.end() ? found->second : next_of(r, ids[k]);
          if (g < 0) continue;
          last[static_cast<size_t>(r)] = g;
          auto& [first, end] = chars[static_cast<size_t>(r)][static_cast<size_t>(g)];
          if (first == end) first = i;
          first = std::min(first, i);
          end = std::max(end, i + n);
        }
      }
    }
    i += n - 1;
  }
  return chars;
}

std::vector<std::vector<ShapedText::Span>> ShapedText::spans() const {
  const auto chars = glyph_chars();
  // Clusters: the characters drawn by one glyph belong together, and a
  // character drawn by none (a joiner) to the one before it.
  const qsizetype n = text_.size();
  std::vector<qsizetype> start(static_cast<size_t>(n));
  std::iota(start.begin(), start.end(), 0);
  std::vector<bool> drawn(static_cast<size_t>(n), false);
  for (const auto& run : chars)
    for (const auto& [first, end] : run)
      for (qsizetype c = first; c < end; ++c) drawn[static_cast<size_t>(c)] = true;
  std::vector<qsizetype> reach(static_cast<size_t>(n));  // the end of the cluster from each start
  for (qsizetype c = 0; c < n; ++c) reach[static_cast<size_t>(c)] = c + 1;
  for (const auto& run : chars)
    for (const auto& [first, end] : run)
      if (first < end) reach[static_cast<size_t>(first)] = std::max(reach[static_cast<size_t>(first)], end);
  for (qsizetype c = 0; c < n;) {
    qsizetype end = c + 1;
    for (qsizetype k = c; k < end; ++k) {
      end = std::max(end, reach[static_cast<size_t>(k)]);
      if (k + 1 == end && end < n && (!drawn[static_cast<size_t>(end)] || text_[end].isLowSurrogate()))
        ++end;
    }
    for (qsizetype k = c; k < end; ++k) start[static_cast<size_t>(k)] = c;
    reach[static_cast<size_t>(c)] = end;
    c = end;
  }
  std::vector<std::vector<Span>> spans(chars.size());
  for (size_t r = 0; r < chars.size(); ++r) {
    spans[r].resize(chars[r].size());
    for (size_t g = 0; g < chars[r].size(); ++g) {
      const auto [first, end] = chars[r][g];
      if (first == end) continue;  // shows nothing of the text
      const qsizetype c = start[static_cast<size_t>(first)];
      spans[r][g] = {c, reach[static_cast<size_t>(c)] - c, false};
    }
  }
  // A cluster whose glyphs are one for each of its characters, in their
  // order, reads glyph by glyph.
  for (size_t r = 0; r < chars.size(); ++r)
    for (size_t g = 0; g < chars[r].size();) {
      const Span s = spans[r][g];
      size_t e = g;
      while (e < chars[r].size() && spans[r][e].first == s.first && spans[r][e].count == s.count) ++e;
      bool alone = s.count > 0;
      qsizetype at = s.first;
      for (size_t k = g; k < e && alone; ++k) {
        const auto [first, end] = chars[r][k];
        const qsizetype one = text_[first].isHighSurrogate() ? 2 : 1;  // one character
        alone = first == at && end == first + one;
        at = end;
      }
      if (alone && at == s.first + s.count)
        for (size_t k = g; k < e; ++k)
          spans[r][k] = {chars[r][k].first, chars[r][k].second - chars[r][k].first, true};
      g = e;
    }
  return spans;
}

}  // namespace vurna
