// What the dialogs of printing and of the report files come back with, and
// the printer dialog. Plain C++: the Qt dialogs live in output/qt/ and in
// the preview's UserDialogs; tests answer through the same types.
#pragma once

#include <string>

namespace vurna {

// How a dialog ended: accepted, cancelled by the user, or failed (it could
// not be shown or could not set anything up) with the reason.
struct [[nodiscard]] DialogOutcome {
  enum Kind { Accepted, Cancelled, Failed };
  Kind kind = Cancelled;
  std::string description;  // what went wrong, for Failed
};

// A file dialog's outcome and, for Accepted, the file chosen (UTF-8).
struct [[nodiscard]] FileChoice : DialogOutcome {
  std::string path;
};

// The printer dialog of one printer, handed to it when the dialog is made;
// modal. On Accepted the chosen printer (and its set-up) is in force on that
// printer for the output that follows.
class PrinterDialog {
 public:
  virtual ~PrinterDialog() = default;
  virtual DialogOutcome run() = 0;
};

// A dialog that accepts at once, for printing without asking anyone (a PDF
// file or a named queue chosen beforehand).
class AcceptingPrinterDialog : public PrinterDialog {
 public:
  DialogOutcome run() override { return {DialogOutcome::Accepted, {}}; }
};

}  // namespace vurna
