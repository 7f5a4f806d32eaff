#include "platform/wave_player.h"

namespace {
// Stands in until the multimedia player is wired: plays nothing.
class SilentPlayer : public WavePlayer {
public:
    void Command(const QString&) override {}
    void SetFileName(const QString&) override {}
};
SilentPlayer g_silent;
WavePlayer* g_player = nullptr;
}  // namespace

WavePlayer& MMControl1()
{
    return g_player ? *g_player : g_silent;
}

void SetWavePlayer(WavePlayer* player)
{
    g_player = player;
}

void StartSound(const QString& path)
{
    WavePlayer& p = MMControl1();
    p.Command("stop");
    p.Command("close");
    p.SetFileName(path);
    p.Command("open");
    p.Command("pLAY");
}
