// What every preview window shares with the rest of the application.
#pragma once

#include <string>

#include "output/printer_device.h"
#include "preview/user_dialogs.h"
#include "preview/window_lookup.h"

namespace vurna {

struct PreviewContext {
  PrinterDevice& printer;       // the application's one printer
  UserDialogs& dialogs;         // every dialog and message box goes through it
  const WindowLookup& windows;  // the error list finds its window through it
  std::string command_path;     // report named on the command line; "" in server mode
};

}  // namespace vurna
