// What every test program does before its first test, as main() does for the program:
// the font stand-ins, and the windows put in place behind the openers of the windows
// below them, so a window opened in a test opens its children as in the program.
#pragma once

void PrepareTestProgram();
