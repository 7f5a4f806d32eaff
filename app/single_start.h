// One program per program folder at start-up.
#pragma once

#include <QString>

class ProgramFolderLock;

// The exit status of a start that found the program already running in its folder.
inline constexpr int kAlreadyRunningStatus = 1;

// Takes the program folder's lock before anything of the folder is read or written.
// False when another program holds it: the director has been told which folder, and
// nothing was changed. A folder where no lock can be had starts without one.
bool StartsAloneIn(const QString& folder, ProgramFolderLock& lock);
