// What a test that opens windows needs around each test function: a program folder of
// its own, the message boxes recorded and answered, and the wave player recording
// instead of playing. Members go in reverse order: the player first, the folder last.
#pragma once

#include "support/message_recorder.h"
#include "support/recording_wave_player.h"
#include "support/temp_program_folder.h"

struct WindowTestKit {
    TempProgramFolder folder;
    MessageRecorder messages;
    RecordingWavePlayer player;
};
