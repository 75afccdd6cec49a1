#include "output/qt/pdf_font_table.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>

#include "output/pdf/pdf_writer.h"

namespace vurna {

PdfFont::PdfFont(std::string_view name, bool bold, bool italic, bool underline) {
  state_.set_name(name);
  state_.set_bold(bold);
  state_.set_italic(italic);
  state_.set_underline(underline);
}

const PdfFont::Char& PdfFont::glyph(char16_t c) {
  Char& ch = chars_[c];
  if (ch.state != Char::Unknown) return ch;
  ch.state = Char::Engine;
  const QString one(QChar{c});
  QGlyphRun run;
  double advance = 0;
  QtGlyphLayout& layout = state_.glyphs();
  if (!layout.lay_out(one, 0, run) || !layout.width(one, advance)) return ch;
  const QList<quint32> ids = run.glyphIndexes();
  if (ids.size() != 1 || ids[0] > 0xFFFF) return ch;
  ch = {Char::Simple, {static_cast<uint16_t>(ids[0]), c, advance * 1000 / kReferencePixels}};
  return ch;
}

bool PdfFont::glyphs(const QString& text, std::vector<pdf::Glyph>& out) {
  out.clear();
  for (const QChar q : text) {
    const char16_t c = q.unicode();
    if (c > kLast) return false;
    const Char& ch = glyph(c);
    if (ch.state != Char::Simple) return false;
    out.push_back(ch.glyph);
  }
  return true;
}

pdf::FontSource PdfFont::source() {
  const QRawFont raw = QRawFont::fromFont(state_.font());
  pdf::FontSource s;
  if (!raw.isValid()) return s;
  QString name = raw.familyName() + QLatin1Char('-') + raw.styleName();
  name.remove(QLatin1Char(' '));
  s.name = name.toStdString();
  for (const uint32_t tag : pdf::kFontTables) {
    const char tag_name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    const QByteArray bytes = raw.fontTable(tag_name);
    if (!bytes.isEmpty()) s.tables.emplace_back(tag, bytes.toStdString());
  }
  s.italic = raw.style() != QFont::StyleNormal;
  s.fixed_pitch = QFontInfo(state_.font()).fixedPitch();
  return s;
}

bool PdfFont::embeddable() {
  if (embeddable_ < 0) {
    // A style the font file lacks is made up by the font engine when it
    // draws (slanted, emboldened); the file alone would not show it.
    const QRawFont raw = QRawFont::fromFont(state_.font());
    const bool made_up = (state_.font().bold() && raw.weight() < QFont::DemiBold) ||
                         (state_.font().italic() && raw.style() == QFont::StyleNormal);
    embeddable_ = !made_up && source().usable() ? 1 : 0;
  }
  return embeddable_ == 1;
}

void PdfFontTable::set_name(std::string_view name) {
  if (name == std::get<0>(key_)) return;
  std::get<0>(key_).assign(name);
  current_ = nullptr;
}

void PdfFontTable::set_bold(bool on) {
  if (on == std::get<1>(key_)) return;
  std::get<1>(key_) = on;
  current_ = nullptr;
}

void PdfFontTable::set_italic(bool on) {
  if (on == std::get<2>(key_)) return;
  std::get<2>(key_) = on;
  current_ = nullptr;
}

void PdfFontTable::set_underline(bool on) {
  if (on == std::get<3>(key_)) return;
  std::get<3>(key_) = on;
  current_ = nullptr;
}

PdfFont& PdfFontTable::current() {
  if (current_ == nullptr) {
    std::unique_ptr<PdfFont>& f = fonts_[key_];
    if (!f) {
      const auto& [name, bold, italic, underline] = key_;
      f = std::make_unique<PdfFont>(name, bold, italic, underline);
    }
    current_ = f.get();
  }
  current_->state().set_size(points_);
  return *current_;
}

int PdfFontTable::pdf_number(PdfFont& font, pdf::Writer& writer) {
  if (font.number >= 0) return font.number;
  const QRawFont raw = QRawFont::fromFont(font.state().font());
  const auto file = std::make_pair(raw.familyName(), raw.styleName());
  const auto known = files_.find(file);
  font.number = known != files_.end() ? known->second : writer.add_font(font.source());
  files_[file] = font.number;
  return font.number;
}

void PdfFontTable::new_document() {
  for (auto& [key, font] : fonts_) font->number = -1;
  files_.clear();
}

}  // namespace vurna
