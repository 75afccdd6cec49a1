// Which installed family draws a report's font name.
//
// Asking the font system about a name it does not know costs a fraction of
// a millisecond (it sorts every installed font against the name), so a
// report with many thousands of made-up names would take minutes to draw.
// Names of installed families are found in a table built once; any other
// name (an alias such as Arial, or no font at all) is asked about once and
// remembered. Within one drawing (a sheet, a printed page) only the first
// kNamesPerDrawing such names are asked about: later ones are drawn in the
// family the font system gives names it does not know. The cost of a
// drawing is bounded that way, and the same page comes out the same on the
// sheet and on paper.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vurna {

class QtFontFamilies {
 public:
  static constexpr size_t kNamesPerDrawing = 128;

  // The family that draws name.
  QString family(std::string_view name);
  // A new drawing begins: the names asked about start over.
  void start_drawing() { asked_.clear(); }

  // The family that the font system gives a name it does not know.
  static const QString& fallback_family();

 private:
  std::unordered_set<std::string> asked_;  // this drawing's names beyond the installed
};

}  // namespace vurna
