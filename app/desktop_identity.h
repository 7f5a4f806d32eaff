// How the desktop knows the program: its icon on every window and the name of the
// menu entry that scripts/desktop-entry.sh writes for its program folder.
#pragma once

#include <QString>

// The menu entry's name without ".desktop" (the app id on Wayland) for the program in
// a folder: "kestrun-" and the first 12 hexadecimal digits of the SHA-256 of the
// folder's absolute path, symbolic links resolved, as the bytes the file system
// names it by. Each program folder has an entry of its own, and installing into the
// same folder again replaces it. scripts/desktop-entry.sh names the file by the same
// rule; tests/unit/desktop_identity_test.cpp checks that both agree.
QString DesktopFileName(const QString& folder);

// The program's icon, built into the program: the same picture as "kestrun.png" in
// the program folder, which the menu entry names.
inline constexpr char kProgramIconResource[] = ":/kestrun.png";

// Gives every window of the program its icon and tells the desktop the name of the
// program folder's menu entry. Call it once the application object exists.
void InstallDesktopIdentity(const QString& folder);
