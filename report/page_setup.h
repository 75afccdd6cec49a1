// What the command language needs of the printer: SETPAGE turns it and reads
// its page size back. The output layer's PrinterDevice provides this; tools
// and tests without a printer use StandInPrinter.
#pragma once

namespace vurna {

inline constexpr int kPortrait = 1;
inline constexpr int kLandscape = 2;

// A4 in twips, the page size used when no printer is available.
inline constexpr double kA4WidthTwips = 11906;
inline constexpr double kA4HeightTwips = 16838;

class PrinterPageSetup {
 public:
  virtual ~PrinterPageSetup() = default;
  virtual void set_orientation(int o) = 0;  // 1 portrait, 2 landscape
  virtual int orientation() const = 0;
  // Page size in twips for the current orientation.
  virtual double page_width_twips() const = 0;
  virtual double page_height_twips() const = 0;
};

// A printer stand-in with a fixed portrait page size (A4 by default) that
// swaps width and height when turned to landscape.
class StandInPrinter : public PrinterPageSetup {
 public:
  StandInPrinter(double portrait_width = kA4WidthTwips, double portrait_height = kA4HeightTwips)
      : width_(portrait_width), height_(portrait_height) {}
  void set_orientation(int o) override { orientation_ = o == kLandscape ? kLandscape : kPortrait; }
  int orientation() const override { return orientation_; }
  double page_width_twips() const override { return orientation_ == kLandscape ? height_ : width_; }
  double page_height_twips() const override { return orientation_ == kLandscape ? width_ : height_; }

 private:
  double width_, height_;
  int orientation_ = kPortrait;
};

}  // namespace vurna
