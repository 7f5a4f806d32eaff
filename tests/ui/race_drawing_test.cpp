// The race screen's drawing: the primitives on recording panels (exact texts with
// their blanks, places, sensor reads on a simulated card), the lane field writers,
// the information panel with the lap record, and the results overlay.
#include "core/menu_state.h"
#include "core/ranking.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "platform/screen.h"
#include "platform/twips_rect.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "race/screen/race_screen_shared.h"
#include "support/regional_locale.h"
#include "support/race_window_fixture.h"
#include "track/registers.h"
#include "ui/ui_test.h"

#include <QGroupBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {
struct Drawn {
    QString text;
    int x;
    int y;
    QColor fore;
    int pixelSize;
    bool italic;
    QFont font;
    // Equality looks at the text and its place and leaves colour, size and font out, so two draws
    // that differ just in style compare equal. Checks of style have to read fore, pixelSize,
    // italic or font on their own.
    bool operator==(const Drawn& o) const { return text == o.text && x == o.x && y == o.y; }
    // Where the text's glyphs stand, in its own font.
    QRect GlyphRect() const
    {
        // The metrics come from the font stored with the text, not from the panel, so the
        // rectangle stays right after the panel has gone on to another font, as it does between
        // the big screen's lane font and its smaller words.
        const QFontMetrics fm(font);
        return QRect(x, y, fm.horizontalAdvance(text), fm.height());
    }
};

// Records every text drawn on a panel.
class PanelLog {
public:
    explicit PanelLog(PicturePanel* panel)
    {
        // The lambda keeps a pointer to this log, so the log must stay where it is, neither copied
        // nor moved, for as long as the panel draws. The font is copied into each entry along with
        // its pixel size and slant, which keeps the entry independent of later font changes.
        panel->SetTextRecorder([this](const PanelText& t) {
            texts.push_back(
                Drawn{t.text, t.x, t.y, t.fore, t.font.pixelSize(), t.font.italic(), t.font});
        });
    }
    QStringList Texts() const
    {
        QStringList list;
        for (const Drawn& d : texts)
            list << d.text;
        return list;
    }
    std::vector<Drawn> texts;
};

// What the panel still shows of a longer (or taller) text that a later text at the same
// place replaced: the rectangles, beside and below the later text's glyphs, that are
// not plain background. Empty when every later text covered all of the earlier ones.
QStringList LeftOvers(const PicturePanel* panel, const PanelLog& log)
{
    QStringList found;
    // This is the panel's picture as it stands after all the draws, not one picture per draw. That
    // is why each earlier text is held against the last text at its place and not against the next
    // one.
    const QImage& image = panel->Drawn();
    for (std::size_t i = 0; i < log.texts.size(); ++i) {
        const Drawn& earlier = log.texts[i];
        // The loop runs on after a match, so the pointer ends at the last of several texts with
        // the same x and y. For the countdown's five texts at one place, the first four are each
        // compared with the fifth.
        const Drawn* last = nullptr;
        for (std::size_t j = i + 1; j < log.texts.size(); ++j)
            if (log.texts[j].x == earlier.x && log.texts[j].y == earlier.y)
                last = &log.texts[j];
        // A text that nothing replaced is still meant to be visible, so its pixels are not
        // left-overs.
        if (!last)
            continue;
        const QRect glyphs = last->GlyphRect();
        const QRect old = earlier.GlyphRect();
        int marked = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=
        // in both loops. Pixels under the later text are skipped, as they belong to it, and so are
        // pixels outside the image. What remains must have the background colour exactly: a single
        // differing pixel makes an entry in the result.
        for (int y = old.top(); y <= old.bottom(); ++y)
            for (int x = old.left(); x <= old.right(); ++x)
                if (!glyphs.contains(x, y) && image.rect().contains(x, y) &&
                    image.pixelColor(x, y) != panel->BackColor())
                    ++marked;
        if (marked > 0)
            found << QString("\"%1\" under \"%2\" at %3,%4: %5 pixels")
                         .arg(earlier.text, last->text)
                         .arg(earlier.x)
                         .arg(earlier.y)
                         .arg(marked);
    }
    return found;
}
}  // namespace

// QTest keeps table values as QVariant, so the function type has to be known to the meta-type
// system before addColumn and QFETCH can use it. The tables wrap their lambdas in F(...) because a
// bare lambda has its own type, which would not match the column's.
Q_DECLARE_METATYPE(std::function<void(Race&)>)

class RaceDrawingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lanePrimitives_data();
    void lanePrimitives();
    void infoPrimitives();
    void numbersInADecimalCommaLocale();
    void largeClockRedrawsFromTheFirstChange();
    void countdownCoversALongerText();
    void prepareClockPanel();
    void sensorReadsFollowTheDraws();
    void drawnTextShowsOverTheGridUntilTheCellIsWritten();
    void finishWords();
    void finishMarkAndPole();
    void fuelLevels_data();
    void fuelLevels();
    void gapsToTheLeader();
    void aLapInDoubtHasNoSpeed_data();
    void aLapInDoubtHasNoSpeed();
    void noPracticeGapFromALaneWithoutABestLap();
    void bigScreenHeadingsAndSmallFields();
    void informationPanelBySession();
    void lapRecord();
    void resetSessionHeadingsTakesTheStamp();
    void resultsOverlay();
    void gridPositionsAndPoints();
    void aShorterTextCoversTheWholeField_data();
    void aShorterTextCoversTheWholeField();
    void fieldsEndAtTheirCellAndTheNextField();

private:
    // The race is declared after the fixture so that it is destroyed first, the same order
    // cleanup() follows. The window must not outlive the simulated card and folder that the
    // fixture holds.
    std::unique_ptr<RaceWindowFixture> fixture_;
    std::unique_ptr<Race> race_;
    Race& race() { return *race_; }
    // Sets round numbers so that expected places can be worked out by hand: x is 100 * column + 4
    // and y is 20 * row + 1. Column 1, row 2 gives 104 and 41; column 7, row 17 gives 704 and 341.
    // It overwrites whatever a layout has set, so tests that check the real layout do without it.
    void Geometry()
    {
        race().st.LaneCellWidth = 100;
        race().st.LaneCellHeight = 20;
        race().st.LaneOriginX = 4;
        race().st.LaneOriginY = 1;
    }
};

// The fixture, the screen size and the hardware flags are in place before the Race is made, so its
// constructor finds them. The lane count and its mask (255, one bit for each of eight lanes) come
// after it, so they hold whatever the constructor left there. The card's counters are cleared
// last, which keeps the reads made during construction out of the tests' counts.
void RaceDrawingTest::init()
{
    fixture_ = std::make_unique<RaceWindowFixture>();
    SetScreenSizeForTest(QSize(800, 600));
    LanesFound = 8;
    PowerControlAvailable = kTrue;
    FalseStartAvailable = kTrue;
    SequencePending = kFalse;
    race_ = std::make_unique<Race>();
    LanesInUse = 8;
    LanesInUseMask = 255;
    fixture_->card->ClearCounts();
}

// The race goes before the fixture it was built on. Apart from the screen size, the globals the
// tests change are not put back here, so a test that sets BigScreen, SessionType or a similar
// global has to restore it or rely on the next test to set its own.
void RaceDrawingTest::cleanup()
{
    race_.reset();
    SetScreenSizeForTest(QSize());
    fixture_.reset();
}

void RaceDrawingTest::lanePrimitives_data()
{
    // The column type must be the very type declared to the meta-type system above;
    // lanePrimitives() fetches it under the same name and type.
    QTest::addColumn<std::function<void(Race&)>>("call");
    QTest::addColumn<bool>("big");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    using F = std::function<void(Race&)>;
    // On the normal screen a number is filled with blanks to eight characters, on the big screen
    // to seven: 12.3456 with three decimals gives "12.346" and two blanks here, and one blank in
    // the big row below. The blanks are compared too, since they are part of the drawn text.
    QTest::newRow("number 3 decimals") << F([](Race& r) { r.DrawLaneNumber(12.3456, 1, 2, 6, 3); })
                                       << false << "12.346  " << 104 << 41;
    QTest::newRow("number 3 decimals big")
        << F([](Race& r) { r.DrawLaneNumber(12.3456, 1, 2, 4, 3); }) << true << "12.346 " << 104
        << 41;
    // Five decimals is not a precision here: the number comes out whole, 12.3456 as "12".
    // DrawInfoNumber does the same with 9 in infoPrimitives().
    QTest::newRow("number 5 decimals") << F([](Race& r) { r.DrawLaneNumber(12.3456, 0, 0, 7, 5); })
                                       << false << "12      " << 4 << 1;
    QTest::newRow("number 5 decimals big")
        << F([](Race& r) { r.DrawLaneNumber(12.3456, 2, 1, 7, 5); }) << true << "12     " << 204
        << 21;
    // The half goes up: 0.005 with two decimals must read 0.01 and not 0.00.
    QTest::newRow("number 2 decimals") << F([](Race& r) { r.DrawLaneNumber(0.005, 7, 17, 6, 2); })
                                       << false << "0.01    " << 704 << 341;
    // Integers are filled to six characters, not to the eight of the numbers above.
    QTest::newRow("integer 5") << F([](Race& r) { r.DrawLaneInteger(5, 3, 4); }) << false
                               << "5     " << 304 << 81;
    // The fill is a minimum width and not a limit: these ten characters are longer than the field
    // and are drawn in full.
    QTest::newRow("long text not cut")
        << F([](Race& r) { r.DrawLaneNumber(123456.789, 0, 1, 6, 3); }) << false << "123456.789"
        << 4 << 21;
}

void RaceDrawingTest::lanePrimitives()
{
    QFETCH(std::function<void(Race&)>, call);
    QFETCH(bool, big);
    QFETCH(QString, text);
    QFETCH(int, x);
    QFETCH(int, y);
    BigScreen = big ? kTrue : kFalse;
    Geometry();
    PanelLog log(race().Picture1);
    call(race());
    // One call must give exactly one text. A primitive that cleared its field by first drawing a
    // separate blank text would fail here.
    QCOMPARE(log.texts.size(), std::size_t(1));
    QCOMPARE(log.texts[0].text, text);
    QCOMPARE(log.texts[0].x, x);
    QCOMPARE(log.texts[0].y, y);
    BigScreen = kFalse;
}

void RaceDrawingTest::infoPrimitives()
{
    PanelLog log(race().Picture2);
    for (int row = 0; row <= 9; ++row)
        race().DrawInfoLine("x", row);
    QList<int> ys;
    for (const Drawn& d : log.texts) {
        QCOMPARE(d.x, race().Racegrid->CellRect(0, 1).left() + 4);  // inside the value column
        ys << d.y;
    }
    // The lines stand 17 pixels apart, apart from one step of 18 between rows 5 and 6: row 5 is at
    // 5 * 17 + 1 = 86, row 6 at 104. Other tests use these values to recognise a row, such as 52
    // for row 3 and 155 for row 9.
    QCOMPARE(ys, (QList<int>{1, 18, 35, 52, 69, 86, 104, 121, 138, 155}));
    log.texts.clear();
    // Seven digits go past the six-character fill and stay whole, while 42 gets four blanks.
    // Numbers are filled to eight, and nine decimals makes 2.25 a plain "2".
    race().DrawInfoInteger(1234567, 2);
    race().DrawInfoInteger(42, 3);
    race().DrawInfoNumber(3.14159, 4, 7, 2);
    race().DrawInfoNumber(2.25, 5, 4, 9);
    QCOMPARE(log.Texts(), (QStringList{"1234567", "42    ", "3.14    ", "2       "}));
    QCOMPARE(log.texts[1].y, 52);
}

void RaceDrawingTest::numbersInADecimalCommaLocale()
{
    // The scope object has to live through both draws, as the separator is taken from the locale
    // in force when the number is turned into text. The expected texts also show that no thousands
    // separator is put in: 1234.5 becomes "1234,5".
    RegionalLocaleScope comma(CommaLocale());
    Geometry();
    PanelLog lane(race().Picture1);
    PanelLog info(race().Picture2);
    race().DrawLaneNumber(12.3456, 0, 0, 6, 3);
    race().DrawInfoNumber(1234.5, 6, 6, 1);
    QCOMPARE(lane.Texts(), QStringList{"12,346  "});
    QCOMPARE(info.Texts(), QStringList{"1234,5  "});
}

void RaceDrawingTest::largeClockRedrawsFromTheFirstChange()
{
    PanelLog log(race().Picture3);
    // The letters differ from any digit, so the first clock text differs at its first character
    // and is drawn whole, at x 30. After that the drawing starts at the first changed character:
    // 00:01:04 to 00:01:05 draws "5" at 197, an equal text draws nothing, and 00:01:05 to 00:10:00
    // differs from the fourth character, so "10:00" is drawn at 100.
    race().st.ShownElapsedText = "AA:00:00";
    race().DrawClockLarge("00:01:04");
    race().DrawClockLarge("00:01:05");
    race().DrawClockLarge("00:01:05");
    race().DrawClockLarge("00:10:00");
    QCOMPARE(log.Texts(), (QStringList{"00:01:04", "5", "10:00"}));
    QCOMPARE(log.texts[0].x, 30);
    QCOMPARE(log.texts[1].x, 197);
    QCOMPARE(log.texts[2].x, 100);
    QCOMPARE(race().st.ShownElapsedText, QString("00:10:00"));
}

void RaceDrawingTest::countdownCoversALongerText()
{
    PanelLog log(race().Picture3);
    // The order matters at the end: 600 seconds gives the longer "10:00", and 599 then has to
    // cover it. Each text is filled to six characters, so "9:59" carries two blanks that reach
    // over the last digit of the text before it. Minutes have no leading zero, seconds do: 125 is
    // 2:05.
    for (int seconds : {0, 59, 125, 600, 599}) {
        race().st.CountdownSeconds = int16_t(seconds);
        race().DrawCountdown();
    }
    QCOMPARE(log.Texts(), (QStringList{"0:00  ", "0:59  ", "2:05  ", "10:00 ", "9:59  "}));
    QCOMPARE(log.texts[0].x, 70);
    QCOMPARE(log.texts[0].y, 0);
}

void RaceDrawingTest::prepareClockPanel()
{
    BigElapsedTimeEnabled = kFalse;
    race().PrepareClockPanel();
    // isHidden() tells whether the panel itself was hidden. isVisible() would not do, because the
    // race window is not shown in this test and its children would count as invisible in both
    // cases.
    QVERIFY(race().Picture3->isHidden());
    BigElapsedTimeEnabled = kTrue;
    race().PrepareClockPanel();
    QVERIFY(!race().Picture3->isHidden());
    QCOMPARE(race().Picture3->BackColor(), QColor(Qt::white));
    PanelLog log(race().Picture3);
    race().DrawElapsedTimeCaption();
    QCOMPARE(log.Texts(), QStringList{"Elapsed Time "});
    QCOMPARE(log.texts[0].x, 90);
    QCOMPARE(log.texts[0].y, 70);
    // Points become pixels at 96 to the inch: 12 * 96 / 72 = 16 and 42 * 96 / 72 = 56. The caption
    // is drawn in the small size, and the panel must be back at the digits' size afterwards, or
    // the next clock text would come out small.
    QCOMPARE(log.texts[0].pixelSize, 16);              // 12 points
    QCOMPARE(race().Picture3->font().pixelSize(), 56);  // 42 points for the digits
    BigElapsedTimeEnabled = kFalse;
}

void RaceDrawingTest::sensorReadsFollowTheDraws()
{
    Geometry();
    // Clears the counter again right before the draws that are counted. From here on the count
    // adds up: two lane texts make 2, the info line and the countdown with the clock stopped add
    // nothing, and the info line and the large clock with it running bring it to 4.
    fixture_->card->ClearCounts();
    race().DrawLaneText("a", 0, 0);
    race().DrawLaneNumber(1.5, 1, 1, 6, 1);
    QCOMPARE(fixture_->card->ReadsAt(TriggerRegister), 2);  // one per lane text, clock stopped too
    race().DrawInfoLine("b", 3);
    race().DrawCountdown();
    QCOMPARE(fixture_->card->ReadsAt(TriggerRegister), 2);  // none per info line while stopped
    ClockRunning = kTrue;
    race().DrawInfoLine("b", 3);
    race().DrawClockLarge("00:00:01");
    QCOMPARE(fixture_->card->ReadsAt(TriggerRegister), 4);
    ClockRunning = kFalse;
}

void RaceDrawingTest::drawnTextShowsOverTheGridUntilTheCellIsWritten()
{
    Race& r = race();
    r.show();
    const QRect cell = r.disp_box->CellRect(3, 1);
    const QPoint at = r.disp_box->viewport()->mapTo(r.Picture1, cell.topLeft());
    // With a cell size of zero, every lane and row falls on the origin, and the origin is set to
    // where the grid's cell (3, 1) lies in the panel's coordinates. The drawn text therefore lies
    // exactly over that cell, whichever lane and row are worked out for it.
    r.st.LaneCellWidth = 0;
    r.st.LaneCellHeight = 0;
    r.st.LaneOriginX = int16_t(at.x());
    r.st.LaneOriginY = int16_t(at.y());
    const QRect drawn = r.Picture1->DrawText(at.x(), at.y(), "12.345  ", QSize());
    QVERIFY(!drawn.isEmpty());
    // The point one pixel inside the corner is read for its alpha: 255 where a drawn text covers
    // the grid, 0 where the panel lets the grid show through. Writing the cell and laying out the
    // grid must both bring it back to 0, or an old text would hide the new cell value.
    QCOMPARE(r.Picture1->Drawn().pixelColor(at + QPoint(1, 1)).alpha(), 255);  // opaque
    r.WriteGridCell(r.disp_box, 3, 1, "7");
    QCOMPARE(r.disp_box->TextMatrix(3, 1), QString("7"));
    QCOMPARE(r.Picture1->Drawn().pixelColor(at + QPoint(1, 1)).alpha(), 0);
    r.Picture1->DrawText(at.x(), at.y(), "x", QSize());
    r.LayoutResultsGrid();  // a layout forgets every drawn text
    QCOMPARE(r.Picture1->Drawn().pixelColor(at + QPoint(1, 1)).alpha(), 0);
}

void RaceDrawingTest::finishWords()
{
    Geometry();
    PanelLog log(race().Picture1);
    // Lane 4 gets position 9, for which there is no word: four calls give three texts and no blank
    // one.
    const int positions[] = {1, 2, 7, 9};
    for (int i = 0; i < 4; ++i)
        RacePositions[i] = int16_t(positions[i]);
    BigScreen = kFalse;
    for (int lane = 0; lane < 4; ++lane)
        race().ShowFinishPosition(lane);
    QCOMPARE(log.Texts(), (QStringList{" FIRST", "Second", "Seventh"}));
    QCOMPARE(log.texts[0].fore, QColor(255, 0, 0));
    QCOMPARE(log.texts[0].y, 41);  // row 2
    QCOMPARE(log.texts[1].x, 104);  // lane 2's column
    // Red is for the winner's word alone; the panel's colour must be black again, or the texts
    // drawn next would turn red as well.
    QCOMPARE(race().Picture1->ForeColor(), QColor(Qt::black));

    log.texts.clear();
    BigScreen = kTrue;
    for (int lane = 0; lane < 4; ++lane)
        race().ShowFinishPosition(lane);
    // The big screen has a shorter form for the long word and fills to seven characters. With
    // eight lanes it places three lanes to a row: index 2 is column 2 of row 0, and index 6, in
    // the pole test, is column 0 of row 2.
    QCOMPARE(log.Texts(), (QStringList{" FIRST ", "Second ", "Sev'th "}));
    QCOMPARE(log.texts[0].fore, QColor(255, 0, 0));
    QCOMPARE(log.texts[1].fore, QColor(Qt::black));
    QCOMPARE(log.texts[2].x, 204);  // lane 3: column 2, row 0
    QCOMPARE(log.texts[2].y, 1);
    BigScreen = kFalse;
}

void RaceDrawingTest::finishMarkAndPole()
{
    Geometry();
    PanelLog lane(race().Picture1);
    PanelLog info(race().Picture2);
    SessionType = 0;
    race().ShowFinishMark(2);
    QCOMPARE(ChequeredFlagShown, kTrue);
    QCOMPARE(lane.Texts(), QStringList{" FIRST"});
    QCOMPARE(lane.texts[0].fore, QColor(255, 0, 0));
    QCOMPARE(info.Texts(), QStringList{"Chequered Flag"});
    QCOMPARE(info.texts[0].y, 155);

    // The pole lane is looked for among every lane in use, lane 7 included.
    SessionType = 1;
    // Every lane gets position 2 except index 6, so the mark can be found there and nowhere else.
    // A search that stopped before the seventh lane would leave the cell empty.
    RacePositions.fill(2);
    RacePositions[6] = 1;
    race().ShowPoleMark();
    // On the normal screen the pole word is written into the grid's cell, row 2 of the lane's
    // column; on the big screen it is drawn on the panel instead, with one blank in front and not
    // two.
    QCOMPARE(race().disp_box->TextMatrix(2, 6), QString("  POLE"));
    lane.texts.clear();
    BigScreen = kTrue;
    race().ShowPoleMark();
    QCOMPARE(lane.Texts(), QStringList{" POLE"});
    QCOMPARE(lane.texts[0].x, 4);   // lane 7: column 0 of row 2
    QCOMPARE(lane.texts[0].y, 41);
    QCOMPARE(lane.texts[0].fore, QColor(255, 0, 0));
    BigScreen = kFalse;
    // Not in a race.
    SessionType = 0;
    // Empties the cell left from the practice part first, so that the empty text checked below
    // shows that ShowPoleMark wrote nothing in a race.
    race().WriteGridCell(race().disp_box, 2, 6, "");
    race().ShowPoleMark();
    QCOMPARE(race().disp_box->TextMatrix(2, 6), QString());
}

void RaceDrawingTest::fuelLevels_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<bool>("inPit");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("flashing");
    // With a warning level of 50 and a reserve level of 20, the warning starts below its level and
    // the reserve at its level: 50 is still black, 49 blue, and 20 already red. The pit comes
    // before both, so 10 in the pit is green although it is under the reserve.
    QTest::newRow("at warning: normal") << 50.0 << false << QColor(Qt::black) << false;
    QTest::newRow("below warning: blue") << 49.0 << false << QColor(0, 0, 255) << true;
    QTest::newRow("at reserve: red") << 20.0 << false << QColor(255, 0, 0) << false;
    QTest::newRow("in the pit: green") << 10.0 << true << QColor(0, 192, 0) << false;
}

void RaceDrawingTest::fuelLevels()
{
    QFETCH(double, left);
    QFETCH(bool, inPit);
    QFETCH(QColor, colour);
    QFETCH(bool, flashing);
    Geometry();
    race().st.FuelWarningLevel = 50;
    race().st.FuelReserveLevel = 20;
    // The two flash switches are set apart on purpose: the blue level flashes and the red one does
    // not. The mask starts with lane 2's bit (4) set, so the rows that expect no flashing also
    // check that the redraw clears the bit, not just that it leaves it alone.
    FlashAtYellowLevel = kTrue;
    FlashAtRedLevel = kFalse;
    FlashingLightsMask = 4;
    LaneFuelLevels[2] = left;
    race().st.FuelUsed[2] = 100 - left;
    race().st.LaneInPit[2] = inPit ? kTrue : kFalse;
    PanelLog log(race().Picture1);
    race().RedrawLaneColumn(2, 2, 0);
    // The fuel left is drawn first, on row 16, and the second text stands on row 15 above it. The
    // colour belongs to the level, and the panel must be back at black once both are drawn.
    QCOMPARE(log.texts.size(), std::size_t(2));
    QCOMPARE(log.texts[0].text, QString::number(int(left)).leftJustified(8, ' '));
    QCOMPARE(log.texts[0].y, 16 * 20 + 1);
    QCOMPARE(log.texts[1].y, 15 * 20 + 1);
    QCOMPARE(log.texts[0].fore, colour);
    QCOMPARE(bool(FlashingLightsMask & 4), flashing);
    QCOMPARE(race().Picture1->ForeColor(), QColor(Qt::black));

    // A finished lane stops flashing for good.
    LaneFinished[2] = kTrue;
    // The bit is set again so that clearing it is the work of this redraw. The enable mask has to
    // lose the bit too, not just the mask of lights flashing now.
    FlashingLightsMask = 4;
    race().RedrawLaneColumn(2, 2, 0);
    QCOMPARE(FlashingLightsMask, int16_t(0));
    QCOMPARE(race().st.FlashEnableMask & 4, 0);
    LaneFinished[2] = kFalse;
}

// A lap marked "?" (no figure) shows no speed: "-" in its lane's speed field, where a
// sure lap shows its speed, on the normal screen and on the big one.
void RaceDrawingTest::aLapInDoubtHasNoSpeed_data()
{
    QTest::addColumn<bool>("big");
    QTest::addColumn<double>("lap");
    QTest::addColumn<bool>("unsure");
    QTest::addColumn<QString>("lapText");
    QTest::addColumn<QString>("speedText");
    // The expected speed can be checked by hand from the lap length of 303: 303 / 0.873 * 3.6 =
    // 1249.48, shown as 1249.5. The "?" of a lap in doubt takes the place of one of the blanks, so
    // the field stays eight characters wide.
    QTest::newRow("sure") << false << 0.873 << false << "0.873   " << "1249.5  ";
    QTest::newRow("in doubt") << false << 0.873 << true << "0.873?  " << "-       ";
    QTest::newRow("short lap in doubt") << false << 0.364 << true << "0.364?  " << "-       ";
    // A short lap that is sure shows 0.0, while the same lap in doubt shows "-". The two cases
    // stay apart: doubt is decided by LastLapUnsure and not by the length of the lap.
    QTest::newRow("short sure lap") << false << 0.364 << false << "0.364   " << "0.0     ";
    QTest::newRow("big, sure") << true << 0.873 << false << QString() << "1249.5 ";
    QTest::newRow("big, in doubt") << true << 0.873 << true << QString() << "-      ";
}

void RaceDrawingTest::aLapInDoubtHasNoSpeed()
{
    QFETCH(bool, big);
    QFETCH(double, lap);
    QFETCH(bool, unsure);
    QFETCH(QString, lapText);
    QFETCH(QString, speedText);
    BigScreen = big ? kTrue : kFalse;
    Geometry();
    SessionType = 0;
    SpeedLapLength = 303;
    PrimaryViewField = 5;
    race().st.FuelEnabled = kFalse;
    const int lane = 2;
    LapCounts[lane] = 3;
    BestLapTimes[lane] = 0.2;  // no new best: only the lap's own fields are drawn
    LastLapTimes[lane] = lap;
    race().st.LastLapUnsure[lane] = unsure;
    PanelLog log(race().Picture1);
    race().UpdateLaneDisplay(lane, 3);
    const QStringList texts = log.Texts();
    // On the normal screen the lap and the speed must be the only texts, in this order. The big
    // screen may draw others, so there the speed text is just looked for, and the loop then makes
    // sure that no text shows the speed of a lap in doubt, or a "-" for a sure one.
    if (!big)
        QCOMPARE(texts, (QStringList{lapText, speedText}));
    QVERIFY2(texts.contains(speedText), qPrintable(texts.join('|')));
    for (const QString& t : texts)
        QVERIFY2(!t.contains(unsure ? "1249" : "-"), qPrintable(t));
    race().st.LastLapUnsure[lane] = false;
    BigScreen = kFalse;
}

// Timed practice: a lane without a best lap fit to be a figure has no gap to the
// leader's best ("-"), never the no-time value less the leader's best.
void RaceDrawingTest::noPracticeGapFromALaneWithoutABestLap()
{
    Geometry();
    BigScreen = kTrue;
    SessionType = 1;
    LanesInUse = 3;
    PrimaryViewField = 3;
    LapCounts = {10, 8, 9, 0, 0, 0, 0, 0, 0};
    RacePositions = {1, 3, 2, 0, 0, 0, 0, 0, 0};
    // 1000.0 stands for no time. Lane 0 leads with 4.0, lane 2 is 4.5 - 4.0 = 0.500 behind, and
    // lane 1 must give "-" where a plain subtraction would give 996.000. The leader's own " Best"
    // is drawn last.
    BestLapTimes = {4.0, 1000.0, 4.5, 1000.0, 1000.0, 1000.0, 1000.0, 1000.0, 1000.0};
    race().st.LeaderLane = 0;
    PanelLog log(race().Picture1);
    race().DrawLaneGapsToLeader(0);
    QCOMPARE(log.Texts(), (QStringList{"-      ", "0.500  ", " Best  "}));
    QCOMPARE(race().st.LaneGapTexts[1], QString("-"));
    QCOMPARE(race().st.LaneGapTexts[2], QString("0.500"));
    // The lane's own pass: its gap is still none, shown already.
    log.texts.clear();
    PrimaryMultiplexField = 0;
    // Lane 1's gap text is already "-" from the leader's pass, so its own pass finds nothing
    // changed and draws nothing.
    race().DrawLaneGapsToLeader(1);
    QCOMPARE(log.Texts(), QStringList{});
    BigScreen = kFalse;
    SessionType = 0;
}

void RaceDrawingTest::gapsToTheLeader()
{
    Geometry();
    BigScreen = kTrue;
    SessionType = 0;
    LanesInUse = 4;
    PrimaryViewField = 3;
    // Against the leader's 10 laps, lane 1 with 8 gets "2 Laps" and lane 2 with 9 gets the
    // singular "1 Lap"; their crossing times play no part. Lane 3 has the same 10 laps, so its gap
    // is in time: 61.25 - 60.0 = 1.250.
    LapCounts = {10, 8, 9, 10, 0, 0, 0, 0, 0};
    RacePositions = {1, 4, 3, 2, 0, 0, 0, 0, 0};
    LastCrossingTimes = {60.0, 55.0, 58.0, 61.25, 0, 0, 0, 0, 0};
    race().st.LeaderLane = 0;
    race().st.ManualLapFlag[3] = kFalse;
    PanelLog log(race().Picture1);
    race().DrawLaneGapsToLeader(0);
    QCOMPARE(log.Texts(), (QStringList{"2 Laps ", "1 Lap  ", "1.250  ", "Leader "}));
    QCOMPARE(race().st.LaneGapTexts[0], QString("0"));
    QCOMPARE(race().st.LaneGapTexts[1], QString("2 Laps"));
    QCOMPARE(race().st.LaneGapTexts[3], QString("1.250"));
    QCOMPARE(race().st.LaneRedrawPending[1], kTrue);

    // A last lap counted by key shows "Overide" in the secondary size.
    log.texts.clear();
    race().st.ManualLapFlag[3] = kTrue;
    race().st.LaneSecondaryFontSize = 32;
    race().st.LaneFontSize = 42;
    race().DrawLaneGapsToLeader(3);
    QCOMPARE(log.Texts(), QStringList{"Overide"});
    // 32 points is 42.67 pixels and rounds to 43. The smaller font holds for this word alone; the
    // panel must be back at the lane font afterwards, or the next figure would be drawn too small.
    QCOMPARE(log.texts[0].pixelSize, 43);  // 32 points
    QCOMPARE(race().Picture1->font().pixelSize(), 56);  // back to 42 points
    QCOMPARE(race().st.LapsBehindLeader[3], 0.0);

    // A finished lane gets its gap text but no drawing; no leader draws nothing.
    log.texts.clear();
    LaneFinished[1] = kTrue;
    race().st.ManualLapFlag[3] = kFalse;
    LapCounts[1] = 7;
    race().DrawLaneGapsToLeader(1);
    QVERIFY(log.texts.empty());
    QCOMPARE(race().st.LaneGapTexts[1], QString("3 Laps"));
    // A leader index of 10 means that no lane leads. The pass then has nothing to measure against
    // and must draw nothing.
    race().st.LeaderLane = 10;
    race().DrawLaneGapsToLeader(2);
    QVERIFY(log.texts.empty());
    LaneFinished[1] = kFalse;
    BigScreen = kFalse;
}

void RaceDrawingTest::bigScreenHeadingsAndSmallFields()
{
    BigScreen = kTrue;
    SessionType = 0;
    LanesInUse = 3;
    race().st.FewLanesLayout = kTrue;
    race().st.ShowRemainingRow = kTrue;
    race().st.ShowFastestRow = kTrue;
    RaceByTime = kFalse;
    RowDrivers[0] = "Ann";
    LaneNames[0] = "Red";
    // The layout comes first because ShowRaceInfo and ShowLaneField draw at the places it sets.
    // Geometry() is left out here, since it would overwrite them.
    race().LayoutLanePanel();
    PanelLog log(race().Picture1);
    race().ShowRaceInfo();
    const QStringList texts = log.Texts();
    QCOMPARE(texts.mid(0, 2), (QStringList{"Ann on Red", "Pos       Laps"}));
    QVERIFY(texts.contains("Time"));
    QVERIFY(texts.contains(" Laps Completed"));
    QVERIFY(texts.contains(" Laps to Finish"));
    QVERIFY(texts.contains(" Fastest Time"));
    QCOMPARE(race().st.LaneFontSize, int16_t(42));
    QCOMPARE(race().st.PrimaryFieldLineY, int16_t(race().st.LaneOriginY));
    QCOMPARE(race().st.SmallFieldLineY,
             int16_t(race().st.PrimaryFieldLineY - race().st.PrimaryLineOffset +
                     race().st.HeadingLineStep));

    // A small field draws on its line and puts the primary line back.
    log.texts.clear();
    const int16_t originX = race().st.LaneOriginX;
    RacePositions[1] = 2;
    race().ShowLaneField(1);
    QCOMPARE(log.Texts(), QStringList{"2     "});
    // The small field stands 40 pixels right of the lane's column and on its own line. To draw
    // there the lane origin is moved for a moment, so the two checks below make sure that both
    // coordinates are put back; otherwise the lane's main figure would be drawn in the wrong
    // place.
    QCOMPARE(log.texts[0].x, race().st.LaneCellWidth * 1 + originX + 40);
    QCOMPARE(log.texts[0].y, int(race().st.SmallFieldLineY));
    QCOMPARE(race().st.LaneOriginX, originX);
    QCOMPARE(race().st.LaneOriginY, race().st.PrimaryFieldLineY);
    BigScreen = kFalse;
}

void RaceDrawingTest::informationPanelBySession()
{
    PanelLog log(race().Picture2);
    SessionType = 0;
    RaceByTime = kTrue;
    RaceTimeMinutes = 8;
    race().ShowRaceInformation();
    QCOMPARE(race().Racegrid->TextMatrix(1, 0), QString("Race Length (Mins)"));
    QCOMPARE(race().Racegrid->TextMatrix(1, 1), QString("8 "));
    QCOMPARE(race().Racegrid->TextMatrix(3, 0), QString("Time Left"));
    QCOMPARE(race().Racegrid->TextMatrix(2, 0), QString("Laps Complete"));
    // y 52 is row 3 of the information panel, the "Time Left" row: before the start the full 8
    // minutes are left. The drawn text is "8", while the cell of the race length holds "8" with a
    // blank.
    bool eightOnRow3 = false;
    for (const Drawn& d : log.texts)
        eightOnRow3 = eightOnRow3 || (d.text == "8" && d.y == 52);
    QVERIFY(eightOnRow3);
    QVERIFY(log.Texts().contains("00:00:00"));

    SessionType = 2;
    race().ShowRaceInformation();
    // In free practice the rows hold one blank each, not an empty text, so a comparison with an
    // empty string would fail.
    for (int row = 1; row <= 3; ++row) {
        QCOMPARE(race().Racegrid->TextMatrix(row, 0), QString(" "));
        QCOMPARE(race().Racegrid->TextMatrix(row, 1), QString(" "));
    }
    SessionType = 1;
    PracticeTimeMinutes = 5;
    race().ShowRaceInformation();
    QCOMPARE(race().Racegrid->TextMatrix(1, 0), QString("Practice Time (Mins)"));
    QCOMPARE(race().Racegrid->TextMatrix(3, 0), QString("Time Left (Mins)"));
    RaceByTime = kFalse;
    SessionType = 0;

    QCOMPARE(race().RaceTypeName(), QString("Race           "));
    LaneHandicapsEnabled = kTrue;
    QCOMPARE(race().RaceTypeName(), QString("Lane H/C Race "));
    LaneHandicapsEnabled = kFalse;
}

void RaceDrawingTest::lapRecord()
{
    // The class is matched without regard to case: "open gt" finds "Open GT". What follows the
    // keyword is kept with its leading blanks and without its trailing ones, so "Time  12.345 "
    // gives two blanks and 12.345. The grid puts ten blanks before the time and nine before the
    // driver.
    fixture_->folder.write("record.txt", "Class Open GT\r\nDRV Ann Lee\r\nTime  12.345 \r\n"
                                 "Class F1\r\nDRV Bob\r\nTime  9.5 \r\n");
    CurrentClassName = "open gt";
    race().ShowLapRecord();
    QCOMPARE(race().st.ClassRecordKnown, int16_t(-1));
    QCOMPARE(race().st.ClassRecordTime, QString("  12.345"));
    QCOMPARE(race().st.ClassRecordDriver, QString(" Ann Lee"));
    QCOMPARE(race().Racegrid->TextMatrix(4, 0), QString("Lap Record"));
    QCOMPARE(race().Racegrid->TextMatrix(4, 1), QString(10, ' ') + "  12.345");
    QCOMPARE(race().Racegrid->TextMatrix(5, 1), QString(9, ' ') + " Ann Lee");
    QCOMPARE(RowClasses.size(), std::size_t(2));
    QCOMPARE(ClassRecordTimes[1], QString("  9.5"));
    QCOMPARE(race().st.SavedRecordTime, QString("  12.345"));

    // No file: the previous class's record is not shown as this class's.
    QFile::remove(fixture_->folder.file("record.txt"));
    CurrentClassName = "Saloon";
    race().ShowLapRecord();
    QCOMPARE(race().st.ClassRecordKnown, int16_t(0));
    QCOMPARE(race().st.ClassRecordTime, QString());
    QCOMPARE(race().Racegrid->TextMatrix(4, 1), QString());
    QCOMPARE(race().st.SavedRecordDriver, QString());

    // A sequence under way carries its record over, unless it is 1000 or more.
    race().seqcontrols->show();
    TempRaceFileExists = kTrue;
    SessionRecordTime = "12.5";
    SessionRecordDriver = "Cy";
    race().ShowLapRecord();
    QCOMPARE(race().st.ClassRecordKnown, int16_t(-1));
    QCOMPARE(race().Racegrid->TextMatrix(4, 1), QString(10, ' ') + "12.5");
    QCOMPARE(race().Racegrid->TextMatrix(5, 1), QString(9, ' ') + "Cy");
    SessionRecordTime = "1000";
    race().ShowLapRecord();
    QCOMPARE(race().st.ClassRecordKnown, int16_t(0));
    TempRaceFileExists = kFalse;
}

void RaceDrawingTest::resetSessionHeadingsTakesTheStamp()
{
    DateOrder = 1;
    race().WriteGridCell(race().disp_box, 5, 2, "old");
    race().WriteGridCell(race().disp_box, 2, 2, "old");
    // A known record is set by hand, so the reset has something to show: the caption in row 4
    // changes to "Fastest Lap", but the class's time stays beside it.
    race().st.ClassRecordKnown = -1;
    race().st.ClassRecordTime = "11.1";
    race().ResetSessionHeadings();
    QVERIFY(RecordStamp.startsWith(' '));
    // One leading blank and sixteen characters of stamp. The same text must be in the grid's first
    // row.
    QCOMPARE(RecordStamp.size(), qsizetype(17));
    QCOMPARE(race().Racegrid->TextMatrix(0, 1), RecordStamp);
    QCOMPARE(race().disp_box->TextMatrix(5, 2), QString(" "));
    QCOMPARE(race().disp_box->TextMatrix(2, 2), QString(" "));
    QCOMPARE(race().Racegrid->TextMatrix(4, 0), QString("Fastest Lap"));
    QCOMPARE(race().Racegrid->TextMatrix(4, 1), QString(10, ' ') + "11.1");
    QVERIFY(!race().Scores->isEnabled());
    DateOrder = 0;
}

void RaceDrawingTest::resultsOverlay()
{
    Race& r = race();
    SessionType = 0;
    r.st.LeaderLane = 1;
    RowDrivers[1] = "Ann";
    LapCounts[1] = 12.4;
    r.st.PartialLapsApplied = kTrue;
    r.st.LaneResultMarked[1] = kTrue;
    LaneFuelLevels[1] = 0;
    FuelRowsShown = kTrue;
    FuelManagementEnabled = kTrue;
    // This local hides the race() accessor for the rest of the test, which is why the window is
    // taken as r beforehand.
    int16_t race = 0;
    r.LayoutLaneGrid(race);
    LaneStateCodes[1] = 3;
    r.FillResultsGrid(0);
    QVERIFY(!r.dummy->isHidden());
    QCOMPARE(r.dummy->x(), r.disp_box->CellRect(0, 1).left());  // over the leader's column
    QCOMPARE(r.dummy->TextMatrix(0, 0), QString("Ann"));
    // The laps are 12.4 with partial laps applied, so they are shown with two decimals, and the
    // marked result adds " G". Fuel at 0 gives "Fuel Out", and state code 3 gives "Timeout" until
    // the lag rule below puts the place there instead.
    QCOMPARE(r.dummy->TextMatrix(3, 0), QString("12.40 G"));
    QCOMPARE(r.dummy->TextMatrix(15, 0), QString("Fuel Out"));
    QCOMPARE(r.dummy->TextMatrix(1, 0), QString("Timeout"));
    CrashAndBurnLagLaps = 2;  // the lag rule: no "Timeout"
    r.FillResultsGrid(0);
    QCOMPARE(r.dummy->TextMatrix(1, 0), QString("  First"));
    QCOMPARE(r.st.LapLimitRowFlag, int16_t(0));
    CrashAndBurnLagLaps = 0;

    // Total laps of a sequence: whole or with two decimals.
    r.st.TotalLapsView = -1;
    r.st.PartialLapsApplied = kFalse;
    // The total is the base laps plus this heat's laps: 30 + 7 = 37 is shown whole, 30 + 7.4 as
    // 37.40. The flag follows the figure from one call to the next, although PartialLapsApplied is
    // off in both.
    LapCounts[1] = 7;
    BaseLaps[1] = 30;
    r.FillResultsGrid(1);
    QCOMPARE(r.dummy->TextMatrix(8, 0), QString("37"));
    QCOMPARE(FractionalTotalsShown, kFalse);
    LapCounts[1] = 7.4;
    r.FillResultsGrid(1);
    QCOMPARE(r.dummy->TextMatrix(8, 0), QString("37.40"));
    QCOMPARE(FractionalTotalsShown, kTrue);

    // Averages of a leader without laps leave the time rows.
    r.WriteGridCell(r.dummy, 4, 0, "kept");
    // With no laps there is nothing to divide by, so the average rows are passed over and the
    // marker text in row 4 survives.
    LapCounts[1] = 0;
    r.FillResultsGrid(1);
    QCOMPARE(r.dummy->TextMatrix(4, 0), QString("kept"));

    // Timed practice.
    SessionType = 1;
    LaneStateCodes[1] = 0;
    r.WriteGridCell(r.dummy, 13, 0, "kept");
    r.FillResultsGrid(0);
    QCOMPARE(r.dummy->TextMatrix(1, 0), QString("  Pole"));
    QCOMPARE(r.dummy->TextMatrix(11, 0), QString());
    QCOMPARE(r.dummy->TextMatrix(13, 0), QString("kept"));

    // Free practice and no leader leave the overlay as it is.
    r.dummy->hide();
    // The overlay is hidden first because a normal fill shows it, as checked at the start of the
    // test. If it is still hidden after the call, the call returned without touching it.
    SessionType = 2;
    r.FillResultsGrid(0);
    QVERIFY(r.dummy->isHidden());
    SessionType = 0;
    r.st.LeaderLane = 10;
    r.FillResultsGrid(0);
    QVERIFY(r.dummy->isHidden());
}

void RaceDrawingTest::gridPositionsAndPoints()
{
    Race& r = race();
    SessionType = 0;
    LanesInUse = 3;
    LapCounts = {5, 4, 0, 0, 0, 0, 0, 0, 0};
    RacePositions = {1, 2, 3, 0, 0, 0, 0, 0, 0};
    // While the session is paused the cells show bare figures, afterwards the words. Lane 2 has
    // position 3 but no laps and gets no entry.
    r.st.SessionPaused = kTrue;
    r.ShowGridPositions();
    QCOMPARE(r.disp_box->TextMatrix(2, 0), QString("1"));
    QCOMPARE(r.disp_box->TextMatrix(2, 1), QString("2"));
    QCOMPARE(r.disp_box->TextMatrix(2, 2), QString());
    QCOMPARE(r.dummy->TextMatrix(1, 0), QString("  First"));
    r.st.SessionPaused = kFalse;
    r.ShowGridPositions();
    QCOMPARE(r.disp_box->TextMatrix(2, 0), QString(" FIRST"));
    QCOMPARE(r.disp_box->TextMatrix(2, 1), QString(" Second"));

    // The grid computes the points of the heat: places only.
    PositionPoints = {10, 8, 6, 0, 0, 0, 0, 0, 0};
    BestLapBonus = 0;
    BestReactionBonus = 0;
    LapPoints = 0;
    LeadLapPoints = 0;
    MostLeadLapsBonus = 0;
    r.ShowGridPoints();
    QCOMPARE(HeatPoints[1], int16_t(8));
    QCOMPARE(r.disp_box->TextMatrix(14, 0), QString("10"));
    QCOMPARE(r.disp_box->TextMatrix(14, 2), QString());  // no laps, no points

    r.st.LaneGapTexts[0] = "0";
    r.st.LaneGapTexts[1] = "1 Lap";
    r.ShowGridGaps();
    QCOMPARE(r.disp_box->TextMatrix(11, 1), QString("1 Lap"));
}

void RaceDrawingTest::aShorterTextCoversTheWholeField_data()
{
    QTest::addColumn<bool>("big");
    QTest::addColumn<std::function<void(Race&)>>("draws");
    using F = std::function<void(Race&)>;
    // Lane 2 of a race, the lane texts in turn as the race draws them.
    QTest::newRow("lap count after a two-lap penalty") << false << F([](Race& r) {
        UncountedCrossings[2] = 1;
        r.HandleFirstCrossing(2);
        UncountedCrossings[2] = 0;
        r.HandleFirstCrossing(2);
    });
    QTest::newRow("position after fuel out") << false << F([](Race& r) {
        r.DrawLaneText("Fuel Out", 2, 2);
        RacePositions[2] = 3;
        r.UpdateLaneDisplay(2, 5);
    });
    QTest::newRow("timeout after the handicap word") << false << F([](Race& r) {
        r.DrawLaneText("Handicap", 2, 2);
        LaneStateCodes[2] = 3;
        r.UpdateLaneDisplay(2, 5);
    });
    // Both texts have seven characters, but in a proportional font blanks can be narrower than the
    // characters they replace. The field has to be cleared by its size, not by the width of the
    // new text.
    QTest::newRow("blanks after a lap gap") << false << F([](Race& r) {
        r.DrawLaneText("12 Laps", 2, 11);
        r.DrawLaneText(QString(7, u' '), 2, 11);
    });
    // On the big screen the penalty word is drawn smaller than the figures it replaces,
    // and the figures after it again in the lane font.
    QTest::newRow("big: penalty word over the lap count") << true << F([](Race& r) {
        PrimaryViewField = 2;
        LapCounts[2] = 12345;
        r.UpdateLaneDisplay(2, 2);
        r.SetPenaltyStyle(2);
        r.DrawLaneText("PENALTY", 2, 0);
    });
    QTest::newRow("big: fuel out over the lap count") << true << F([](Race& r) {
        PrimaryViewField = 2;
        LapCounts[2] = 12345;
        r.UpdateLaneDisplay(2, 2);
        r.SetPenaltyStyle(2);
        r.DrawLaneText("FuelOut ", 2, 0);
    });
    QTest::newRow("big: position over fuel out") << true << F([](Race& r) {
        PrimaryViewField = 4;
        r.SetPenaltyStyle(2);
        r.DrawLaneText("FuelOut ", 2, 0);
        RacePositions[2] = 3;
        r.UpdateLaneDisplay(2, 5);
    });
}

void RaceDrawingTest::aShorterTextCoversTheWholeField()
{
    QFETCH(bool, big);
    QFETCH(std::function<void(Race&)>, draws);
    Race& r = race();
    SessionType = 0;
    LanesInUse = 4;
    // These arrays are global and keep what earlier tests left in them. They are emptied so that
    // each row starts from a lane without laps, place or penalty.
    LapCounts.fill(0);
    RacePositions.fill(0);
    LaneStateCodes.fill(0);
    UncountedCrossings.fill(0);
    r.show();
    if (big) {
        BigScreen = kTrue;
        r.LayoutLanePanel();
        r.ShowRaceInfo();
    } else {
        BigScreen = kFalse;
        r.LayoutResultsGrid();
    }
    // The log starts after the layout and the headings, so it holds just the texts of the row
    // under test.
    PanelLog log(r.Picture1);
    draws(r);
    // With fewer than two texts nothing could have been replaced, and the check for left-overs
    // would pass without having tested anything.
    QVERIFY(log.texts.size() >= 2);
    const QStringList left = LeftOvers(r.Picture1, log);
    QVERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
    BigScreen = kFalse;
    PrimaryViewField = 0;
    LaneStateCodes.fill(0);
}

void RaceDrawingTest::fieldsEndAtTheirCellAndTheNextField()
{
    Race& r = race();
    r.show();

    // A lane field stops inside its own cell: the next lane's field is untouched.
    BigScreen = kFalse;
    r.LayoutResultsGrid();
    PanelLog lanes(r.Picture1);
    // Lane 3's field is drawn first and its left neighbour second, so a field cleared too wide
    // would cut into the text already standing on its right.
    r.DrawLaneText("12345678", 3, 4);
    r.DrawLaneText("1", 2, 4);
    QVERIFY2(LeftOvers(r.Picture1, lanes).isEmpty(), "lane 3's field");
    const QImage& image = r.Picture1->Drawn();
    const QRect next = lanes.texts[0].GlyphRect();
    // The expected picture is made on a separate panel of the same size, font and background, with
    // this text alone at the same place. If the part under lane 3's text is identical in both,
    // drawing lane 2 did not touch it.
    QCOMPARE(image.copy(next), [&] {
        PicturePanel alone;
        alone.resize(r.Picture1->size());
        alone.setFont(r.Picture1->font());
        alone.SetBackColor(r.Picture1->BackColor());
        alone.DrawText(next.x(), next.y(), "12345678", QSize());
        return alone.Drawn().copy(next);
    }());

    // Big screen: the position stands between "Pos" and "Laps" of the caption line and
    // leaves the caption and the lap count beside it as they were.
    BigScreen = kTrue;
    SessionType = 0;
    LanesInUse = 4;
    r.LayoutLanePanel();
    PanelLog big(r.Picture1);
    r.ShowRaceInfo();
    LapCounts[1] = 7;
    r.DrawLaneLapCount(1);
    // This copy keeps the picture from before the position is drawn, while Drawn() hands out a
    // reference that shows the state after it.
    const QImage before = r.Picture1->Drawn().copy();
    RacePositions[1] = 2;
    r.ShowLaneField(1);
    // A reference into the log's vector: another draw on this panel could make the vector grow and
    // leave the reference dangling, so nothing may be drawn here until the loop below is done.
    const Drawn& position = big.texts.back();
    QCOMPARE(position.text, QString("2     "));
    const QImage& after = r.Picture1->Drawn();
    for (const Drawn& d : big.texts) {
        // Texts on other lines cannot be touched by this field, and a text at the same x is the
        // position itself. What is left is the caption and the lap counts on the line.
        if (d.y != position.y || d.x == position.x)
            continue;
        // The caption's "Laps" and the lap count keep every pixel.
        QRect keep = d.GlyphRect();
        if (d.text.startsWith("Pos"))
            keep.setLeft(d.x + QFontMetrics(d.font).horizontalAdvance("Pos       "));
        QVERIFY2(after.copy(keep) == before.copy(keep), qPrintable(d.text));
    }

    // Information values: the whole value column, but the fastest lap leaves the class
    // record shown to its right.
    PanelLog info(r.Picture2);
    // Each pair puts a short text over a long one in the same row, a figure in row 2 and the flag
    // message in row 9, and both must clear what the longer text left.
    r.DrawInfoInteger(12345, 2);
    r.DrawInfoLine("0", 2);
    r.DrawInfoLine("Chequered Flag", 9);
    r.DrawInfoLine("Paused", 9);
    QVERIFY2(LeftOvers(r.Picture2, info).isEmpty(), qPrintable(LeftOvers(r.Picture2, info).join("; ")));
    BigScreen = kFalse;
}

// The test class has Q_OBJECT in a .cpp file, so the moc output has to be included here, after the
// class definition it needs.
KESTRUN_UI_TEST(RaceDrawingTest)
#include "race_drawing_test.moc"
