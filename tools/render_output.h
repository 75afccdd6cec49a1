// vurna-render's outputs that need Qt: a PDF, PNG sheets and a printout.
#pragma once

#include "tools/render_options.h"

namespace vurna::render {

// Sets up the Qt application (without a display, the offscreen platform)
// and runs the PDF, PNG or print mode of the options.
int run_qt_output(const Options& options, int argc, char** argv);

}  // namespace vurna::render
