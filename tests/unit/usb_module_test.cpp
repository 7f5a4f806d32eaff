#include "support/simulated_boards.h"
#include "support/track_fixture.h"
#include "track/usb_link.h"
#include "track/usb_module.h"

#include <gtest/gtest.h>

using UsbModule = TrackTest;

TEST_F(UsbModule, OpensOnlyTheModuleWithItsIds)
{
    SimulatedUsbModule usb;
    usb.SetIds(0x046D, 0xC52B);
    EXPECT_EQ(OpenUsbInterface(), kFalse);
    EXPECT_EQ(UsbFound, kFalse);

    usb.SetIds(0x0925, 0x7001);
    usb.SetReportLengths({9, 8});
    EXPECT_EQ(OpenUsbInterface(), kTrue);
    EXPECT_EQ(UsbFound, kTrue);
    EXPECT_EQ(UsbInputReportLength, 9);
    EXPECT_EQ(UsbOutputReportLength, 8);
    EXPECT_FALSE(UsbDevicePath.isEmpty());

    usb.Unplug();
    EXPECT_EQ(OpenUsbInterface(), kFalse);
    EXPECT_EQ(UsbFound, kFalse);
}

TEST_F(UsbModule, UnknownReportLengthsAreTakenAsEightBytes)
{
    SimulatedUsbModule usb;
    usb.SetReportLengths({0, 0});
    ASSERT_EQ(OpenUsbInterface(), kTrue);
    EXPECT_EQ(UsbInputReportLength, 8);
    EXPECT_EQ(UsbOutputReportLength, 8);
}

TEST_F(UsbModule, ReceivedByteKIsStoredAtKPlusOne)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    usb.SetCarOnSensor(0, true);
    usb.SetCarOnSensor(5, true);
    usb.SetLaneVoltage(0, 77);
    usb.SetPowerControlFitted(false);

    ReadUsbReport();
    ASSERT_EQ(UsbInReport.size(), 8u);
    EXPECT_EQ(UsbInReport[0], 0);
    EXPECT_EQ(UsbInReport[1], 0x21);         // lanes 1 and 6
    EXPECT_EQ(UsbInReport[2], 0x80 | 0x10 | 1);  // valid, no power control, lane 1
    EXPECT_EQ(UsbInReport[3], 77);
    for (int k = 4; k < 8; ++k)
        EXPECT_EQ(UsbInReport[k], 0) << k;
    EXPECT_EQ(UsbTimedOut, kFalse);
}

TEST_F(UsbModule, BufferHoldsAtLeastEightBytesZeroBeyondWhatArrived)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    usb.SetCarOnSensor(1, true);

    usb.SetInputBytesSent(2);  // a short report: sensors and status only
    UsbInputReportLength = 3;
    UsbInReport.assign(20, 0xEE);
    ReadUsbReport();
    ASSERT_EQ(UsbInReport.size(), 8u);
    EXPECT_EQ(UsbInReport[1], 2);
    EXPECT_EQ(UsbInReport[2] & 0x80, 0x80);
    for (int k = 3; k < 8; ++k)
        EXPECT_EQ(UsbInReport[k], 0) << k;

    usb.SetInputBytesSent(11);  // a longer report than the buffer: cut, never overrun
    UsbInputReportLength = 10;
    ReadUsbReport();
    ASSERT_EQ(UsbInReport.size(), 10u);
    EXPECT_EQ(UsbInReport[1], 2);
}

TEST_F(UsbModule, AnalogueValuesNameTheLanesInTurn)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    usb.SetAnalogueLanes(3);
    for (int lane = 0; lane < 3; ++lane)
        usb.SetLaneVoltage(lane, uint8_t(100 + lane));
    for (int lane : {1, 2, 3, 1, 2}) {
        ReadUsbReport();
        EXPECT_EQ(UsbInReport[2] & 0x0F, lane);
        EXPECT_EQ(UsbInReport[3], 99 + lane);
    }
    usb.SetAnalogueLanes(0);
    ReadUsbReport();
    EXPECT_EQ(UsbInReport[2] & 0x0F, 0);  // no lane named
}

TEST_F(UsbModule, InvalidReportThenValidReport)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    usb.SendInvalidReports(1);
    ReadUsbReport();
    EXPECT_EQ(UsbInReport[2] & 0x80, 0);
    EXPECT_EQ(UsbTimedOut, kFalse);  // an invalid report is no lost link
    ReadUsbReport();
    EXPECT_EQ(UsbInReport[2] & 0x80, 0x80);
    EXPECT_EQ(UsbInReport[1], 0);  // no car on any lane
    EXPECT_EQ(UsbFound, kTrue);
}

TEST_F(UsbModule, UnpluggedMidRunTheReadFailsAtOnceAndClosesTheLink)
{
    SimulatedUsbModule usb;
    usb.SetAccessCost(&clock, 1'000'000);
    usb.SelectAsInterface();
    usb.UnplugAfterReports(2);
    usb.SetCarOnSensor(0, true);
    ReadUsbReport();
    ReadUsbReport();
    EXPECT_EQ(UsbInReport[1], 1);

    const int64_t before = clock.NowMs();
    ReadUsbReport();
    EXPECT_EQ(clock.NowMs(), before);  // no wait: the device answered at once
    EXPECT_EQ(UsbTimedOut, kTrue);
    EXPECT_EQ(UsbFound, kFalse);
    EXPECT_FALSE(usb.IsOpen());
    EXPECT_EQ(UsbInReport, std::vector<uint8_t>(8, 0));

    // Until a new detection: reads fail again at once, writes have no effect.
    UsbTimedOut = kFalse;
    ReadUsbReport();
    EXPECT_EQ(UsbTimedOut, kTrue);
    usb.ClearLog();
    WriteUsbReport();
    EXPECT_TRUE(usb.Writes().empty());

    usb.Replug();
    usb.SelectAsInterface();
    EXPECT_EQ(UsbFound, kTrue);
    ReadUsbReport();
    EXPECT_EQ(UsbTimedOut, kFalse);
    EXPECT_EQ(UsbInReport[1], 1);
}

TEST_F(UsbModule, SilentModuleTimesOutAfter600Ms)
{
    SimulatedUsbModule usb;
    usb.SetAccessCost(&clock, 0);
    usb.SelectAsInterface();
    usb.SetSilent(true);
    const int64_t before = clock.NowMs();
    ReadUsbReport();
    EXPECT_EQ(clock.NowMs() - before, 600);
    EXPECT_EQ(UsbTimedOut, kTrue);
    EXPECT_EQ(UsbFound, kFalse);
    EXPECT_FALSE(usb.IsOpen());
}

TEST_F(UsbModule, WriteSendsEightBytesWithReportIdZero)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    clock.SetMs(5000);
    UsbOutReport = {7, 1, 2, 3, 0, 0, 0, 255};
    WriteUsbReport();
    ASSERT_EQ(usb.Writes().size(), 1u);
    EXPECT_EQ(usb.Writes()[0].bytes, (std::array<uint8_t, 8>{0, 1, 2, 3, 0, 0, 0, 255}));
    EXPECT_EQ(usb.Writes()[0].Ms(), 5000);
    EXPECT_EQ(UsbOutReport[0], 0);
}

TEST_F(UsbModule, DrainDropsQueuedReportsOnly)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    usb.QueueStaleReports(5);
    EXPECT_EQ(DrainUsbReports(), 5);
    EXPECT_EQ(DrainUsbReports(), 0);
    ReadUsbReport();
    EXPECT_EQ(UsbInReport[1], 0);  // the live state, not the stale cars
    EXPECT_EQ(UsbFound, kTrue);
}

TEST_F(UsbModule, SensorResetAndDriveThroughTheOutputReport)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();

    // Lane count: byte 1 drives the lanes while byte 3 holds 4.
    usb.SetLanesWired(5);
    UsbOutReport[1] = 255;
    UsbOutReport[3] = 4;
    WriteUsbReport();
    ReadUsbReport();
    EXPECT_EQ(UsbInReport[1], 0x1F);
    UsbOutReport[3] = 0;
    WriteUsbReport();
    ReadUsbReport();
    EXPECT_EQ(UsbInReport[1], 0);

    // Re-arming: a lane's bit in byte 1 resets its latch once the car has gone.
    usb.PassCar(2);
    ReadUsbReport();
    EXPECT_EQ(UsbInReport[1], 4);
    usb.SetCarOnSensor(3, true);
    UsbOutReport[1] = 8 | 4;
    WriteUsbReport();
    UsbOutReport[1] = 0;
    WriteUsbReport();
    ReadUsbReport();
    EXPECT_EQ(UsbInReport[1], 8);  // lane 4's car is still there
}

TEST(UsbReportDescriptor, LengthsCountTheReportIdByte)
{
    // Vendor page, 7 input bytes and 7 output bytes, no report ids.
    const std::vector<uint8_t> plain{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00,
                                     0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x07, 0x09, 0x01,
                                     0x81, 0x02, 0x95, 0x07, 0x09, 0x01, 0x91, 0x02, 0xC0};
    UsbReportLengths l = ReportLengthsFromDescriptor(plain);
    EXPECT_EQ(l.input, 8);
    EXPECT_EQ(l.output, 8);

    // Two input reports by id (3 and 12 bytes, one of them in bits), one output of 1.
    const std::vector<uint8_t> numbered{0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95, 0x03, 0x81,
                                        0x02, 0x85, 0x02, 0x75, 0x01, 0x95, 0x60, 0x81, 0x02,
                                        0x75, 0x08, 0x95, 0x01, 0x91, 0x02, 0xC0};
    l = ReportLengthsFromDescriptor(numbered);
    EXPECT_EQ(l.input, 13);
    EXPECT_EQ(l.output, 2);

    // Push and pop keep the report size; a cut descriptor stops the count there.
    const std::vector<uint8_t> pushed{0x75, 0x08, 0x95, 0x02, 0xA4, 0x75, 0x10, 0xB4, 0x81, 0x02, 0x95};
    l = ReportLengthsFromDescriptor(pushed);
    EXPECT_EQ(l.input, 3);
    EXPECT_EQ(l.output, 0);
    EXPECT_EQ(ReportLengthsFromDescriptor({}).input, 0);
}

// Damaged descriptors: a length beyond what the module's 16-bit lengths hold is given
// as one past the limit, never wrapped to a negative or small length.
TEST(UsbReportDescriptor, HugeReportsAreHeldPastTheLimitNeverWrapped)
{
    const std::vector<uint8_t> hugeItem{0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto times = [](std::vector<uint8_t> d, const std::vector<uint8_t>& item, int n) {
        for (int i = 0; i < n; ++i)
            d.insert(d.end(), item.begin(), item.end());
        return d;
    };
    const std::vector<uint8_t> input{0x81, 0x02}, output{0x91, 0x02};
    const int past = kUsbReportBytesLimit + 1;
    const struct { const char* what; std::vector<uint8_t> descriptor; int input, output; } table[] = {
        {"2^32 - 1 fields of 2^32 - 1 bits", times(hugeItem, input, 1), past, 0},
        {"the same three times: 2^64 bits and more", times(hugeItem, input, 3), past, 0},
        {"huge output, as often as fits", times(times(hugeItem, output, 1), output, 40), 0, past},
        {"40000 bytes", {0x75, 0x08, 0x96, 0x40, 0x9C, 0x81, 0x02}, past, 0},
        {"32767 bytes", {0x75, 0x08, 0x96, 0xFF, 0x7F, 0x81, 0x02}, past, 0},
        {"32766 bytes: the longest usable", {0x75, 0x08, 0x96, 0xFE, 0x7F, 0x81, 0x02},
         kUsbReportBytesLimit, 0},
    };
    for (const auto& row : table) {
        const UsbReportLengths l = ReportLengthsFromDescriptor(row.descriptor);
        EXPECT_EQ(l.input, row.input) << row.what;
        EXPECT_EQ(l.output, row.output) << row.what;
    }
}

// A module whose report lengths cannot be used (a damaged description) is not found:
// it is closed again and no length is kept.
TEST_F(UsbModule, UnusableReportLengthsMeanTheModuleIsNotFound)
{
    const struct { UsbReportLengths lengths; bool found; } table[] = {
        {{kUsbReportBytesLimit + 1, 8}, false},
        {{8, kUsbReportBytesLimit + 1}, false},
        {{40000, 8}, false},
        {{-25536, 8}, false},
        {{8, -1}, false},
        {{kUsbReportBytesLimit, kUsbReportBytesLimit}, true},
        {{0, 0}, true},
    };
    SimulatedUsbModule usb;
    for (const auto& row : table) {
        UsbInputReportLength = 8;
        UsbOutputReportLength = 8;
        usb.SetReportLengths(row.lengths);
        EXPECT_EQ(OpenUsbInterface(), row.found ? kTrue : kFalse) << row.lengths.input << " " << row.lengths.output;
        EXPECT_EQ(UsbFound, row.found ? kTrue : kFalse);
        EXPECT_GT(UsbInputReportLength, 0);
        EXPECT_GT(UsbOutputReportLength, 0);
        // A read finds no open module when it was not found.
        ReadUsbReport();
        EXPECT_EQ(UsbTimedOut, row.found ? kFalse : kTrue);
    }
}
