// The session clock of a race starts at the go: on the machine's own clock, with the
// race window shown, a car that crosses one second after the green light was written
// to the board reads a reaction time of one second, whatever the board and the
// screen layout (which draws differently much between the go and the run loop).
//
// Only what the program decides is measured: the clock's zero is taken between the
// go's write and the board access after it, with no text drawn in between, and the
// reaction lies within 1 ms of the car's crossing as counted from the go's write. The
// crossing is bracketed by the access at which the car was put on the sensor and the
// access at which the program had stamped it (from the program's last clock reading
// before the first), so a machine that takes the processor away between the two
// widens the bracket instead of failing the test.
#include "core/session_clock.h"
#include "core/shared.h"
#include "platform/clock.h"
#include "platform/picture_panel.h"
#include "platform/screen.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "support/race_harness.h"
#include "support/race_screen_size.h"
#include "track/registers.h"
#include "ui/ui_test.h"

#include <QtTest>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(RaceBoard)

namespace {

// Clock readings of the board's writes, in order.
std::vector<int64_t> WriteTimes(RaceHarness& h)
{
    std::vector<int64_t> times;
    if (h.usb()) {
        for (const UsbReportWrite& w : h.usb()->Writes())
            times.push_back(w.nanos);
    } else {
        const SimulatedRegisterBoard* board =
            h.pci() ? static_cast<SimulatedRegisterBoard*>(h.pci())
                    : static_cast<SimulatedRegisterBoard*>(h.isa());
        for (const BoardWrite& w : board->Writes())
            times.push_back(w.nanos);
    }
    return times;
}

// The index of the write that turned the green light on.
std::optional<std::size_t> GoWrite(RaceHarness& h)
{
    if (h.usb()) {
        const auto& writes = h.usb()->Writes();
        for (std::size_t i = 0; i < writes.size(); ++i)
            if (writes[i].bytes[3] & GreenLightBit)
                return i;
        return std::nullopt;
    }
    const SimulatedRegisterBoard* board = h.pci() ? static_cast<SimulatedRegisterBoard*>(h.pci())
                                                  : static_cast<SimulatedRegisterBoard*>(h.isa());
    const auto& writes = board->Writes();
    for (std::size_t i = 0; i < writes.size(); ++i)
        if (writes[i].offset == LightRegister && (writes[i].value & GreenLightBit))
            return i;
    return std::nullopt;
}
}  // namespace

class RaceStartClockTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void reactionCountsFromTheGo_data();
    void reactionCountsFromTheGo();
};

void RaceStartClockTest::cleanup()
{
    UseScreen(0, 0);
    SetScreenSizeForTest(QSize());
}

void RaceStartClockTest::reactionCountsFromTheGo_data()
{
    QTest::addColumn<RaceBoard>("board");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("bigScreen");
    QTest::addColumn<bool>("lights");
    struct Screen {
        const char* name;
        int width;
        bool big;
    };
    const struct {
        const char* name;
        RaceBoard board;
    } boards[] = {{"pci", RaceBoard::Pci}, {"isa", RaceBoard::Isa}, {"usb", RaceBoard::Usb}};
    for (const auto& b : boards) {
        for (const Screen s : {Screen{"800", 800, false}, Screen{"1024 big", 1024, true},
                               Screen{"1280 big", 1280, true}}) {
            // The lights take over four seconds: one run per board with them, the
            // others start plainly (both write the go, and both zero the clock there).
            const bool lights = s.width == 800;
            QTest::addRow("%s %s%s", b.name, s.name, lights ? " lights" : "")
                << b.board << s.width << s.big << lights;
        }
    }
}

void RaceStartClockTest::reactionCountsFromTheGo()
{
    QFETCH(RaceBoard, board);
    QFETCH(int, width);
    QFETCH(bool, bigScreen);
    QFETCH(bool, lights);
    UseScreen(width, width * 3 / 4);

    RaceHarnessOptions options;
    options.board = board;
    options.lanes = 4;
    options.realClock = true;
    RaceHarness h(options);
    BigScreen = bigScreen ? kTrue : kFalse;
    // The large clock and the throttle capture draw and read the most before the loop.
    BigElapsedTimeEnabled = bigScreen ? kTrue : kFalse;
    ThrottleCaptureEnabled = width >= 1280 ? kTrue : kFalse;
    StartLightsAtStart = lights ? kTrue : kFalse;
    RaceLengthLaps = 5;
    h.race().show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.race()));

    // Every text drawn, with the clock reading at which it was drawn.
    std::vector<int64_t> textTimes;
    for (PicturePanel* panel : {h.race().Picture1, h.race().Picture2, h.race().Picture3})
        panel->SetTextRecorder(
            [&textTimes](const PanelText&) { textTimes.push_back(Clock().Counter()); });

    int64_t goAt = 0;
    int64_t carPlaced = 0;
    int64_t clockReadAtPlacing = 0;
    int64_t stampSeen = 0;
    h.OnEveryAccess([&] {
        if (goAt == 0) {
            const std::optional<std::size_t> go = GoWrite(h);
            if (!go)
                return;
            goAt = WriteTimes(h)[*go];
        }
        const int64_t now = Clock().Counter();
        if (carPlaced == 0 && now - goAt >= 1'000'000'000) {
            carPlaced = now;
            clockReadAtPlacing = ClockNowCount;
            h.lanes().SetCarOnSensor(0, true);
        }
        if (carPlaced != 0 && stampSeen == 0 && h.st().CrossingStamped[0]) {
            stampSeen = now;
            h.lanes().SetCarOnSensor(0, false);
        }
        // Once the reaction is taken the run has done its part.
        if (h.st().SessionReactionTimes[0] != 1000.0)
            ClockRunning = kFalse;
    });
    h.SetSafetyLimitMs(20'000);
    h.Start(0);

    const std::optional<std::size_t> go = GoWrite(h);
    QVERIFY2(go.has_value(), "the green light was never written");
    const std::vector<int64_t> writes = WriteTimes(h);
    QCOMPARE(writes[*go], goAt);
    // The go may send the lamps right after the light (the PCI card's lamp register).
    std::size_t next = *go + 1;
    if (h.pci())
        while (next < writes.size() && h.pci()->Writes()[next].offset == LeaderRegister)
            ++next;
    QVERIFY2(next < writes.size(), "nothing was written after the go");
    const int64_t afterGo = writes[next];
    // The zero is taken right at the go: after its write, before the next access.
    QVERIFY(ClockZeroCount >= goAt);
    QVERIFY2(ClockZeroCount <= afterGo, "the clock was zeroed after other board writes");
    for (int64_t t : textTimes)
        QVERIFY2(t < goAt || t > ClockZeroCount, "a text was drawn between the go and the zero");

    QVERIFY2(stampSeen != 0, "the car was never stamped");
    const double reactionMs = h.st().SessionReactionTimes[0] * 1000.0;
    QVERIFY2(double(carPlaced - goAt) / 1e6 >= 1000.0, "the car crossed before one second");
    // The reaction counts from the clock's zero, which the checks above hold to the
    // go's write with nothing drawn between. Measured from the zero rather than from
    // the write, a busy machine that takes the program off its core between the two
    // does not move the bounds. A pass stamps a crossing with the clock it read before
    // its sensor read, so the earliest stamp is the program's last clock reading when
    // the car was put on the sensor: a pass taken off its core between its clock read
    // and its sensor read stamps that much early, as any poll must.
    const double earliest = double(clockReadAtPlacing - ClockZeroCount) / 1e6;
    const double latest = double(stampSeen - ClockZeroCount) / 1e6;
    QVERIFY2(reactionMs >= earliest - 1.0 && reactionMs <= latest + 1.0,
             qPrintable(QString("reaction %1 ms, crossing %2 to %3 ms after the clock's zero")
                            .arg(reactionMs)
                            .arg(earliest)
                            .arg(latest)));
}

KESTRUN_UI_TEST(RaceStartClockTest)
#include "race_start_clock_test.moc"
