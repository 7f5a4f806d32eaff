/*
 * Fills combo boxes and lists with class names, numbers and dates, and looks up lane names and
 * colours. The fillers append to the control passed in; FillDateLists alone empties its lists
 * first. FillDateLists and DateFromLists form a pair: the first enters days and months in number
 * order, and the second turns the position of the top item back into a day or month number.
 * ReadClassNames and ClearClassNames change the shared ClassNames table that FillClassList reads,
 * so the table has to be loaded before a class box is filled.
 */
#include "core/lists.h"

#include "core/race_shared.h"
#include "files/text_items.h"
#include "platform/one_row_list.h"
#include "platform/twips.h"
#include "platform/wall_clock.h"

#include <QComboBox>
#include <QDate>
#include <QListWidget>

#include <algorithm>

std::array<QString, kClassNameSlots> ClassNames{};

namespace {

// The order matters: DateFromLists takes the row plus 1 as the month number, so "April" in row 3
// gives month 4.
const char* const kMonthNames[12] = {"Jan", "Feb",  "Mar",  "April", "May", "June",
                                     "July", "Aug", "Sept", "Oct",   "Nov", "Dec"};

// A whole number from part of a date text; fallback when the part holds no number.
int DatePart(const QString& date, int from, int length, int fallback)
{
    // A part past the end of a short text is empty and fails the conversion, so it gives the
    // fallback just as letters do.
    bool ok = false;
    const int value = date.mid(from, length).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Changes a copy of the widget's own palette, so its other colours stay. Three roles are set
// because different kinds of widget draw their text with different ones.
void SetTextColourBlack(QWidget& widget)
{
    QPalette pal = widget.palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    widget.setPalette(pal);
}

void SetLeftTwips(QWidget& widget, int twips)
{
    widget.move(TwipsToPixels(twips), widget.y());
}

}  // namespace

void FillClassList(QComboBox& combo)
{
    // Stays false when no slot holds the current class, which is then added after the table's
    // names so that the box can still show it.
    bool currentListed = false;
    for (int slot = 0; slot < kClassListSlots; ++slot) {
        const QString name = ClassNames[slot].trimmed();
        if (!name.isEmpty())
            combo.addItem(name);
        if (name == CurrentClassName)
            currentListed = true;
    }
    const QString current = CurrentClassName.trimmed();
    if (!currentListed && current != "Empty" && !current.isEmpty())
        combo.addItem(current);
    // An editable box takes the text directly; a fixed one can only choose an item, and index -1
    // leaves it without a choice.
    if (combo.isEditable())
        combo.setEditText(current);
    else
        combo.setCurrentIndex(current.isEmpty() ? -1 : combo.findText(current));
}

// In a list that starts empty, number k lands in row k, because the empty item takes row 0. With n
// below 1 only the empty item is added.
void FillNumberList(QComboBox& list, int16_t n)
{
    // The first item added to an empty box becomes its current one and replaces the text shown, so
    // the text is put back at the end.
    const QString text = list.currentText();
    list.addItem(QString());
    for (int i = 1; i <= n; ++i)
        list.addItem(QString::number(i));
    if (list.isEditable())
        list.setEditText(text);
}

void FillNumberList(QListWidget& list, int16_t n)
{
    list.addItem(QString());
    for (int i = 1; i <= n; ++i)
        list.addItem(QString::number(i));
}

void FillNumberList(OneRowList& list, int16_t n)
{
    list.AddItem(QString());
    for (int i = 1; i <= n; ++i)
        list.AddItem(QString::number(i));
}

void AddItemIfNew(QComboBox& list, const QString& text)
{
    SetTextColourBlack(list);
    if (list.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    // Adding to an empty box would make the new item its value; the box keeps the
    // text (or the choice) it had.
    const QString shown = list.currentText();
    // Index -1 means nothing was chosen; restoring it undoes the choice Qt makes when an empty box
    // gets its first item.
    const int chosen = list.currentIndex();
    list.addItem(text);
    if (list.isEditable())
        list.setEditText(shown);
    else
        list.setCurrentIndex(chosen);
}

void AddItemIfNew(QListWidget& list, const QString& text)
{
    SetTextColourBlack(list);
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->text() == text)
            return;
    }
    list.addItem(text);
}

void AddItemIfNew(OneRowList& list, const QString& text)
{
    list.SetForeColor(Qt::black);
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.List(i) == text)
            return;
    }
    list.AddItem(text);
}

void FillDateLists(OneRowList& year, OneRowList& month, OneRowList& day, int16_t which)
{
    day.Clear();
    for (int d = 1; d <= 31; ++d)
        day.AddItem(QString::number(d));
    month.Clear();
    for (const char* name : kMonthNames)
        month.AddItem(QString::fromLatin1(name));

    // A date text that holds no year counts as this year.
    const int thisYear = WallClockDate().year();
    // The margins fix the rows used below: five years before the start and two after the end. A
    // range from 2003 to 2005 lists 1998 to 2007, with 2003 in row 5 and 2005 in row 7, the row
    // count of 10 less 3.
    const int firstYear = DatePart(RangeStartDate, 6, 4, thisYear) - 5;
    const int lastYear = DatePart(RangeEndDate, 6, 4, thisYear) + 2;
    year.Clear();
    for (int y = firstYear; y <= lastYear; ++y)
        year.AddItem(QString::number(y));

    const QString& date = which == -1 ? RangeStartDate : RangeEndDate;
    year.SetTopIndex(which != 0 ? 5 : year.ListCount() - 3);
    const bool monthFirst = DateOrder == 1;
    // Both orders keep the year at position 6; only the two leading parts change places. A part
    // without a number counts as 1, which shows the first row.
    const int monthNumber = DatePart(date, monthFirst ? 0 : 3, 2, 1);
    const int dayNumber = DatePart(date, monthFirst ? 3 : 0, 2, 1);
    month.SetTopIndex(monthNumber - 1);
    day.SetTopIndex(dayNumber - 1);

    if (monthFirst) {
        // The day list's place is saved before it moves, since the month list takes it over. The
        // moves start from where the lists stand now, so a second call on the same window would
        // swap them again.
        const int dayLeft = PixelsToTwips(day.x());
        SetLeftTwips(day, PixelsToTwips(month.x()) + 350);
        SetLeftTwips(month, dayLeft + 200);
    }
}

QString DateFromLists(const OneRowList& year, const OneRowList& month, const OneRowList& day)
{
    if (year.ListCount() == 0 || month.ListCount() == 0 || day.ListCount() == 0)
        return QString();
    const QString yearText = year.Text();
    const int monthNumber = month.TopIndex() + 1;
    int dayNumber = day.TopIndex() + 1;
    // Never a date that does not exist (31/02): the day is cut to the month's length.
    // A year text that is no year counts as a leap year, so 29/02 stays.
    bool ok = false;
    int yearNumber = yearText.trimmed().toInt(&ok);
    if (!ok || yearNumber < 1)
        yearNumber = 2000;
    // daysInMonth gives 0 for an invalid date, which would cut the day to 0; the clamp and the
    // year check above prevent that. Row 30 in February 2003 is day 31 and becomes 28.
    const QDate first(yearNumber, std::clamp(monthNumber, 1, 12), 1);
    dayNumber = std::min(dayNumber, first.daysInMonth());

    const QString dd = QString::number(dayNumber).rightJustified(2, '0');
    const QString mm = QString::number(monthNumber).rightJustified(2, '0');
    return DateOrder == 1 ? mm + "/" + dd + "/" + yearText : dd + "/" + mm + "/" + yearText;
}

void ClearClassNames()
{
    // The slots from 46 up keep their names, as no class list shows them.
    for (int slot = 0; slot < kClassListSlots; ++slot)
        ClassNames[slot].clear();
}

bool ReadClassNames(const QString& path)
{
    ItemReader in;
    if (!in.Open(path))
        return false;
    // Counts the entries found, not the items read. Slots past the last entry keep their old
    // names, so clear the table first when a shorter file must not leave any behind.
    int slot = 0;
    while (slot < kClassNameSlots && !in.AtEnd()) {
        const QString item = in.Read();
        if (!item.startsWith("CLS"))
            continue;
        // The name follows the key, its number and one blank; the number is not read,
        // so renumbered lines keep their names whole.
        qsizetype at = 3;
        // "CLS12 Group C" moves at from 3 to 5 over the digits and to 6 over the blank, leaving
        // "Group C". Only one blank is skipped, so a name's own digits after it, as in "CLS3 24h",
        // stay.
        while (at < item.size() && item[at].isDigit())
            ++at;
        if (at < item.size() && item[at] == QLatin1Char(' '))
            ++at;
        ClassNames[slot] = item.mid(at);
        ++slot;
    }
    return true;
}

int32_t ColourFromName(const QString& name, int16_t mode)
{
    // Each layout has its own switch, so colours can be on in one and off in the other.
    const Flag coloursOn = BigScreenLayoutActive ? LaneColoursBigScreen : LaneColoursNormalScreen;
    if (!coloursOn)
        return 0;
    const QString word = name.trimmed().toUpper();
    struct Entry {
        const char* word;
        int32_t colour;
    };
    // Red is the lowest byte: "ORANGE" is 255 + 256 x 128 = 33023. A result of 0 can mean black,
    // an unknown name or colours switched off.
    static const Entry kColours[] = {
        {"BLACK", 0},         {"RED", 255},           {"BROWN", 16576},
        {"GREEN", 65280},     {"BLUE", 16711680},     {"YELLOW", 65535},
        {"PINK", 8421631},    {"ORANGE", 33023},      {"PURPLE", 16711935},
        {"VIOLET", 16711935}, {"WHITE", 16777215},    {"GREY", 8421504},
    };
    for (const Entry& e : kColours) {
        if (word == QLatin1String(e.word)) {
            if (word == QLatin1String("WHITE") && mode == 1)
                return 12632256;  // light grey: white text would vanish on a white box
            return e.colour;
        }
    }
    return 0;
}

int32_t LaneColour(int lane, int16_t mode)
{
    return ColourFromName(LaneName(lane), mode);
}

QString LaneName(int lane)
{
    return lane >= 0 && lane < 8 ? LaneNames[lane] : QString();
}
