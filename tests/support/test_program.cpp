/*
 * Passes straight through to the platform and app set-up, fonts first.
 */
#include "support/test_program.h"

#include "app/window_wiring.h"
#include "platform/fonts.h"

void PrepareTestProgram()
{
    InstallFontSubstitutes();
    WireWindowOpeners();
}
