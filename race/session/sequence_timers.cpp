// The two timers that act for the race director between heats: the countdown that
// closes a completed heat, calls up the next one or starts the waiting heat (Timer4,
// every second), and the watch of the remote button while a session is paused (Timer3,
// every 100 ms). Each switches itself off before anything that can show a box, open a
// window or close the race window, and a tick never runs inside another: a message
// box's event loop must not stack ticks or USB reads. While any message box is open a
// tick does nothing: the countdown holds its seconds until the box is answered, and a
// press of the remote button behind the box is not taken.
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/picture_panel.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "race/screen/race_screen_shared.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Clears a running flag when the tick's handler returns, however it returns.
class TickGuard {
public:
    explicit TickGuard(bool& running) : running_(running) { running_ = true; }
    ~TickGuard() { running_ = false; }
    TickGuard(const TickGuard&) = delete;
    TickGuard& operator=(const TickGuard&) = delete;

private:
    bool& running_;
};

QString CountdownRowText(int seconds)
{
    return QString::number(seconds) + QString(13, u' ');
}

}  // namespace

void Race::StartCountdown(int mode, int seconds)
{
    st.CountdownSeconds = static_cast<int16_t>(seconds);
    st.CountdownMode = static_cast<int16_t>(mode);
    DrawInfoLine(CountdownRowText(seconds), 9);
    WriteGridCell(Racegrid, 9, 0, "Time Interval");
    if (mode == 2) {
        Picture3->show();
        Picture3->raise();
        Picture3->SetBackColor(Qt::white);
        Picture3->SetFontSizePoints(12);
        QApplication::processEvents();
        DrawClockCaption("Time Interval ");
        DrawCountdown();
    }
    Timer4->start(1000);
}

bool Race::HoldCountdown()
{
    if (!Timer4->isActive())
        return false;
    Timer4->stop();
    DrawInfoLine("Paused", 9);
    return true;
}

void Race::ResumeHeldCountdown()
{
    Timer4->start(1000);
    DrawInfoLine(CountdownRowText(st.CountdownSeconds), 9);
}

void Race::Timer4_Timer()
{
    // A tick already queued when the countdown was stopped does nothing.
    if (st.CountdownTickRunning || !Timer4->isActive() || MessageBoxOpen())
        return;
    TickGuard guard(st.CountdownTickRunning);
    if (st.CountdownSeconds > 0) {
        st.CountdownSeconds = static_cast<int16_t>(st.CountdownSeconds - 1);
        if (st.CountdownMode == 2)
            DrawCountdown();
        DrawInfoLine(CountdownRowText(st.CountdownSeconds), 9);
        return;
    }
    Timer4->stop();
    WriteGridCell(Racegrid, 9, 0, "Race Status");
    switch (st.CountdownMode) {
    case 0:
        DrawInfoLine("Completed       ", 9);
        SessionStateText = "Completed";
        frame_exit_Click();
        break;
    case 1:
        DrawInfoLine("Completed       ", 9);
        SessionStateText = "Completed";
        runbox_Click();
        break;
    case 2:
        Picture3->hide();
        Picture3->SetFontSizePoints(12);
        ContinueSession();
        break;
    default:
        break;
    }
}

void Race::Timer3_Timer()
{
    if (st.RemoteTickRunning || !Timer3->isActive())
        return;
    if (MessageBoxOpen()) {
        // After the box the button must be seen up, then pressed and let go again.
        st.ExternalButtonState = 0;
        return;
    }
    TickGuard guard(st.RemoteTickRunning);
    if (UsbInUse == kTrue) {
        ReadUsbReport();
        if (UsbTimedOut == kTrue) {
            // The link is gone: one message, then the window closes.
            Timer3->stop();
            if (USB_Exit())
                CloseAfterLinkLoss();
            return;
        }
    }
    const bool pressed = ReadSwitchInput() == 0;
    switch (st.ExternalButtonState) {
    case 0:
        if (!pressed)
            st.ExternalButtonState = 1;
        break;
    case 1:
        if (pressed)
            st.ExternalButtonState = 2;
        break;
    case 2:
        if (!pressed) {
            Timer3->stop();
            Frame_start->setText(RemoteStopEnabled == kTrue
                                     ? "Click Right Mouse  or P To Pause or Press External Button"
                                     : "Click Right Mouse  or P To Pause");
            Frame_start->hide();
            ContinueSession();
        }
        break;
    default:
        break;
    }
}
