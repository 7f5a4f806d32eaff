#include "app/online.h"

#include "core/alert.h"
#include "core/session_clock.h"
#include "core/shared.h"
#include "platform/messagebox.h"
#include "race/race.h"
#include "track/detection.h"
#include "track/hw_found.h"
#include "track/hw_notfound.h"
#include "track/registers.h"

namespace {
bool onlineRunning = false;

class RunningGuard {
public:
    RunningGuard() { onlineRunning = true; }
    ~RunningGuard() { onlineRunning = false; }
};
}  // namespace

void RunOnline(QWidget* parent)
{
    // The dialogs pump events while they test the board: "&Online" must not start again.
    if (onlineRunning)
        return;
    RunningGuard guard;

    if (!ReadPerfFrequency()) {
        PlayAlertSound();
        ShowMessage("This computer doesn't support high-res timers", "Program Aborted",
                    MsgButtons::Ok, MsgIcon::Information, parent);
        return;
    }

    for (;;) {
        RetryDetection = kFalse;
        const int16_t notFound = DetectTrackInterface();
        SetStartLightBits();
        if (notFound == 0)
            break;
        HWnotfound dialog(parent);
        dialog.exec();
        if (!RetryDetection)
            return;
    }

    {
        HWFound dialog(parent);
        dialog.exec();
    }
    if (LanesFound == 0)
        return;  // the card stays open; the next detection closes and opens it again
    if (!PciRegisterMap)
        ExternalControlGamePort = kTrue;

    {
        Race window(parent);
        window.exec();
    }

    if (PciOpen)
        ClosePciCard();
}
