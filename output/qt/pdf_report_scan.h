// Whether VURNA's own PDF writer (PdfPrinterDevice) can print a report, decided
// before anything is drawn, so that a report goes to one printer whole.
#pragma once

#include <functional>
#include <string>

namespace vurna {

class Report;

// Why the PDF writer cannot print the report, in words; empty when it can.
// Every item is looked at: a picture that cannot be drawn (the Qt printer
// draws its frame with the reason), a font the writer cannot embed (neither TrueType nor CFF outlines) (the
// font in force, or one the text engine picks for characters it lacks),
// sends the
// report to the Qt printer. Text of any script, tabs and control
// characters are the PDF writer's. A long report takes a while: go_on, when
// given, is asked every few thousand items, and false stops the check
// with a refusal that says so.
std::string pdf_writer_refusal(const Report& report, const std::function<bool()>& go_on = {});

}  // namespace vurna
