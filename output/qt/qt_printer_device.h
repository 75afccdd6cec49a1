// The application's one printer: Qt's QPrinter on the system's print
// spooler (CUPS), or a PDF file.
//
// Painting happens in printer dots; the logical scale maps onto the part of
// the page the device can print on. A document opens with the first drawing
// operation and is handed to the spooler by end_document().
#pragma once

#include <QPrinter>
#include <QString>

#include "output/printer_device.h"
#include "output/qt/qt_drawing_target.h"

namespace vurna {

class QtPrinterDevice : public QtDrawingTarget<PrinterDevice> {
 public:
  // Starts on the system's default printer (the first one when none is
  // marked default), or without a printer when none is installed.
  QtPrinterDevice();
  ~QtPrinterDevice() override;

  // Whether the system has a printer at all (asks the spooler).
  bool printer_available() const;
  // Prints the following documents on the named spooler queue; false when
  // there is no such queue (nothing changes then).
  bool select_printer(const QString& name);
  // Writes the following documents to a PDF file on A4 paper, with the whole
  // page as the drawable area.
  void print_to_pdf(const QString& path);
  // The QPrinter that the printer dialog sets up.
  QPrinter& qprinter() { return printer_; }
  // True while a document is open.
  bool document_open() const;

  // Page set-up
  void set_orientation(int o) override;
  int orientation() const override;
  double page_width_twips() const override;
  double page_height_twips() const override;

  // Printer operations
  void set_fill_transparent() override;
  void box_corners(double x1, double y1, double x2, double y2) override;
  void paint_picture(const Picture& picture, double x, double y) override;
  void new_page() override;
  void end_document() override;
  std::string output_error() const override;
  std::unique_ptr<Picture> load_picture(const std::string& path) override;

 protected:
  QPainter& painter() override;
  QPaintDevice& paint_device() override { return printer_; }
  QSizeF drawable_size() const override;
  double device_dpi() const override;

 private:
  std::string start_failure_text() const;

  QPrinter printer_;
  std::unique_ptr<QPainter> painter_;
  bool has_printer_ = false;
  int pending_orientation_ = 0;  // set while a document was open
  std::string error_;
};

}  // namespace vurna
