// What a screen reader finds in the thumbnail panel: a list with one item a
// page, named "Page n", where its thumbnail stands, the page on show
// selected.
#pragma once

namespace vurna {

// Makes every thumbnail panel answer as a list; done once, by the first.
void install_thumbnail_accessibility();

}  // namespace vurna
