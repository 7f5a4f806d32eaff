/*
 * Turns raw board bytes and lap timing states into the words the diagnostics window shows. The
 * functions keep no state and touch no hardware: the caller reads the bytes and passes them in
 * with the board kind, which settles the lane count and whether a set or a clear bit means a car.
 */
#include "track/diag_texts.h"

#include "core/names_numbers.h"

int DiagLaneCount(DiagBoard board)
{
    return board == DiagBoard::IsaBoard ? 6 : 8;
}

QString TriggerStateText(bool carDetected)
{
    return carDetected ? QStringLiteral(" Car Detected") : QStringLiteral("    No Car");
}

// Wants the byte as read, since the inversion for the ISA board happens here. A byte of 62 gives 1
// on the ISA board, so only lane 1 has a car; on the PCI card the same 62 marks lanes 2 to 6.
QStringList TriggerTexts(DiagBoard board, int sensorByte)
{
    const int lanes = DiagLaneCount(board);
    // The ISA board's sensor inputs are active low; the others report a car as a set bit.
    const int cars = board == DiagBoard::IsaBoard ? (~sensorByte & 63) : (sensorByte & 255);
    QStringList texts;
    for (int k = 1; k <= lanes; ++k)
        texts << TriggerStateText(cars & (1 << (k - 1)));
    return texts;
}

QStringList DetectionTexts(DiagBoard board, int falseStartByte)
{
    QStringList texts;
    if (board == DiagBoard::UsbModule)
        return texts;
    // Only the ISA board's texts depend on the byte: 5 gives power on lanes 1 and 3 and none on
    // the other four.
    const int scan = falseStartByte & 63;
    for (int k = 1; k <= DiagLaneCount(board); ++k) {
        if (board == DiagBoard::IsaBoard)
            texts << ((scan & (1 << (k - 1))) ? QStringLiteral("   Power On")
                                              : QStringLiteral("   No Power"));
        else
            texts << QStringLiteral("  Disabled");
    }
    return texts;
}

QString VoltsText(double volts)
{
    return QStringLiteral("   ") + FormatPattern(volts, u"0.0") + QStringLiteral("  Volts");
}

QString SwitchText(bool on)
{
    return on ? QStringLiteral(" On") : QStringLiteral(" Off");
}

// Bits outside the mask keep their value: WithBits(1, 4, true) is 5 and WithBits(5, 4, false) is 1
// again.
int WithBits(int byte, int bits, bool set)
{
    return set ? (byte | bits) : (byte & ~bits);
}

QString OwnerPriorityText(std::optional<PriorityGrant> grant, OwnerPriorityLack lack)
{
    if (!grant)
        return {};
    switch (*grant) {
    case PriorityGrant::Limits:
        return "Lap timing: real-time priority (system limits)";
    case PriorityGrant::RealtimeKit:
        return "Lap timing: real-time priority (RealtimeKit)";
    // Only this case goes on to the reason below; with either real-time grant, lack is ignored.
    case PriorityGrant::None:
        break;
    }
    switch (lack) {
    case OwnerPriorityLack::NotAnswered:
        return "Lap timing: normal priority (RealtimeKit did not answer in time)";
    case OwnerPriorityLack::NotRunning:
        return "Lap timing: normal priority (RealtimeKit is not running)";
    case OwnerPriorityLack::Refused:
        return "Lap timing: normal priority (RealtimeKit refused it)";
    case OwnerPriorityLack::SteppedDown:
    case OwnerPriorityLack::TakenBack:
        return "Lap timing: normal priority (stepped down by the system)";
    case OwnerPriorityLack::Unknown:
        break;
    }
    return "Lap timing: normal priority";
}

// Starts with a space so that it can be appended directly to a finished sentence.
QString RealTimeHelpPointer()
{
    return QStringLiteral(" How to give it: \"%1\" in the help (F1).").arg(kRealTimeHelpSection);
}

QString OwnerPriorityNotice()
{
    return "Lap times may be a few milliseconds late on a busy PC: this PC gives the lap "
           "timing no real-time priority." +
           RealTimeHelpPointer();
}
