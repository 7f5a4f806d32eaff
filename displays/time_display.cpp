/*
 * Turns the entries a time sort picked out of the results file into a list ordered by time, lowest
 * first, and shows it in a window that can also print and export it. BuildTimeList walks the file
 * once, matches entries by their positions in RowPositions, orders the reading and only then
 * stores it in parallel arrays. The grid, the printout, the CSV text and the certificates work
 * from those arrays, so they need the list to be stored first. Rows count from 1 there, and
 * RowCount is shared with the sort: its count before the reading, the number of stored rows
 * afterwards.
 */
#include "displays/time_display.h"

#include "core/alert.h"
#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/ranking.h"
#include "core/result_rows.h"
#include "core/rounding.h"
#include "core/selection_order.h"
#include "core/shared.h"
#include "core/skimmed_item.h"
#include "displays/certificate.h"
#include "displays/display_common.h"
#include "displays/display_window.h"
#include "displays/final_generation.h"
#include "displays/time_files.h"
#include "files/text_items.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/popup_menu.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/wall_clock.h"
#include "platform/window_support.h"
#include "results/results_scan.h"
#include "track/window_place.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <utility>

// These two run in step with RowDates, RowDrivers, RowSessionTypes, RowCars, RowClasses and
// ClassRecordTimes: one index is one list row in all eight, and element 0 is not used. Code that
// moves, adds or resizes rows must treat all eight alike, or a driver ends up beside another
// entry's time.
std::vector<QString> RowLaneNames;
std::vector<double> RowTimeValues;

namespace {

constexpr int kHelpContext = 14;

// The handicap flag changes only the text of a race. A type that is none of the three gives a null
// string, which leaves that row's type blank.
QString SessionTypeText(const QString& type, bool handicap)
{
    if (type == QLatin1String("RACE"))
        return handicap ? QStringLiteral("H/Cap Race") : QStringLiteral("Race");
    if (type == QLatin1String("TP"))
        return QStringLiteral("Timed Practice");
    if (type == QLatin1String("UP"))
        return QStringLiteral("Free Practice");
    return QString();
}

void SizeListArrays(int rows)
{
    // Two elements more than rows, for the unused element 0 and one spare after the last row: 14
    // rows ask for 16 elements, 0 to 15.
    const size_t n = size_t(rows) + 2;
    GrowRows(RowDates, n);
    GrowRows(RowDrivers, n);
    GrowRows(RowSessionTypes, n);
    GrowRows(RowCars, n);
    GrowRows(RowLaneNames, n);
    GrowRows(RowClasses, n);
    GrowRows(ClassRecordTimes, n);
    GrowRows(RowTimeValues, n);
}

// The rows of the list that exist in every one of its arrays.
int ListRows()
{
    // The shortest array decides, less one for element 0: a RowCount of 14 with arrays of 16 stays
    // 14, but one array of 10 elements would cut it to 9. An empty array gives -1, raised to 0
    // below, so a loop from 1 to this count stays inside all eight arrays.
    int n = std::max(RowCount, 0);
    for (size_t s : {RowDates.size(), RowDrivers.size(), RowSessionTypes.size(), RowCars.size(),
                     RowLaneNames.size(), RowClasses.size(), ClassRecordTimes.size(), RowTimeValues.size()})
        n = std::min<int>(n, int(s) - 1);
    return std::max(n, 0);
}

// Milliseconds, as a time's three-decimal text shows it.
double ShownTime(double seconds)
{
    // Times that differ by less than their text can show become equal here: 12.3449 and 12.3451
    // both give 12345, so neither goes ahead of the other for a difference nobody can see in the
    // list.
    return RoundHalfEven(seconds * 1000);
}

// Row r of every array becomes the row order[r] was, for rows 1 to order.size() - 1:
// each cycle of the order is followed once, moving the rows of all arrays together.
template <typename... Rows>
void PlaceRows(const std::vector<int>& order, Rows&... rows)
{
    // The order must hold each row number from 1 upward exactly once; with a number repeated, a
    // cycle might never come back to its start and the inner loop would not end.
    std::vector<bool> placed(order.size());
    for (size_t start = 1; start < order.size(); ++start) {
        if (placed[start] || size_t(order[start]) == start)
            continue;
        // Lifting out the cycle's first row frees its slot for the next one. With order[1] = 3,
        // order[3] = 2 and order[2] = 1, row 1 is held, row 3 moves to 1, row 2 moves to 3, and
        // the held row goes to 2, where the cycle closes.
        auto held = std::make_tuple(std::move(rows[start])...);
        size_t to = start;
        for (size_t from = size_t(order[to]); from != start; from = size_t(order[to])) {
            ((rows[to] = std::move(rows[from])), ...);
            placed[to] = true;
            to = from;
        }
        std::apply([&](auto&... value) { ((rows[to] = std::move(value)), ...); }, held);
        placed[to] = true;
    }
}

// The time list as read back from the results file before it is stored: the texts
// rows share (names, types, classes, time texts) are kept once in texts (texts[0] is
// the null text) and each row names them by their places there, so the rows can be
// stored in any order with one copy of each text.
struct ListReading {
    // The whole numbers other than lane are places in texts, and place 0 is the null text, so a
    // detail that an entry lacks comes out blank without a special case.
    struct Row {
        QString date;  // held by the row itself: the rows of one date lie far apart once ordered
        int driver = 0, type = 0, car = 0, className = 0, timeText = 0;
        int lane = 0;  // counted from 1
        double time = 0;
    };
    std::vector<QString> texts{QString()};
    std::vector<Row> rows;  // in file order

    // Returns a place and not a reference, because texts keeps growing during the reading and its
    // strings may move in memory.
    int Add(QString text)
    {
        texts.push_back(std::move(text));
        return int(texts.size()) - 1;
    }
};

// Each distinct name of a file tidied once, as its place among the reading's texts.
// Keyed by the stored text with a plain hash of its characters: names are short and
// few, and the look-up runs for every entry listed.
class ProperNames {
public:
    explicit ProperNames(ListReading& reading) : reading_(reading) {}

    int Of(const QString& stored)
    {
        // Drivers and cars share this table. Two stored spellings that tidy to the same name still
        // get a text each, which does no harm: rows only look texts up by place and never compare
        // places.
        auto known = names_.find(stored);
        if (known == names_.end()) {
            QString name = stored;
            known = names_.emplace(stored, reading_.Add(ProperName(name))).first;
        }
        return known->second;
    }

private:
    struct Hash {
        size_t operator()(const QString& text) const noexcept
        {
            // Works on whole 16-bit characters, not bytes. The multiplication is meant to wrap,
            // which unsigned arithmetic allows.
            uint64_t h = 14695981039346656037ull;  // FNV-1a
            for (const QChar c : text) {
                h ^= c.unicode();
                h *= 1099511628211ull;
            }
            return size_t(h);
        }
    };
    struct Same {
        bool operator()(const QString& a, const QString& b) const noexcept
        {
            // Exact comparison, character for character, so that texts counted as equal also have
            // equal hashes, as the map requires. The sizes are compared first, so memcmp never
            // reads past the shorter text.
            return a.size() == b.size() &&
                   std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0;
        }
    };
    ListReading& reading_;
    std::unordered_map<QString, int, Hash, Same> names_;
};

// The selection order of rows 1 to shown.size() - 1 by their shown times, fastest
// first: order[r] is the row that goes to row r.
std::vector<int> TimeOrder(const std::vector<double>& shown)
{
    const int n = int(shown.size()) - 1;
    // Starts with each row in its own place and swaps only row numbers, so the result still holds
    // every row once, as PlaceRows needs, and shown itself is not moved.
    std::vector<int> order(shown.size());
    for (int row = 1; row <= n; ++row)
        order[row] = row;
    SelectionOrderByKey(1, n - 1, n + 1, shown, [&order](int a, int b) { std::swap(order[a], order[b]); });
    return order;
}

QString TimeHeading()
{
    switch (TimeSortKind) {
    case 1:
        return QStringLiteral(" Average Time");
    case 2:
        return QStringLiteral(" Reaction Time");
    default:
        return QStringLiteral("   Best Time");
    }
}

QString CsvDate(const QString& stored)
{
    // Text that does not read as a date goes out as it stands, only trimmed, so the export loses
    // nothing.
    const QString text = stored.trimmed();
    const std::optional<QDate> date = ReadDate(text, DateOrder == 1);
    if (!date)
        return text;
    // Midnight stands when there is no clock part or none of the formats fits it. A clock of
    // "9.07" goes out as 09:07, and "14:25:30" as 14:25, since the output has no seconds.
    QTime time(0, 0);
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank > 0) {
        const QString clock = text.mid(blank + 1).trimmed();
        for (const char* format : {"h:mm", "h:mm:ss", "h.mm", "h.mm.ss"}) {
            const QTime t = QTime::fromString(clock, QLatin1String(format));
            if (t.isValid()) {
                time = t;
                break;
            }
        }
    }
    return date->toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm"));
}

}  // namespace

namespace {

// Reads the details of the RowCount entries at RowPositions (in file order) from the
// results file and sizes the list arrays for them; RowCount is 0 until they are
// stored. False when the file cannot be read.
bool ReadListRows(ListReading& reading)
{
    ItemReader reader;
    // The sort's count has to be taken before RowCount is cleared on the next line. It is held to
    // the size of RowPositions, which is indexed from 0 up to this number below.
    const int wanted = std::clamp<int>(RowCount, 0, int(RowPositions.size()));
    RowCount = 0;
    if (!OpenActiveResults(reader))
        return false;
    SizeListArrays(wanted);
    reading.rows.reserve(size_t(wanted));
    // Each sort kind has its own key in an entry; a kind other than 1 or 2 lists best times, the
    // same fallback TimeHeading and TimePrintout use.
    const std::string_view testKey = TimeSortKind == 1 ? "AT" : TimeSortKind == 2 ? "RT" : "BT";
    // The regional "0.000" text of every time, from one locale set up once.
    QLocale regional = RegionalLocale();
    regional.setNumberOptions(QLocale::OmitGroupSeparator);
    // Names and times repeat all through a file: each distinct one is tidied or
    // written once. Times are keyed by their bits, so that -0 keeps its own text.
    ProperNames properNames(reading);
    QHash<quint64, int> timeTexts;
    ListReading::Row row;  // the texts of the entry being read
    int lastClass = 0;
    bool handicap = false;
    int lane = 0;
    int64_t position = -1;
    bool matched = false;
    int k = 0;
    ItemPlace place;
    // Ends at the end of the file or as soon as the last wanted position has been dealt with, so
    // the rest of a long file is not read.
    while (k < wanted && reader.Skim(place)) {
        SkimmedItem item(reader, place);
        if (item.KeyIs("REC")) {
            // A new record clears what belongs to the one before, or a record without a type or
            // class line would take over its predecessor's. lastClass is left alone on purpose: it
            // only remembers which text was kept last.
            row.date = item.From(5);
            handicap = false;
            lane = 0;
            row.type = 0;
            row.className = 0;
            matched = false;
        } else if (item.KeyIs("CAP")) {
            // Takes effect only on a TYPE item that follows in the same record, because the type
            // text is made when TYPE is read.
            handicap = true;
        } else if (item.KeyIs("TYPE")) {
            row.type = reading.Add(SessionTypeText(item.From(6), handicap));
        } else if (item.KeyIs("CLAS")) {
            // Records mostly repeat the class before them: its text is then kept once.
            QString read = item.From(6);
            if (read != reading.texts[lastClass])
                lastClass = reading.Add(std::move(read));
            row.className = lastClass;
        } else if (item.KeyIs("DRV")) {
            // Each driver item counts towards the lane, listed or not, because the lane is the
            // entry's place within its record: if only the third driver of a record is wanted,
            // that row still gets lane 3.
            position = EntryFilePosition(reader);
            ++lane;
            // Entries passed over are no longer in the file where the sort found them.
            while (k < wanted && RowPositions[k] < position)
                ++k;
            // This relies on RowPositions ascending. With 100, 250 and 400 wanted and an entry at
            // 300, the loop above passes over 100 and 250 and stops at 400, so the entry at 300 is
            // not listed. A position that occurs twice yields one row, as the second is passed
            // over at the next driver.
            matched = k < wanted && RowPositions[k] == position;
            if (matched) {
                row.driver = properNames.Of(item.From(5));
                // Clears the car of the previous listed entry, which row still carries; without
                // this, an entry with no car item would show someone else's.
                row.car = 0;
            }
        } else if (item.KeyIs("CAR")) {
            if (matched)
                row.car = properNames.Of(item.From(5));
        } else if (matched && item.KeyIs(testKey)) {
            // The time completes the row: it is copied into the reading as it stands, so the
            // driver and car must come before it in the entry. Clearing matched below keeps a
            // second time item from adding the row again. A matched entry without this key adds no
            // row, so fewer rows than wanted can result.
            row.time = item.Val(4);
            const quint64 bits = std::bit_cast<quint64>(row.time);
            auto text = timeTexts.constFind(bits);
            if (text == timeTexts.constEnd())  // as FormatPattern "0.000"
                text = timeTexts.insert(bits, reading.Add(regional.toString(row.time, 'f', 3)));
            row.timeText = *text;
            row.lane = lane;
            reading.rows.push_back(row);
            matched = false;
            ++k;
        }
    }
    return true;
}

// Stores the reading's rows as list rows 1 onward, list row r from the reading's row
// rowOf(r) (counted from 1), and sets RowCount.
template <typename RowOf>
void StoreListRows(const ListReading& reading, RowOf rowOf)
{
    const std::vector<QString>& texts = reading.texts;
    const int n = int(reading.rows.size());
    for (int r = 1; r <= n; ++r) {
        // The reading counts from 0 and list rows from 1, hence the - 1 on what rowOf returns. The
        // arrays need no growing here: ReadListRows sized them for the wanted count, and the
        // reading never holds more.
        const ListReading::Row& row = reading.rows[size_t(rowOf(r)) - 1];
        RowDates[r] = row.date;
        RowDrivers[r] = texts[row.driver];
        RowSessionTypes[r] = texts[row.type];
        RowCars[r] = texts[row.car];
        // LaneNames is indexed from 0, so lane 1 takes element 0; beyond lane 8 the cell gets a
        // single blank and LaneNames is not touched.
        RowLaneNames[r] = row.lane >= 1 && row.lane <= 8 ? LaneNames[row.lane - 1] : QStringLiteral(" ");
        RowClasses[r] = texts[row.className];
        ClassRecordTimes[r] = texts[row.timeText];
        RowTimeValues[r] = row.time;
    }
    RowCount = n;
}

}  // namespace

// Stores the rows in file order. On failure it returns before storing, and RowCount stays at the 0
// that ReadListRows gave it.
bool ReadRowDetails()
{
    ListReading reading;
    if (!ReadListRows(reading))
        return false;
    StoreListRows(reading, [](int r) { return r; });
    return true;
}

// Orders rows that are already stored, and with fewer than two there is nothing to do. The keys
// are worked out once into their own array, and the rows themselves move only when the whole order
// is known.
void OrderRowsByTime()
{
    const int n = ListRows();
    if (n < 2)
        return;
    std::vector<double> shown(size_t(n) + 1);
    for (int row = 1; row <= n; ++row)
        shown[row] = ShownTime(RowTimeValues[row]);
    PlaceRows(TimeOrder(shown), RowDates, RowDrivers, RowSessionTypes, RowCars,
              RowLaneNames, RowClasses, ClassRecordTimes, RowTimeValues);
}

bool BuildTimeList()
{
    SortTimesAscending(0);
    SortIndexAscending(0);
    // Read, ordered, then stored once in their order (as ReadRowDetails and then
    // OrderRowsByTime leave them).
    ListReading reading;
    // The positions must be in file order before this call, since the reading matches them in a
    // single pass; that is why ordering by time waits until the times have been read.
    if (!ReadListRows(reading))
        return false;
    std::vector<double> shown(reading.rows.size() + 1);
    // The keys count from 1 like the list rows, so row r of the list takes its time from element r
    // - 1 of the reading.
    for (size_t row = 1; row < shown.size(); ++row)
        shown[row] = ShownTime(reading.rows[row - 1].time);
    const std::vector<int> order = TimeOrder(shown);
    StoreListRows(reading, [&order](int r) { return order[r]; });
    return true;
}

QString TimeCellText(double value, const QString& text)
{
    // Fewer blanks as the whole part gains digits, to keep the decimal points roughly in line:
    // 9.812 gets four, 12.345 two, and 100 or more one. The number decides, not the text.
    const int blanks = value < 10 ? 4 : value < 100 ? 2 : 1;
    return QString(blanks, QLatin1Char(' ')) + text;
}

ListPrintout TimePrintout()
{
    ListPrintout out = PortraitListPrintout();
    out.jobName = QStringLiteral("Time Sort");
    out.title = QStringLiteral("Lapvane Offline Time Sort");
    out.titleX = 2600;
    out.parameters = {
        {QStringLiteral("Start Date"), RangeStartDate},
        {QStringLiteral("End Date"), RangeEndDate},
        {QStringLiteral("Driver"), DriverFilter},
        {QStringLiteral("Race Class"), CurrentClassName},
        {QStringLiteral("Car/Team"), CarFilter},
        {QStringLiteral("Handicap"), HandicapModeName(HandicapSelection)},
        {QStringLiteral("Heats"), HeatSelectText(HeatSelect, true)},
    };
    // The lane appears among the parameters only when one was chosen, unlike the sequence and heat
    // numbers, which are printed in either case.
    if (LaneFilter != 0)
        out.parameters.push_back(LaneLine());
    out.parameters.push_back({QStringLiteral("Seq Number"), NumberOrAll(SelectedSequenceNumber)});
    out.parameters.push_back({QStringLiteral("Heat Number"), NumberOrAll(HeatNumber)});
    out.headings = {{500, QStringLiteral("Race Date")}, {2500, QStringLiteral("Driver")},
                    {4000, QStringLiteral("Type")},      {5500, QStringLiteral("Car/Team")},
                    {6800, QStringLiteral("Lane Name")}, {8300, QStringLiteral("Class Name")}};
    switch (TimeSortKind) {
    case 1:
        out.headings.push_back({9800, QStringLiteral("Average Time")});
        break;
    case 2:
        out.headings.push_back({9800, QStringLiteral("Reaction Time")});
        break;
    default:
        out.headings.push_back({10100, QStringLiteral("Best Time")});
        break;
    }
    out.verticalRules = {200, 2000, 3500, 5300, 6700, 8200, 9700, 11300};
    if (const QString note = TimesLeftOutNote(); !note.isEmpty())
        out.notes.push_back(note);
    const int n = ListRows();
    for (int i = 1; i <= n; ++i) {
        // "Race" is short and starts under its heading at 4000; the longer type texts start at
        // 3700, nearer the rule at 3500, to fit before the rule at 5300. Times above 10 likewise
        // start 100 further left for their extra digit.
        const int typeX = RowSessionTypes[i] == QLatin1String("Race") ? 4000 : 3700;
        const int timeX = RowTimeValues[i] > 10 ? 10200 : 10300;
        out.rows.push_back({{300, RowDates[i]}, {2200, RowDrivers[i]}, {typeX, RowSessionTypes[i]},
                            {5400, RowCars[i]}, {7000, RowLaneNames[i]}, {8300, RowClasses[i]},
                            {timeX, ClassRecordTimes[i]}});
    }
    return out;
}

QByteArray TimesCsv()
{
    QString text = QStringLiteral("\"Dates\",\"Drivers\",\"Types\",\"Cars\",\"Lanes\",\"Classes\",\"Times\"\r\n");
    const int n = ListRows();
    for (int i = 1; i <= n; ++i) {
        // The order must match the heading line above: the type comes before the car here and in
        // the printout, while the grid has the car first.
        const QString items[] = {CsvDate(RowDates[i]), RowDrivers[i], RowSessionTypes[i], RowCars[i],
                                 RowLaneNames[i], RowClasses[i]};
        for (const QString& item : items)
            text += CsvText(item) + QLatin1Char(',');
        // Written from the number and not from the list's regional text in ClassRecordTimes, and
        // without a comma after it, as the time closes the line.
        text += FormatDecimal(RowTimeValues[i], 0) + QStringLiteral("\r\n");
    }
    // Under the list, in its first column with the other six left empty so every line
    // keeps the seven items: the entries left out and why.
    if (const QString note = TimesLeftOutNote(); !note.isEmpty())
        text += CsvText(note) + QStringLiteral(",,,,,,\r\n");
    return text.toUtf8();
}

QString TimesLeftOutNote()
{
    // An empty text means that nothing was left out; the window, the printout and the export all
    // test for that before they show a note.
    if (TimesLeftOut <= 0)
        return QString();
    return LeftOutNoteText(TimesLeftOut, TimeSortKind, TimeSortMode);
}

QString LeftOutNoteText(int32_t count, int16_t sortKind, int16_t sortMode)
{
    // What the sort counted, one and many: entries, or the keys of the single modes.
    static const std::pair<const char*, const char*> counted[] = {
        {"entry", "entries"}, {"driver", "drivers"}, {"lane", "lanes"}, {"car", "cars"}, {"class", "classes"}};
    // Modes 1 to 4 pick their own pair of words and any other mode falls back to entries, so the
    // index stays inside the table. A count of 3 with kind 1 and mode 4 reads "3 classes with laps
    // not listed: no sure average lap".
    const auto& [one, many] = counted[sortMode >= 1 && sortMode <= 4 ? sortMode : 0];
    const QString why = sortKind == 1   ? QStringLiteral("no sure average lap")
                        : sortKind == 2 ? QStringLiteral("no sure reaction time")
                                        : QStringLiteral("no sure best lap");
    return QStringLiteral("%1 %2 with laps not listed: %3")
        .arg(count)
        .arg(QLatin1String(count == 1 ? one : many), why);
}

// ---- The window ----

disp_time::disp_time(QWidget* parent) : QDialog(parent)
{
    setObjectName("disp_time");
    setWindowTitle("Display Time");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Times New Roman"));
    SetFontPoints(f, 12);
    setFont(f);
    setFixedSize(TwipsToPixels(9480), TwipsToPixels(6810));

    disp_box = new Grid(this);
    disp_box->setObjectName("disp_box");
    SetGridBorder(disp_box);
    PlaceTwips(disp_box, 120, 120, 9135, 4875);

    QFont small = font();
    SetFontPoints(small, 9.75);
    Frame1 = new QGroupBox(QStringLiteral("Input Sort Settings"), this);
    Frame1->setObjectName("Frame1");
    Frame1->setFont(small);
    PlaceTwips(Frame1, 120, 5040, 5810, 1650);
    auto pair = [this](int col, int row, const QString& caption, const char* name, const QString& text,
                       QLabel** captionLabel = nullptr) {
        // A caption with its padding spaces takes a little over 1000 twips in this
        // face, a date 900; the third column's value ends inside the frame.
        const int left = 120 + col * 1975;
        // Cells lie 1975 twips apart across and 280 down. Column 1, row 2 starts at 2095, 860; its
        // value starts at 3160 and ends at 4060, just before the third column at 4070.
        const int top = 300 + row * 280;
        QLabel* c = MakeNamedLabel(Frame1, "", caption, left, top, 1065, 280);
        if (captionLabel)
            *captionLabel = c;
        QLabel* value = MakeNamedLabel(Frame1, name, text, left + 1065, top, col < 2 ? 900 : 765, 280);
        // Remembered so that SpreadSettings can lay the pairs out again when the frame is widened.
        settings_.push_back({col, c, value});
        return value;
    };
    drivername = pair(0, 0, QStringLiteral("Driver        ="), "drivername", QStringLiteral("driver"));
    carname = pair(0, 1, QStringLiteral("Car/Team  ="), "carname", QStringLiteral("car"));
    startname = pair(0, 2, QStringLiteral("Start Date  = "), "startname", QStringLiteral("start"));
    stopname = pair(1, 0, QStringLiteral("Stop Date  = "), "stopname", QStringLiteral("stop"));
    heatname = pair(1, 1, QStringLiteral("Heats         ="), "heatname", QStringLiteral("heats"));
    Labeltrk = pair(1, 2, QStringLiteral("Lane        ="), "Labeltrk", QStringLiteral("All"));
    class_name = pair(2, 0, QStringLiteral("Class          ="), "class_name", QStringLiteral(" "));
    seqbox = pair(2, 1, QStringLiteral("Seq No.     ="), "seqbox", QStringLiteral("All"));
    Heatbox = pair(2, 2, QStringLiteral("Heat No.   ="), "Heatbox", QStringLiteral("All"), &HeatCaption);
    HeatCaption->setObjectName("HeatCaption");
    auto check = [this](int col, const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, Frame1);
        box->setObjectName(name);
        // The boxes only show what the sort took in; they cannot change it, so they stay disabled.
        box->setEnabled(false);
        // Tall enough for the box and its caption, the note of left-out entries below.
        PlaceTwips(box, 120 + col * 1960, 1180, 1800, 255);
        return box;
    };
    racebox = check(0, "racebox", QStringLiteral("Race"));
    Timedbox = check(1, "Timedbox", QStringLiteral("Timed Practice"));
    freebox = check(2, "freebox", QStringLiteral("Free Practice"));
    leftOutNote = MakeNamedLabel(Frame1, "leftOutNote", QString(), 120, 1440, 5570, 200);
    leftOutNote->hide();

    FinalsFrame = new QGroupBox(QStringLiteral("Finals Setup"), this);
    FinalsFrame->setObjectName("FinalsFrame");
    FinalsFrame->setFont(small);
    // Wide enough for its caption and number boxes beside each other, inside its line.
    PlaceTwips(FinalsFrame, 6030, 5040, 1710, 1650);
    MakeNamedLabel(FinalsFrame, "Label10", QStringLiteral("No. of Hts"), 90, 320, 840, 285);
    ht_box = new QComboBox(FinalsFrame);
    ht_box->setObjectName("ht_box");
    ht_box->setEditable(true);
    ht_box->setToolTip(QStringLiteral("Specify number of Heats for the final"));
    PlaceTwips(ht_box, 960, 280, 700, 330);
    MakeNamedLabel(FinalsFrame, "Label11", QStringLiteral("Offset"), 90, 700, 840, 285);
    OF_box = new QComboBox(FinalsFrame);
    OF_box->setObjectName("OF_box");
    OF_box->setEditable(true);
    OF_box->setToolTip(QStringLiteral("Specify  Offset from Best"));
    PlaceTwips(OF_box, 960, 660, 700, 330);
    Seq_Box = MakeCommandButton(FinalsFrame, "Seq_Box", QStringLiteral("&Generate"),
                                QStringLiteral("Generate Final  Sequence"), 195, 1100, 1320, 400);
    Seq_Box->setDefault(true);

    Updatebox = MakeCommandButton(this, "Updatebox", QStringLiteral("&Update"),
                                  QStringLiteral("Update Class Lap Records"), 7800, 5040, 1500, 360);
    Printbox = MakeCommandButton(this, "Printbox", QStringLiteral("&Print"), QStringLiteral("Print the sorted data"),
                                 7800, 5440, 1500, 360);
    // Shares Printbox's place at 5440. In the small window the load moves Printbox up to 5040
    // unless the mode is 4, when Updatebox stands there; Handbox appears only in mode 2, so the
    // two uses do not meet.
    Handbox = MakeCommandButton(this, "Handbox", QStringLiteral("&Handicap File"),
                                QStringLiteral("Create Track Handicaps"), 7800, 5440, 1500, 360);
    Exportbox = MakeCommandButton(this, "Exportbox", QStringLiteral("E&xport"),
                                  QStringLiteral("Export to Spread Sheet"), 7800, 5840, 1500, 360);
    Exitbox = MakeCommandButton(this, "Exitbox", QStringLiteral("&Exit"), QString(), 7800, 6240, 1500, 360);
    Updatebox->hide();
    Handbox->hide();

    connect(Printbox, &QPushButton::clicked, this, &disp_time::Printbox_Click);
    connect(Exportbox, &QPushButton::clicked, this, &disp_time::Exportbox_Click);
    connect(Updatebox, &QPushButton::clicked, this, &disp_time::Updatebox_Click);
    connect(Handbox, &QPushButton::clicked, this, &disp_time::Handbox_Click);
    connect(Seq_Box, &QPushButton::clicked, this, &disp_time::Seq_Box_Click);
    connect(Exitbox, &QPushButton::clicked, this, &disp_time::Exitbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    // Comes last because the load fills, moves and enables the controls made above. It also reads
    // the results file, so its error message can appear while the window is still being
    // constructed.
    disp_time_Load();
}

void disp_time::Layout()
{
    const bool full = FullScreenLayout == kTrue;
    const bool wide = ScreenAtLeast1024 == kTrue;
    int visible = 14;
    int step = 270;
    QPushButton* buttons[] = {Printbox, Exportbox, Updatebox, Handbox, Exitbox};
    if (full) {
        const QSize screen = FillScreenWithFrame(this);
        const int dw = screen.width() - 9480;
        const int half = int(RoundToInt((screen.height() - 6810) / 2.0));
        // The controls move down by the extra height less one button height, which leaves a margin
        // at the bottom. On a screen of 15360 by 11520 twips with a 360 high Exitbox, half is 2355
        // and down is 4350, so Exitbox goes from 6240 to 10590.
        const int down = 2 * half - PixelsToTwips(Exitbox->height());
        for (QPushButton* b : buttons)
            ShiftTwips(b, dw, down);
        ShiftTwips(FinalsFrame, dw, down);
        ShiftTwips(Frame1, 0, down);
        // Must follow the shift of FinalsFrame, whose left edge sets how far the settings frame
        // may widen.
        SpreadSettings();
        step = 330;
        if (wide) {
            PlaceTwips(disp_box, 3000, 100, 9300, 8285);
            const int pw = PixelsToTwips(Printbox->width());
            const int ph = PixelsToTwips(Printbox->height());
            Handbox->move(Printbox->x() - TwipsToPixels(pw / 2), Printbox->y() - TwipsToPixels(ph * 3 / 2));
            visible = 25;
        } else {
            PlaceTwips(disp_box, 1000, 100, 9300, 5315);
            visible = 17;
        }
        // On a low wide screen the rows stop above the settings frame.
        const int room = PixelsToTwips(Frame1->y()) - 100 - 60;
        // The - 1 is for the heading row and 35 for the border. With the frame at 9390, room is
        // 9230 and 9195 / 330 gives 27, so 26 rows would fit and the 25 asked for stand.
        visible = std::min(visible, (room - 35) / step - 1);
    } else {
        CentreOnScreen(this);
    }
    QFont gridFont = font();
    SetFontPoints(gridFont, 12);
    disp_box->setFont(gridFont);
    if (RowCount > 14 && TimeSortMode == 4 && !wide)
        PlaceTwips(Printbox, 8740, PixelsToTwips(Printbox->y()), 735, PixelsToTwips(Printbox->height()));
    const int left = PixelsToTwips(disp_box->x());
    int top = PixelsToTwips(disp_box->y());
    const int width = PixelsToTwips(disp_box->width());
    int height = step * (visible + 1) + 35;
    // A short list gets a grid of its own height, centred in the full area: with 4 rows of 14 at
    // step 270, top moves down by 1350 and the height is 270 * 5 + 35 = 1385. RowCount is still
    // the sort's count here, as the rows are read after the layout.
    if (RowCount < visible) {
        top += int(RoundToInt((visible - RowCount) / 2.0 * step));
        height = step * (RowCount + 1) + 35;
    }
    PlaceTwips(disp_box, left, top, width, height);
    disp_box->SetCols(7);
    disp_box->SetRows(2);
    disp_box->SetFixedRows(1);
    disp_box->SetFixedCols(0);
    disp_box->SetLeftCol(0);
    // FillTimeGrid gives each row this height, which has to agree with the grid height worked out
    // above.
    RowStep = step;
}

void disp_time::SpreadSettings()
{
    // Measured in pixels up to a small gap before FinalsFrame. When that is no wider than the
    // frame already is, the pairs keep the places the constructor gave them.
    const int room = FinalsFrame->x() - TwipsToPixels(100) - Frame1->x();
    if (room <= Frame1->width())
        return;
    Frame1->resize(room, Frame1->height());
    // Three equal columns between margins of 120 twips: a room of 781 pixels with 16 for both
    // margins gives (781 - 16) / 3 = 255 each.
    const int pitch = (room - TwipsToPixels(240)) / 3;
    for (const SettingPair& s : settings_) {
        const int left = TwipsToPixels(120) + s.column * pitch;
        s.caption->move(left, s.caption->y());
        // The + 1 is needed because QRect's right() is the last pixel inside the caption. The
        // value takes what the caption leaves of the column, so longer names have more room.
        s.value->setGeometry(s.caption->geometry().right() + 1, s.value->y(), pitch - s.caption->width(),
                             s.value->height());
    }
}

void disp_time::disp_time_Load()
{
    Layout();
    // Kept for Handbox_Click, so that the handicap file is written for the class shown when the
    // window loaded, even if the shared name changes later.
    className_ = CurrentClassName;
    ShowSettingValue(class_name, className_);
    if (SelectedSequenceNumber > 0)
        seqbox->setText(QString::number(SelectedSequenceNumber));
    if (LastHeatsFilter > 0) {
        Heatbox->hide();
        HeatCaption->hide();
    }
    if (HeatNumber > 0)
        Heatbox->setText(QString::number(HeatNumber));
    if (TimeSortMode == 4)
        Updatebox->show();
    else if (FullScreenLayout != kTrue)
        Printbox->move(Printbox->x(), TwipsToPixels(5040));
    // The handicap file is offered only for a chosen class in mode 2, the one counted in lanes,
    // and only when the list is not narrowed to one lane.
    if (ClassFilterSet == kTrue && TimeSortMode == 2 && LaneFilter == 0)
        Handbox->show();

    const QFont& f = font();
    // The stored dates carry the full year; every column is at least as wide as its
    // heading.
    const QString dateTemplate = WallClockNow().toString(QStringLiteral(" dd/MM/yyyy hh:mm  "));
    const std::pair<QString, int> columns[] = {
        {QStringLiteral("     Date"), PixelsToTwips(QFontMetrics(f).horizontalAdvance(dateTemplate))},
        {QStringLiteral("   Driver"), TemplateWidth(f, QStringLiteral("T.Brenolix   "))},
        {QStringLiteral(" Car / Team"), TemplateWidth(f, QStringLiteral("Corvexa       "))},
        {QStringLiteral("     Type"), TemplateWidth(f, QStringLiteral("Timed Pract "))},
        {QStringLiteral("  Lane Name"), TemplateWidth(f, QStringLiteral("Lane Name"))},
        {QStringLiteral("  Class Name"), TemplateWidth(f, QStringLiteral("Class Name"))},
        {TimeHeading(), TemplateWidth(f, QStringLiteral("Average time time  Time"))},
    };
    for (int c = 0; c < 7; ++c) {
        disp_box->SetTextMatrix(0, c, columns[c].first);
        disp_box->SetColWidth(c, std::max(columns[c].second, TemplateWidth(f, columns[c].first + QLatin1Char(' '))));
    }
    ShowSettingValue(drivername, DriverFilter);
    ShowSettingValue(carname, CarFilter);
    ShowSettingValue(startname, RangeStartDate);
    ShowSettingValue(stopname, RangeEndDate);
    if (LaneFilter >= 1 && LaneFilter <= 14)
        Labeltrk->setText(LaneFilterText(LaneFilter, false));
    const QString heats = HeatSelectText(HeatSelect);
    if (!heats.isEmpty())
        heatname->setText(heats);
    if (const QString note = TimesLeftOutNote(); !note.isEmpty()) {
        leftOutNote->setText(note);
        leftOutNote->show();
    }
    racebox->setChecked(IncludeRaces == kTrue);
    Timedbox->setChecked(IncludeTimedPractice == kTrue);
    freebox->setChecked(IncludeFreePractice == kTrue);

    // The load carries on after the message: RowCount is 0 by then, so the grid gets its heading
    // row alone and the commands that need rows are disabled below.
    if (!BuildTimeList()) {
        PlayAlertSound();
        ShowMessage(QStringLiteral("Results File not found"), QStringLiteral("Error Detected"), MsgButtons::Ok,
                    MsgIcon::Information, this);
    }
    FillTimeGrid();
    // Every name whole: the columns widen to their texts and the grid with them, where
    // the window has room, so the times need no sideways scrolling.
    FitGridToTexts(disp_box);
    // A text longer than the window (a damaged file's class name) leaves the grid
    // scrolling sideways: its rows stay above the scroll bar.
    KeepRowsAboveScrollBar(disp_box);
    // Has to wait for BuildTimeList, which replaces the sort's RowCount with the number of rows
    // really stored; fewer may have been found in the file.
    SetFileCommandsEnabled(RowCount > 0);
    // A list of none with entries left out still prints and exports, to say so.
    if (RowCount == 0 && !TimesLeftOutNote().isEmpty()) {
        Printbox->setEnabled(true);
        Exportbox->setEnabled(true);
    }
    FillNumberList(*ht_box, 20);
    FillNumberList(*OF_box, 10);
}

void disp_time::SetFileCommandsEnabled(bool enabled)
{
    for (QPushButton* b : {Printbox, Exportbox, Updatebox, Handbox, Seq_Box})
        b->setEnabled(enabled);
}

void disp_time::FillTimeGrid()
{
    const int n = ListRows();
    // Row 0 holds the headings set in the load, so the grid has one row more than the list and
    // list row i is grid row i.
    disp_box->SetRows(n + 1);
    for (int r = 0; r <= n; ++r)
        disp_box->SetRowHeight(r, RowStep);
    for (int i = 1; i <= n; ++i) {
        const QString cells[] = {RowDates[i], RowDrivers[i], RowCars[i], RowSessionTypes[i], RowLaneNames[i],
                                 RowClasses[i]};
        for (int c = 0; c < 6; ++c)
            disp_box->SetTextMatrix(i, c, QLatin1Char(' ') + cells[c]);
        disp_box->SetTextMatrix(i, 6, TimeCellText(RowTimeValues[i], ClassRecordTimes[i]));
    }
}

void disp_time::Printbox_Click()
{
    PopupMenuRequest menu;
    menu.menuName = QStringLiteral("Print_menu");
    // The places of these entries are the case numbers in the switch below, so both must change
    // together. Any other answer from the menu does nothing.
    menu.entries = {PopupEntry{QStringLiteral("All Results")}, PopupEntry{QStringLiteral("First Driver Certificate")},
                    PopupEntry{QStringLiteral("First Team Certificate")}};
    // No certificate without a listed entry.
    menu.entries[1].enabled = menu.entries[2].enabled = ListRows() > 0;
    switch (ShowPopupMenu(menu, this)) {
    case 0:
        Print_all_Click();
        break;
    case 1:
        Print_driver_Click();
        break;
    case 2:
        Print_team_Click();
        break;
    default:
        break;
    }
}

void disp_time::Print_all_Click()
{
    PrintListJob(TimePrintout(), this);
}

void disp_time::Print_driver_Click()
{
    // Row 1 is the fastest entry once the list is in order, which makes its driver the one for the
    // certificate. The check keeps an empty list from reading that row.
    if (ListRows() < 1)
        return;
    QString name = RowDrivers[1];
    QString achievement = QStringLiteral("has recorded the fastest lap time");
    PrintCertificate(name, achievement, CurrentClassName, RowDates[1], this);
}

void disp_time::Print_team_Click()
{
    if (ListRows() < 1)
        return;
    QString name = RowCars[1];
    QString achievement = QStringLiteral("have recorded the fastest lap time");
    PrintCertificate(name, achievement, CurrentClassName, RowDates[1], this);
}

void disp_time::Exportbox_Click()
{
    RunExport(QStringLiteral("times.csv"), TimesCsv, this);
}

void disp_time::Updatebox_Click()
{
    if (!WriteLapRecordFile())
        ReportFileNotCreated(this);
}

void disp_time::Handbox_Click()
{
    // The button goes once the file is written; after any other result it stays, so the user can
    // try again when the message is closed.
    const LaneFileResult result = WriteLaneHandicapFile(className_);
    if (result == LaneFileResult::Written)
        Handbox->hide();
    else
        ReportLaneFileResult(result, this);
}

void disp_time::Seq_Box_Click()
{
    // FinalHeats is shared and set before the menu opens. Both boxes are editable, so their texts
    // are also handed on as typed, not only as chosen from the lists.
    FinalHeats = BoxNumber(ht_box->currentText());
    ShowGenerateMenu(QStringLiteral("Create from Last Automatic Sequence"),
                     QStringLiteral("Create from Last Manual Sequence"), ht_box->currentText(),
                     OF_box->currentText(), kTimeFinals, this);
}

void disp_time::Exitbox_Click()
{
    accept();
}
