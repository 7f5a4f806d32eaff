#include "app/single_start.h"

#include "platform/folder_lock.h"
#include "platform/messagebox.h"

bool StartsAloneIn(const QString& folder, ProgramFolderLock& lock)
{
    if (lock.Take(folder) != FolderLockResult::HeldElsewhere)
        return true;
    // No alert sound: its setting is in the folder's settings file, which this start
    // must not read.
    ShowMessage("Race Management Software is already running from this folder:\n" + folder,
                "Program Already Running", MsgButtons::Ok, MsgIcon::Information);
    return false;
}
