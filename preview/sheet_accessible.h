// What a screen reader finds on the sheet: besides its name ("Page 2 of 5"),
// the page's text in reading order and the selection in it, through Qt's
// accessible text interface.
#pragma once

namespace vurna {

// Makes every sheet answer with its text; done once, by the first sheet.
void install_sheet_accessibility();

}  // namespace vurna
