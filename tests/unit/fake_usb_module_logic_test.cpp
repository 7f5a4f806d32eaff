// The stand-in USB module's logic, driven by a test clock: what the program's lane
// count, channel resets, lights and reads meet on the module of the end-to-end tests.
#include "fake_usb_module/module_logic.h"
#include "track/lane_count.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMs = 1'000'000;

struct Module {
    QStringList log;
    UsbModuleLogic logic;
    explicit Module(int lanes, const QString& plans = {})
        : logic(lanes, Parse(plans), 30,
                [this](int64_t at, const QString& line) {
                    log << QString::number(double(at) / kMs) + " " + line;
                })
    {
        logic.SetOpen(true, 0);
    }
    static CardPlans Parse(const QString& text)
    {
        CardPlans plans;
        QString error;
        EXPECT_TRUE(ParseCardPlans(text, plans, error)) << error.toStdString();
        return plans;
    }
    void Out(uint8_t channels, uint8_t lights, int64_t at)
    {
        const uint8_t report[8] = {0, channels, 0, lights, 0, 0, 0, 0};
        logic.Output(report, sizeof report, at);
    }
    // The sensor byte of the report sent at `at`, taken at once (-1: none came).
    int Sensors(int64_t at)
    {
        logic.Send(at);
        uint8_t data[64]{};
        const int n = logic.Take(data, sizeof data, at);
        EXPECT_TRUE(n <= 0 || (data[1] & 0x80)) << "a report without the valid bit";
        return n > 0 ? data[0] : -1;
    }
    bool Logged(const QString& line) const { return log.contains(line); }
};

TEST(FakeUsbModuleLogic, LaneCountAsTheProgramCountsItFindsTheWiredLanes)
{
    for (int lanes = 1; lanes <= 8; ++lanes) {
        Module m(lanes);
        m.Out(255, 4, 0);  // every channel driven
        const int driven = m.Sensors(100 * kMs) ^ 0xFF;
        m.Out(255, 0, 100 * kMs);  // the drive off: every channel reset
        m.Out(0, 0, 101 * kMs);
        const int released = m.Sensors(200 * kMs) ^ 0xFF;
        EXPECT_EQ(LanesFollowingTest(driven, released, 8), lanes) << lanes << " lanes wired";
    }
}

TEST(FakeUsbModuleLogic, ACrossingLatchesUntilTheResetPulseAndItsFirstReportIsLogged)
{
    // Lane 2's car on the sensor from 100 to 130 ms after the green light at 0.
    Module m(4, "2 100");
    m.Out(0, 2, 0);
    EXPECT_TRUE(m.Logged("0 green 1"));
    EXPECT_EQ(m.Sensors(96 * kMs), 0);
    EXPECT_EQ(m.Sensors(100 * kMs), 0b10);
    EXPECT_FALSE(m.log.join('\n').contains("seen")) << "logged before the program's next call";
    m.logic.Call(int64_t(101.5 * kMs));
    EXPECT_EQ(m.log.last(), "100 seen lane 2 crossing 0 between -0.000 +1.500");
    EXPECT_TRUE(m.Logged("0 green 1: next access +101.500")) << "the green light with the program's next call";
    m.Out(0b10, 2, 110 * kMs);  // a reset while the car is on clears nothing
    m.Out(0, 2, 110 * kMs);
    EXPECT_EQ(m.Sensors(200 * kMs), 0b10) << "latched after the car left";
    m.Out(0b01, 2, 210 * kMs);  // another lane's reset
    m.Out(0, 2, 210 * kMs);
    EXPECT_EQ(m.Sensors(212 * kMs), 0b10);
    m.Out(0b10, 2, 220 * kMs);
    m.Out(0, 2, 220 * kMs);
    EXPECT_EQ(m.Sensors(224 * kMs), 0);
    m.logic.Call(225 * kMs);
    EXPECT_EQ(m.log.filter("seen").size(), 1) << "one crossing, one first report";
    EXPECT_TRUE(m.Logged("220 output 00 02 00 02 00 00 00 00"));
}

TEST(FakeUsbModuleLogic, AFullQueueLosesNewReportsAndAnUnpluggedModuleSendsNone)
{
    // The program reads nothing for 70 ticks; lane 1 crosses at the 66th.
    Module m(1, "1 66");
    m.Out(0, 2, 0);
    for (int t = 1; t <= 70; ++t)
        m.logic.Send(t * kMs);
    EXPECT_TRUE(m.Logged("65 input 65 lost: queue full"));
    uint8_t data[8]{};
    int taken = 0;
    while (m.logic.Take(data, sizeof data, 71 * kMs) > 0)
        ++taken;
    EXPECT_EQ(taken, int(UsbModuleLogic::kQueued));
    EXPECT_EQ(data[0], 0) << "the newest report kept is from before the crossing";
    m.logic.Call(71 * kMs);
    EXPECT_FALSE(m.log.join('\n').contains("seen")) << "a lost report showed the crossing to no one";
    EXPECT_EQ(m.Sensors(72 * kMs), 1) << "the latch holds the crossing for the next report";
    m.logic.Call(73 * kMs);
    EXPECT_EQ(m.log.last(), "72 seen lane 1 crossing 0 between -0.000 +1.000");

    m.logic.Send(74 * kMs);
    m.logic.Unplug(75 * kMs);
    EXPECT_FALSE(m.logic.Plugged());
    EXPECT_FALSE(m.logic.ReportWaiting()) << "the reports waiting go with the module";
    EXPECT_EQ(m.Sensors(76 * kMs), -1);
    EXPECT_TRUE(m.Logged("75 unplugged"));
}

}  // namespace
