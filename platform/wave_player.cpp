#include "platform/wave_player.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace {
// The real player: Qt Multimedia behind the command set. The media objects are
// made at the first "open" of an existing file on a machine with a sound device,
// so a program that never plays (or has no sound) never starts the media backend.
class MediaWavePlayer : public WavePlayer {
public:
    void Command(const QString& command) override
    {
        const QString c = command.toLower();
        if (c == QLatin1String("stop")) {
            if (player_)
                player_->stop();
        } else if (c == QLatin1String("close")) {
            if (player_) {
                player_->stop();
                player_->setSource(QUrl());
            }
            opened_ = false;
        } else if (c == QLatin1String("open")) {
            opened_ = false;
            if (!QFileInfo(fileName_).isFile() || !Ready())
                return;  // a missing file or no sound device: nothing plays
            player_->setSource(QUrl::fromLocalFile(fileName_));
            opened_ = true;
        } else if (c == QLatin1String("play")) {
            if (opened_ && player_) {
                player_->setPosition(0);
                player_->play();
            }
        }
    }

    void SetFileName(const QString& path) override { fileName_ = path; }

private:
    bool Ready()
    {
        if (player_)
            return true;
        if (unavailable_ || !qApp)
            return false;
        if (QMediaDevices::audioOutputs().isEmpty()) {
            unavailable_ = true;
            return false;
        }
        output_ = new QAudioOutput(qApp);
        player_ = new QMediaPlayer(qApp);
        player_->setAudioOutput(output_);
        return true;
    }

    QString fileName_;
    QPointer<QMediaPlayer> player_;
    QPointer<QAudioOutput> output_;
    bool opened_ = false;
    bool unavailable_ = false;
};

MediaWavePlayer& RealPlayer()
{
    static MediaWavePlayer player;
    return player;
}

WavePlayer* g_player = nullptr;
std::function<void()> g_beepResponder;
}  // namespace

WavePlayer& MMControl1()
{
    return g_player ? *g_player : RealPlayer();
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

void SystemBeep()
{
    if (g_beepResponder)
        g_beepResponder();
    else
        QApplication::beep();
}

void SetBeepResponder(std::function<void()> responder)
{
    g_beepResponder = std::move(responder);
}
