/*
 * Sets up the race dialog in dependency order, controls, then handlers, then the load, and undoes
 * its application-wide effects on destruction.
 */
#include "race/race.h"

#include "platform/end_signals.h"
#include "race/screen/race_screen_shared.h"
#include "track/board_owner.h"
#include "track/usb_owner.h"

#include <QApplication>
#include <QPushButton>

Race::Race(QWidget* parent) : QDialog(parent)
{
    CreateControls();
    ConnectClick(Mseq, &Race::Mseq_Click);
    ConnectRaceRulesHandlers();
    ConnectSessionHandlers();
    ConnectSequenceHandlers();
    // Settings the load turned off for this interface are put back when it closes.
    connect(this, &QDialog::finished, this, &Race::RestoreForcedSettings);
    InstallInputFilter();
    lightsOffAtEnd_ = std::make_unique<EndStep>([this] { AllLightsOff(); });
    Race_Load();
}

Race::~Race()
{
    // The step's callback captures this, so it is dropped while the window is still whole.
    lightsOffAtEnd_.reset();
    // Covers a dialog destroyed without having emitted finished.
    RestoreForcedSettings();
    if (inputFilter_ != nullptr)
        qApp->removeEventFilter(inputFilter_);
}
