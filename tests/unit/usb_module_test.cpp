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
