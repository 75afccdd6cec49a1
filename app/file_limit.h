// The number of files the process may hold open. Every client connection
// takes one; the usual desktop default of 1024 is soon reached.
#pragma once

namespace vurna {

// Raises the soft limit of open files to the hard limit. Returns the soft
// limit now in force.
long raise_file_limit();

}  // namespace vurna
