// What a test of the race window needs before it builds the window: a temporary
// program folder with the built-in defaults, the race engine's and the race screen's
// variables at their start values, and a simulated PCI card as the interface.
#pragma once

#include "race/engine/race_engine_state.h"
#include "race/screen/race_screen_shared.h"
#include "support/simulated_boards.h"
#include "support/temp_program_folder.h"
#include "track/registers.h"

#include <memory>

class RaceWindowFixture {
public:
    RaceWindowFixture()
    {
        ResetRaceEngineState();
        ResetRaceScreenShared();
        ClearTrackInterfaceState();
        card = std::make_unique<SimulatedPciCard>();
        card->SelectAsInterface();
    }
    ~RaceWindowFixture() { ClearTrackInterfaceState(); }
    RaceWindowFixture(const RaceWindowFixture&) = delete;
    RaceWindowFixture& operator=(const RaceWindowFixture&) = delete;

    TempProgramFolder folder;
    std::unique_ptr<SimulatedPciCard> card;
};
