// The font of a drawing target: name, size in points and styles. The QFont
// and its metrics are built again only when one of them changes (or the
// device's resolution does), not for every text drawn.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <optional>
#include <string>
#include <string_view>

class QPaintDevice;

namespace vurna {

// Point sizes are brought into what the devices render sensibly.
inline constexpr double kMinFontPoints = 0.25;
inline constexpr double kMaxFontPoints = 1638;

class QtFontState {
 public:
  void set_name(std::string_view name);
  void set_size(double points);
  void set_bold(bool on);
  void set_italic(bool on);
  void set_underline(bool on);

  // The font for device, and its metrics on that device.
  const QFont& font(const QPaintDevice& device);
  const QFontMetricsF& metrics(const QPaintDevice& device);
  // Grows each time the font is built anew.
  unsigned serial() const { return serial_; }

 private:
  void refresh(const QPaintDevice& device);

  std::string name_ = "Arial";
  double points_ = 10;
  bool bold_ = false, italic_ = false, underline_ = false;
  bool dirty_ = true;
  int built_dpi_ = 0;
  unsigned serial_ = 0;
  QFont font_;
  std::optional<QFontMetricsF> metrics_;
};

}  // namespace vurna
