// The main window's wave player (MMControl1): one player for alerts, commentary and
// race cues. A sound is started by "stop", "close", the file name, "open", "pLAY";
// nothing waits for its end. A missing file or no sound device plays nothing.
#pragma once

#include <QString>
#include <functional>

class WavePlayer {
public:
    virtual ~WavePlayer() = default;
    // "stop", "close", "open" or "pLAY"; any other command is ignored.
    virtual void Command(const QString& command) = 0;
    virtual void SetFileName(const QString& path) = 0;
};

// The program's player; tests install a recording one.
WavePlayer& MMControl1();
// Installs a player (tests); nullptr restores the real one. The caller keeps ownership.
void SetWavePlayer(WavePlayer* player);

// Starts a wave file through the full command set on MMControl1.
void StartSound(const QString& path);

// The system beep (sound mode 3). Tests install a responder that counts beeps.
void SystemBeep();
void SetBeepResponder(std::function<void()> responder);
