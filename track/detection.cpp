#include "track/detection.h"

QString HardwareMessage = kMsgNotResponding;
Flag RetryDetection = kFalse;

QString HexWithoutLeadingZeros(int value)
{
    return QString::number(static_cast<uint16_t>(value), 16).toUpper();
}
