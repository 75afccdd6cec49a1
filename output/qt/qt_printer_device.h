// The application's one printer: a PDF file, or a queue of the system's
// print spooler (CUPS).
//
// Every document is drawn into a PDF: straight into the chosen file, or into
// an unnamed file (readable by this user only) that end_document() hands to
// the spooler through libcups, checking its answer. A report that VURNA's
// own PDF writer can draw (pdf_writer_refusal) is handed by
// document_device() to a PdfPrinterDevice, which writes it to the same file
// or queue with the same set-up and options; only the others are drawn by
// Qt's PDF writer here. The file appears only when every byte of it reached
// the disk (see OutputFile); a failure leaves an earlier file as it was.
//
// Painting happens in printer dots; the logical scale maps onto the part of
// the page the device can print on: the whole page of a PDF file, the page
// within the printer's own minimum margins on a queue. The QPrinter holds the
// set-up that the printer dialog chooses (queue, paper, orientation, copies).
#pragma once

#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <memory>

#include "output/printer_device.h"
#include "output/qt/qt_drawing_target.h"

class QFile;
class QIODevice;
class QPdfWriter;

namespace vurna {

class OutputFile;
class OutputFileDevice;
class PdfPrinterDevice;

// The paper's width and height in twips in the orientation; A4 exactly as
// the page set-up's own constants give it.
QSizeF paper_twips(const QPageSize& paper, int orientation);

class QtPrinterDevice : public QtDrawingTarget<PrinterDevice> {
 public:
  // Starts on the default printer (see default_queue()), or without a
  // printer when there is none: then nothing goes to a queue until one is
  // named or chosen in the dialog.
  QtPrinterDevice();
  ~QtPrinterDevice() override;

  // Whether the system has a printer at all (asks the spooler).
  bool printer_available() const;
  // Why no printer was chosen at the start ("" when the default was): no
  // printer at all, no default, or PRINTER naming none; with the queues.
  const std::string& default_refusal() const { return default_refusal_; }
  // Prints the following documents on the named spooler queue; false when
  // there is no such queue (nothing changes then).
  bool select_printer(const QString& name);
  // Writes the following documents to a PDF file ("-": standard output) on
  // the given paper, with the whole page as the drawable area.
  void print_to_pdf(const QString& path, QPageSize::PageSizeId paper = QPageSize::A4);
  // The QPrinter that the printer dialog sets up.
  QPrinter& qprinter() { return printer_; }
  // True while a document is open.
  bool document_open() const;
  // The pages, copies and collation of the next document.
  void set_print_choice(const PrintChoice& choice) { choice_ = choice; }
  // The spooler's id of the last job handed over ("QUEUE-7"); empty when
  // the last document went to a file or failed.
  std::string last_job() const { return last_delivery().job; }
  // The report page on show, and the report's page count, for a dialog that
  // offers the current page and page ranges.
  void set_document_pages(int32_t current, int32_t count) override {
    current_page_ = current;
    page_count_ = count;
  }
  int32_t current_page() const { return current_page_; }
  int32_t page_count() const { return page_count_; }

  // Page set-up
  void set_orientation(int o) override;
  int orientation() const override;
  double page_width_twips() const override;
  double page_height_twips() const override;

  // Printer operations
  void set_fill_transparent() override;
  void box_corners(double x1, double y1, double x2, double y2) override;
  void paint_picture(const Picture& picture, double x, double y) override;
  void open_document() override { painter(); }
  void new_page() override;
  void end_document() override;
  void abandon_document() override;
  std::string output_error() const override;
  Delivery last_delivery() const override;
  PrinterDevice& document_device(const Report& report, const std::function<bool()>& go_on) override;
  PrintChoice print_choice() const override { return choice_; }
  bool makes_copies() const override;
  void set_document_name(const std::string& name) override { name_ = name; }
  std::unique_ptr<Picture> load_picture(const std::string& path) override;

 protected:
  QPainter& painter() override;
  QPaintDevice& paint_device() override;
  QSizeF drawable_size() const override;
  double device_dpi() const override;

 private:
  bool to_file() const;
  bool begin_document();
  QPageLayout document_layout() const;
  // The document's layout in the orientation.
  QPageLayout document_layout(int orientation);
  void finish_document(bool hand_over);
  QIODevice* open_sink();
  void hand_to_spooler(int pdf);

  QPrinter printer_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<OutputFileDevice> file_device_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<PdfPrinterDevice> own_;  // draws the last document, when it could
  std::unique_ptr<QFile> spool_file_;  // a job for a queue, written here
  int spool_fd_ = -1;                   // and handed over from here
  std::string default_refusal_;
  int pending_orientation_ = 0;  // set while a document was open
  PrintChoice choice_;
  std::string name_;
  std::string error_;
  std::string last_job_;
  int32_t current_page_ = 1, page_count_ = 1;
};

}  // namespace vurna
