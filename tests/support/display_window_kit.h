// What a result display window's test needs around it: a program folder, recorders
// of message boxes, printouts and pop-up menus, the wall clock fixed at 5 March 2024
// 14:30, and the settings the displays read set to a small known state (day-first
// dates, the normal screen, eight named lanes, driver "Ann", class "GT"). Each test
// sets its own date range.
#pragma once

#include "core/names_numbers.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/popup_recorder.h"
#include "support/recording_print_surface.h"
#include "support/temp_program_folder.h"

struct DisplayWindowKit {
    // Members go in reverse order: the clock first, the folder last.
    TempProgramFolder folder;
    MessageRecorder messages;
    PrintRecorder printer;
    PopupRecorder popups;
    FixedWallClock clock{2024, 3, 5, 14, 30};

    DisplayWindowKit()
    {
        DateOrder = 0;
        FullScreenLayout = kFalse;
        ScreenAtLeast1024 = kFalse;
        ClearResultRows();
        LaneNames = {"Red", "White", "Blue", "Yellow", "Green", "Black", "Orange", "Purple", ""};
        RangeEndDate = "31/12/2024";
        DriverFilter = "Ann";
        CurrentClassName = "GT";
    }
};
