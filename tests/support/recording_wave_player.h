// Records every command and file name given to the wave player, and every system
// beep, for the test's lifetime. The log holds commands as given ("stop", "close",
// "open", "pLAY") and file names as "file:" followed by the path.
#pragma once

#include "platform/wave_player.h"

#include <QStringList>

class RecordingWavePlayer : public WavePlayer {
public:
    RecordingWavePlayer()
    {
        SetWavePlayer(this);
        SetBeepResponder([this] { ++beeps; });
    }
    ~RecordingWavePlayer() override
    {
        SetWavePlayer(nullptr);
        SetBeepResponder({});
    }
    RecordingWavePlayer(const RecordingWavePlayer&) = delete;
    RecordingWavePlayer& operator=(const RecordingWavePlayer&) = delete;

    void Command(const QString& command) override { log.append(command); }
    void SetFileName(const QString& path) override
    {
        fileName = path;
        log.append("file:" + path);
    }

    // The files started by "pLAY", in order (the file name in effect at each play).
    QStringList Played() const
    {
        QStringList played;
        QString current;
        for (const QString& entry : log) {
            if (entry.startsWith("file:"))
                current = entry.mid(5);
            else if (entry == "pLAY")
                played.append(current);
        }
        return played;
    }

    QStringList log;
    QString fileName;
    int beeps = 0;
};
