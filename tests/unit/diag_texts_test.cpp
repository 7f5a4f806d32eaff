// The diagnostics windows' texts and typed values, without a window or a board.
#include "core/names_numbers.h"
#include "track/diag_texts.h"
#include "track/diagnostic_input.h"

#include <QLocale>
#include <gtest/gtest.h>

// The length of each list counts too: eight texts for the PCI card and the USB module, six for the
// ISA board. ISA byte 0x3E is binary 0011 1110, so only bit 0 is clear and only the first lane
// shows a car; 0xC0 has bits 0 to 5 clear and shows six.
TEST(DiagTexts, TriggerColumnFollowsEachBoardsSensorSense)
{
    const QString car = " Car Detected", none = "    No Car";
    struct Case { DiagBoard board; int byte; QStringList expected; };
    const Case cases[] = {
        // The PCI card's register and the USB module's byte 1: a set bit is a car.
        {DiagBoard::PciCard, 0x01, {car, none, none, none, none, none, none, none}},
        {DiagBoard::PciCard, 0x81, {car, none, none, none, none, none, none, car}},
        {DiagBoard::UsbModule, 0x01, {car, none, none, none, none, none, none, none}},
        {DiagBoard::UsbModule, 0x00, {none, none, none, none, none, none, none, none}},
        // The ISA board's inputs are active low, six lanes; bits 6 and 7 mean nothing.
        {DiagBoard::IsaBoard, 0x3E, {car, none, none, none, none, none}},
        {DiagBoard::IsaBoard, 0xFF, {none, none, none, none, none, none}},
        {DiagBoard::IsaBoard, 0xC0, {car, car, car, car, car, car}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriggerTexts(c.board, c.byte), c.expected) << int(c.board) << " " << c.byte;
}

TEST(DiagTexts, DetectionColumnWithoutVoltages)
{
    // 0xC5 is binary 1100 0101: bits 0 and 2 put power on the first and third lanes, and the set
    // bits 6 and 7 add no entries.
    EXPECT_EQ(DetectionTexts(DiagBoard::IsaBoard, 0xC5),
              QStringList({"   Power On", "   No Power", "   Power On", "   No Power",
                           "   No Power", "   No Power"}));
    // Even with all bits set the PCI card gives eight disabled lanes, and the USB module gives no
    // list at all.
    EXPECT_EQ(DetectionTexts(DiagBoard::PciCard, 0xFF), QStringList(8, "  Disabled"));
    EXPECT_TRUE(DetectionTexts(DiagBoard::UsbModule, 0xFF).isEmpty());
}

TEST(DiagTexts, VoltsAndSwitchTexts)
{
    SetRegionalLocale(QLocale::c());
    EXPECT_EQ(VoltsText(10.0), "   10.0  Volts");
    EXPECT_EQ(VoltsText(0.0), "   0.0  Volts");
    EXPECT_EQ(VoltsText(25.0), "   25.0  Volts");
    SetRegionalLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(VoltsText(9.8), "   9,8  Volts");  // display texts follow the regional format
    // Back to the C locale, so the German format does not reach whatever runs next.
    SetRegionalLocale(QLocale::c());
    EXPECT_EQ(SwitchText(true), " On");
    EXPECT_EQ(SwitchText(false), " Off");
    // Only the masked bit changes: 0x05 without 0x04 is 0x01, and 0x01 with 0x40 is 0x41.
    EXPECT_EQ(WithBits(0x05, 0x04, false), 0x01);
    EXPECT_EQ(WithBits(0x01, 0x40, true), 0x41);
}

TEST(DiagnosticInput, TypedHexAndTimerValues)
{
    // An empty field reads as 0, while text that is no hex number gives nullopt, so callers can
    // tell the two apart. The top is 0xFFFF; 10000 is 65536, one too many.
    EXPECT_EQ(ParseHexAddress("B"), 11);
    EXPECT_EQ(ParseHexAddress(" 306 "), 0x306);
    EXPECT_EQ(ParseHexAddress(""), 0);
    EXPECT_EQ(ParseHexAddress("ffff"), 0xFFFF);
    EXPECT_EQ(ParseHexAddress("10000"), std::nullopt);
    EXPECT_EQ(ParseHexAddress("G1"), std::nullopt);
    EXPECT_EQ(ParseHexAddress("-1"), std::nullopt);

    EXPECT_EQ(ParseHexByte("0F"), 15);
    EXPECT_EQ(ParseHexByte("f0"), 0xF0);
    EXPECT_EQ(ParseHexByte("FF"), 255);
    EXPECT_EQ(ParseHexByte(""), 0);
    EXPECT_EQ(ParseHexByte("100"), std::nullopt);
    EXPECT_EQ(ParseHexByte("USB Not ready"), std::nullopt);

    // The interval is decimal, from 1 to 65535. Unlike the hex fields, an empty text is refused
    // here and not taken as 0.
    EXPECT_EQ(ParseTimerInterval("1"), 1);
    EXPECT_EQ(ParseTimerInterval(" 250 "), 250);
    EXPECT_EQ(ParseTimerInterval("65535"), 65535);
    EXPECT_EQ(ParseTimerInterval("0"), std::nullopt);
    EXPECT_EQ(ParseTimerInterval("65536"), std::nullopt);
    EXPECT_EQ(ParseTimerInterval(""), std::nullopt);
    EXPECT_EQ(ParseTimerInterval("1.5"), std::nullopt);

    EXPECT_EQ(HexText(0x1C0), "1C0");
    EXPECT_EQ(HexText(0), "0");
}
