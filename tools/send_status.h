// vurna-send's exit statuses (sysexits values), one table for the help
// text, the manual and the README.
#pragma once

namespace vurna::send {

enum Exit {
  kOk = 0,          // VURNA confirmed every command sent
  kUsage = 64,      // usage error
  kDataErr = 65,    // the input cannot be sent as it is
  kNoInput = 66,    // a file cannot be read
  kNoServer = 69,   // no VURNA server is running (and --start could not start one)
  kInternal = 70,   // an internal error
  kOsErr = 71,      // the system refused a resource (memory, a socket)
  kLost = 74,       // the connection was lost
  kRefused = 75,    // VURNA refused the conversation
  kMismatch = 76,   // VURNA confirmed another count, or answered ERROR
  kUnsafe = 77,     // the runtime folder or the server is not the user's own
  kTimeout = 124,   // VURNA did not answer within --timeout (as timeout(1) ends)
};

// Prints "vurna-send: <message>" on stderr and returns status.
int fail(int status, const char* message);

}  // namespace vurna::send
