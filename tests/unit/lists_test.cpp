/*
 * Checks the code that fills the on-screen lists and the tables behind them: class names, numbers,
 * dates and lane colours. Much of the input is global state such as ClassNames, DateOrder,
 * RangeStartDate and LaneNames, so a test sets what it depends on before it calls a fill or read
 * function. Results are read back from real Qt widgets or from the same globals. The date tests
 * share a fixture that places three lists and puts DateOrder back afterwards.
 */
#include "core/lists.h"
#include "core/race_shared.h"
#include "platform/one_row_list.h"
#include "platform/twips.h"
#include "platform/win_colour.h"
#include "support/fixed_wall_clock.h"
#include "support/temp_program_folder.h"

#include <QComboBox>
#include <QListWidget>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
QStringList Items(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}
QStringList Items(const OneRowList& list)
{
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i)
        out << list.List(i);
    return out;
}
}  // namespace

TEST(ClassList, AddsNamesThenCurrentClassWhenMissing)
{
    TempProgramFolder folder;
    ClearClassNames();
    // The blanks around GT must be trimmed, and blank slot 1 must give no item. Slot 45 is the
    // last one listed, so the name in slot 46 must not turn up.
    ClassNames[0] = " GT ";
    ClassNames[2] = "Open Wheel";
    ClassNames[45] = "Last";
    ClassNames[46] = "Beyond the list";

    struct Case {
        QString current;
        QStringList items;
        QString text;
    };
    // A blank current class adds nothing. Saloon is trimmed and appended because no slot holds it,
    // and gt is appended beside GT because the comparison is case sensitive. The word Empty is the
    // exception: it shows as the text but does not become an item.
    const Case cases[] = {
        {" ", {"GT", "Open Wheel", "Last"}, ""},
        {"Open Wheel", {"GT", "Open Wheel", "Last"}, "Open Wheel"},
        {"Saloon ", {"GT", "Open Wheel", "Last", "Saloon"}, "Saloon"},
        {"Empty", {"GT", "Open Wheel", "Last"}, "Empty"},
        {"gt", {"GT", "Open Wheel", "Last", "gt"}, "gt"},
    };
    for (const Case& c : cases) {
        CurrentClassName = c.current;
        QComboBox combo;
        combo.setEditable(true);
        FillClassList(combo);
        EXPECT_EQ(Items(combo), c.items) << c.current.toStdString();
        EXPECT_EQ(combo.currentText(), c.text) << c.current.toStdString();
    }
}

TEST(NumberList, EmptyItemThenNumbers)
{
    QComboBox combo;
    combo.setEditable(true);
    // Qt makes the first item added to an empty combo box current, which would replace this text,
    // so the fill has to preserve what was typed.
    combo.setEditText("7");
    FillNumberList(combo, 3);
    EXPECT_EQ(Items(combo), QStringList({"", "1", "2", "3"}));
    EXPECT_EQ(combo.currentText(), "7");

    OneRowList list;
    FillNumberList(list, 0);
    EXPECT_EQ(Items(list), QStringList({""}));
    QListWidget box;
    FillNumberList(box, -2);
    EXPECT_EQ(box.count(), 1);
}

TEST(AddItemIfNew, KeepsOneCopyCaseSensitive)
{
    QListWidget box;
    AddItemIfNew(box, "abc");
    AddItemIfNew(box, "abc");
    AddItemIfNew(box, "ABC");
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.item(1)->text(), "ABC");

    QComboBox combo;
    AddItemIfNew(combo, "Ann");
    AddItemIfNew(combo, "Ann");
    AddItemIfNew(combo, "ann");
    EXPECT_EQ(Items(combo), QStringList({"Ann", "ann"}));
    EXPECT_EQ(combo.currentIndex(), -1);  // adding chooses nothing
    EXPECT_EQ(combo.currentText(), "");

    QComboBox typed;
    typed.setEditable(true);
    typed.setEditText("Zoe");
    AddItemIfNew(typed, "Ann");
    EXPECT_EQ(Items(typed), QStringList({"Ann"}));
    EXPECT_EQ(typed.currentText(), "Zoe");  // the typed name stays

    OneRowList list;
    // Red is set first so that the black expected below has to come from the AddItemIfNew calls,
    // which also reset this list's text colour.
    list.SetForeColor(Qt::red);
    AddItemIfNew(list, "x");
    AddItemIfNew(list, "x");
    EXPECT_EQ(list.ListCount(), 1);
    EXPECT_EQ(list.ForeColor(), QColor(Qt::black));
}

// The window is the Qt parent of the lists and deletes them, so the raw pointers need no cleanup.
// The lists stand as day, month, year from left to right, the starting point for the month-first
// swap.
struct DateListsFixture : ::testing::Test {
    TempProgramFolder folder;
    QWidget window;
    OneRowList* year = new OneRowList(&window);
    OneRowList* month = new OneRowList(&window);
    OneRowList* day = new OneRowList(&window);
    void SetUp() override
    {
        PlaceTwips(day, 1500, 300, 600, 285);
        PlaceTwips(month, 2400, 300, 900, 285);
        PlaceTwips(year, 3600, 300, 900, 285);
    }
    void TearDown() override { DateOrder = 0; }
};

TEST_F(DateListsFixture, YearRangeAndItemsInViewDayFirst)
{
    DateOrder = 0;
    RangeStartDate = "01/01/2005";
    RangeEndDate = "24/03/2007";

    // The last argument picks the date to bring into view: -1 the start date, 0 the end date. The
    // years run from five before the start year to two after the end year, here 2005 - 5 = 2000 to
    // 2007 + 2 = 2009, ten items.
    FillDateLists(*year, *month, *day, -1);
    EXPECT_EQ(year->ListCount(), 10);
    EXPECT_EQ(year->List(0), "2000");
    EXPECT_EQ(year->List(9), "2009");
    EXPECT_EQ(year->Text(), "2005");
    EXPECT_EQ(month->ListCount(), 12);
    EXPECT_EQ(Items(*month), QStringList({"Jan", "Feb", "Mar", "April", "May", "June", "July",
                                          "Aug", "Sept", "Oct", "Nov", "Dec"}));
    EXPECT_EQ(day->ListCount(), 31);
    EXPECT_EQ(month->TopIndex(), 0);
    EXPECT_EQ(day->TopIndex(), 0);
    EXPECT_EQ(DateFromLists(*year, *month, *day), "01/01/2005");
    // Day first: the lists stay where they are.
    EXPECT_EQ(PixelsToTwips(day->x()), 1500);
    EXPECT_EQ(PixelsToTwips(month->x()), 2400);

    // Filling again gives the same lists (no duplicate items); the end date this time.
    FillDateLists(*year, *month, *day, 0);
    EXPECT_EQ(year->ListCount(), 10);
    EXPECT_EQ(year->TopIndex(), 7);
    EXPECT_EQ(DateFromLists(*year, *month, *day), "24/03/2007");
}

TEST_F(DateListsFixture, DatesWithoutAYearCountAsThisYearByTheWallClock)
{
    DateOrder = 0;
    // Pins today to 1 June 2030, so the result does not depend on when the test runs. The start
    // date without a year and the empty end date both count as 2030, giving 2025 to 2032.
    FixedWallClock clock(2030, 6, 1);
    RangeStartDate = "01/01";
    RangeEndDate = "";
    FillDateLists(*year, *month, *day, -1);
    EXPECT_EQ(year->List(0), "2025");
    EXPECT_EQ(year->List(year->ListCount() - 1), "2032");
}

TEST_F(DateListsFixture, MonthFirstReadsAndSwapsTheLists)
{
    DateOrder = 1;
    RangeStartDate = "12/17/2001";
    RangeEndDate = "05/25/2010";
    FillDateLists(*year, *month, *day, 0);
    EXPECT_EQ(year->List(0), "1996");
    EXPECT_EQ(year->Text(), "2010");
    EXPECT_EQ(month->TopIndex(), 4);
    EXPECT_EQ(day->TopIndex(), 24);
    EXPECT_EQ(DateFromLists(*year, *month, *day), "05/25/2010");
    // Day list: month's left + 350; month list: the day list's former left + 200.
    EXPECT_EQ(day->x(), TwipsToPixels(2400 + 350));
    // The month list's new left comes from where the day list stood before the swap, so that value
    // has to be read before the day list is moved.
    EXPECT_EQ(month->x(), TwipsToPixels(1500 + 200));
}

TEST_F(DateListsFixture, DateFromListsWritesTwoDigitsAndNeverAnImpossibleDate)
{
    RangeStartDate = "01/01/2005";
    RangeEndDate = "01/01/2007";
    FillDateLists(*year, *month, *day, -1);
    year->SetTopIndex(6);  // 2006
    month->SetTopIndex(11);
    day->SetTopIndex(4);
    DateOrder = 0;
    EXPECT_EQ(DateFromLists(*year, *month, *day), "05/12/2006");
    DateOrder = 1;
    EXPECT_EQ(DateFromLists(*year, *month, *day), "12/05/2006");

    DateOrder = 0;
    month->SetTopIndex(1);
    // Item 30 is the 31st, which February and April lack. The result is cut to the month's last
    // day, but the list itself stays put: had it moved to the 28th, the April check below would
    // give 28 and not 30.
    day->SetTopIndex(30);
    EXPECT_EQ(DateFromLists(*year, *month, *day), "28/02/2006");
    year->SetTopIndex(4);  // 2004, a leap year
    EXPECT_EQ(DateFromLists(*year, *month, *day), "29/02/2004");
    month->SetTopIndex(3);
    EXPECT_EQ(DateFromLists(*year, *month, *day), "30/04/2004");

    OneRowList empty;
    EXPECT_EQ(DateFromLists(empty, *month, *day), "");
}

TEST(ClassNamesFile, ReadsClassEntriesByColumn)
{
    TempProgramFolder folder;
    ClearClassNames();
    QByteArray file = "REC 25/05/2010 10:31:07\r\nTYPE Class Names\r\n";
    for (int k = 1; k <= 11; ++k)
        file += "CLS" + QByteArray::number(k) + " Class " + QByteArray::number(k) + "\r\n";
    // A comma ends an item just as a line end does, so the CLS99 entry counts although it follows
    // NOTE on the same line.
    file += "NOTE ignored,CLS99 Twelfth\n";
    folder.write("Classnam.txt", file);

    ASSERT_TRUE(ReadClassNames(ClassNamesPath));
    EXPECT_EQ(ClassNames[0], "Class 1");
    EXPECT_EQ(ClassNames[8], "Class 9");
    EXPECT_EQ(ClassNames[9], "Class 10");   // CLS10: from the 7th character
    EXPECT_EQ(ClassNames[10], "Class 11");
    EXPECT_EQ(ClassNames[11], "Twelfth");   // the key's number is not looked at
    EXPECT_EQ(ClassNames[12], "");
}

TEST(ClassNamesFile, StopsAtTheLastSlot)
{
    TempProgramFolder folder;
    QByteArray file;
    for (int k = 1; k <= 60; ++k)
        file += "CLS" + QByteArray::number(k) + " C" + QByteArray::number(k) + "\r\n";
    folder.write("Classnam.txt", file);
    ASSERT_TRUE(ReadClassNames(ClassNamesPath));
    // Entry k goes to slot k - 1. Slot 45 is the last one FillClassList shows, yet reading carries
    // on past it, as slot 50 proves.
    EXPECT_EQ(ClassNames[45], "C46");
    EXPECT_EQ(ClassNames[50], "C51");
}

TEST(ClassNamesFile, MissingFileLeavesTheTableAndClearEmptiesTheListSlots)
{
    TempProgramFolder folder;
    ClassNames[3] = "Kept";
    ClassNames[50] = "Beyond the lists";
    EXPECT_FALSE(ReadClassNames(ClassNamesPath));
    EXPECT_EQ(ClassNames[3], "Kept");
    ClearClassNames();
    EXPECT_EQ(ClassNames[3], "");
    // ClearClassNames does not reach this slot, so it cannot be relied on to blank the names
    // beyond the lists.
    EXPECT_EQ(ClassNames[50], "Beyond the lists");
}

TEST(LaneColours, ColourTable)
{
    TempProgramFolder folder;
    BigScreenLayoutActive = kFalse;
    LaneColoursNormalScreen = kTrue;
    LaneColoursBigScreen = kFalse;
    struct Case {
        const char* name;
        int32_t colour;
        QColor rgb;
    };
    // A colour number holds red in the low byte, then green, then blue: brown is 192 + 64 * 256 =
    // 16576. Names are trimmed and matched in any case, and an unknown one, gray included, gives
    // 0, the same value as black.
    const Case cases[] = {
        {"black", 0, QColor(0, 0, 0)},           {"Red", 255, QColor(255, 0, 0)},
        {" BROWN ", 16576, QColor(192, 64, 0)},  {"green", 65280, QColor(0, 255, 0)},
        {"blue", 16711680, QColor(0, 0, 255)},   {"Yellow", 65535, QColor(255, 255, 0)},
        {"pink", 8421631, QColor(255, 128, 128)}, {"orange", 33023, QColor(255, 128, 0)},
        {"purple", 16711935, QColor(255, 0, 255)}, {"Violet", 16711935, QColor(255, 0, 255)},
        {"white", 16777215, QColor(255, 255, 255)}, {"grey", 8421504, QColor(128, 128, 128)},
        {"Lane 1", 0, QColor(0, 0, 0)},          {"", 0, QColor(0, 0, 0)},
        {"gray", 0, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColourFromName(c.name, 0), c.colour) << c.name;
        EXPECT_EQ(WinColourToQColor(c.colour), c.rgb) << c.name;
        EXPECT_EQ(QColorToWinColour(c.rgb), c.colour) << c.name;
    }
    EXPECT_EQ(ColourFromName("white", 1), 12632256);
    EXPECT_EQ(WinColourToQColor(12632256), QColor(192, 192, 192));
    EXPECT_EQ(ColourFromName("red", 1), 255);
}

TEST(LaneColours, FollowTheLayoutInViewAndTheLaneNames)
{
    TempProgramFolder folder;
    LaneNames[0] = "Red";
    LaneNames[7] = "Blue";
    LaneColoursNormalScreen = kTrue;
    LaneColoursBigScreen = kFalse;
    BigScreenLayoutActive = kFalse;
    EXPECT_EQ(LaneColour(0, 0), 255);
    EXPECT_EQ(LaneColour(7, 0), 16711680);
    EXPECT_EQ(LaneColour(1, 0), 0);  // "Lane 2"
    EXPECT_EQ(LaneColour(8, 0), 0);
    EXPECT_EQ(LaneColour(-1, 0), 0);
    // Each layout has its own switch. With the big screen in view and its switch off, lane 0 is
    // black although it is named Red.
    BigScreenLayoutActive = kTrue;
    EXPECT_EQ(LaneColour(0, 0), 0);
    LaneColoursBigScreen = kTrue;
    EXPECT_EQ(LaneColour(0, 0), 255);
    BigScreenLayoutActive = kFalse;

    EXPECT_EQ(LaneName(0), "Red");
    EXPECT_EQ(LaneName(8), "");
    EXPECT_EQ(LaneName(-1), "");
}

TEST(OneRowList, ItemInViewIsItsValue)
{
    OneRowList list;
    EXPECT_EQ(list.TopIndex(), -1);
    EXPECT_EQ(list.Text(), "");
    for (const char* s : {"1", "2", "3"})
        list.AddItem(s);
    EXPECT_EQ(list.TopIndex(), 0);
    int changes = 0;
    QObject::connect(&list, &OneRowList::TopIndexChanged, [&](int) { ++changes; });
    // Positions out of range are clamped: 9 becomes 2, the last item, and -4 becomes 0. Each is a
    // real move, hence the two signals.
    list.SetTopIndex(9);
    EXPECT_EQ(list.Text(), "3");
    list.SetTopIndex(-4);
    EXPECT_EQ(list.Text(), "1");
    EXPECT_EQ(changes, 2);
    list.Clear();
    EXPECT_EQ(list.TopIndex(), -1);
}
