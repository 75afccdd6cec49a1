// Where a file dialog may start: only in an ordinary folder, one the user
// can read and list on a file system that holds files. The kernel's own
// trees (/proc, /sys, /dev and their kind) are never one: a file dialog that
// lists them can block on a special file and hang the whole program.
#pragma once

#include <QString>

namespace vurna {

bool is_ordinary_folder(const QString& path);

// wanted when it is an ordinary folder, else the user's home folder, else
// the program's folder, else "" (the dialog's own choice).
QString dialog_start_folder(const QString& wanted);

}  // namespace vurna
