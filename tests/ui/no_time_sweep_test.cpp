// Every window, printout, export and sort that shows stored results, swept over a
// results file whose every lap, average, reaction and fastest time is the stored
// no-time value (1000) and over one that mixes entries with sure laps and entries
// without: no no-time value shows as a time, and no speed, rating, handicap or bonus is
// made from one. Each case runs a sort, window or writer as the operator does and
// reads what it produced: the cells of every grid and the labels of the window, the
// message boxes, every print job as the printer gets it (each entry of the print
// menus), and every file written into the program folder. Each case says what it
// covered; a failure lists each offending text with its case and place.
#include "core/names_numbers.h"
#include "core/menu_state.h"
#include "core/open_results_file.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "displays/export_window.h"
#include "displays/laps_display.h"
#include "displays/league_displays.h"
#include "displays/position_display.h"
#include "displays/results_summary.h"
#include "displays/stats_display.h"
#include "displays/time_display.h"
#include "displays/total_time_display.h"
#include "platform/grid.h"
#include "race/race.h"
#include "race/engine/race_engine_state.h"
#include "results/display_openers.h"
#include "setup/handcap.h"
#include "sorts/sort_windows.h"
#include "support/display_window_kit.h"
#include "support/recording_wave_player.h"
#include "support/results_records.h"
#include "support/window_openers.h"
#include "viewer/disp_view.h"
#include "viewer/laps/all_laps.h"
#include "ui/ui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

// ---- The two results files ----

// The drivers with sure laps, and the drivers and cars of the entries without: every
// entry of the second kind, in either file, has its times at the no-time value.
const QStringList kSureDrivers = {"Ann", "Bob"};
const QStringList kUnsureDrivers = {"Nell", "Ned"};
const QStringList kUnsureCars = {"Nomad", "Nova"};
const QString kNoTime = QStringLiteral("1000.000");

// Whether a text names an entry (driver or car) that has no sure lap in the mixed file.
bool NamesAnUnsureEntry(const QString& text)
{
    static const QRegularExpression names(QStringLiteral("\\b(%1)\\b").arg((kUnsureDrivers + kUnsureCars).join('|')),
                                          QRegularExpression::CaseInsensitiveOption);
    return names.match(text).hasMatch();
}

// One session of four lanes: Ann (Corvexa) and Bob (Mako) with sure laps unless every
// time is none; Nell (Nomad) with laps and no sure lap; Ned (Nova) with laps in the
// practice sessions only. Places by laps; reaction times in races.
ResultsSession FixtureSession(const QString& stamp, const QString& type, bool allNone, int heat, int heats,
                              const QString& kind, int length)
{
    ResultsSession s;
    s.stamp = stamp;
    s.type = type;
    if (heat > 0) {
        s.heat = heat;
        s.heats = heats;
    }
    const bool race = type == QLatin1String("RACE");
    if (race) {
        s.raceKind = kind;
        s.raceLength = length;
        s.maxLeadLaps = 12;
    }
    const bool practice = !race;
    const bool freePractice = type == QLatin1String("UP");
    struct Lane {
        QString driver, car, laps, average, best, reaction;
        int place, lead;
    };
    const Lane lanes[] = {
        {"Ann", "Corvexa", "20", "5.120", "4.508", "0.312", 1, 12},
        {"Nell", "Nomad", "18", kNoTime, kNoTime, kNoTime, 3, 0},
        {"Bob", "Mako", "19", "5.340", "4.655", "0.417", 2, 8},
        {"Ned", "Nova", practice ? "6" : "0", kNoTime, kNoTime, kNoTime, practice ? 4 : 0, 0},
    };
    for (const Lane& l : lanes) {
        const bool none = allNone || kUnsureDrivers.contains(l.driver);
        ResultsLane r;
        r.driver = l.driver;
        r.car = l.car;
        if (!freePractice)
            r.place = l.place;
        r.laps = l.laps;
        if (race) {
            r.leadLaps = l.lead;
            r.reaction = none ? kNoTime : l.reaction;
        }
        r.average = none ? kNoTime : l.average;
        r.best = none ? kNoTime : l.best;
        s.lanes.push_back(r);
    }
    s.fastest = allNone ? kNoTime : QStringLiteral("4.508");
    if (race)
        s.bestReaction = allNone ? kNoTime : QStringLiteral("0.312");
    return s;
}

// The results file: a sequence of two heats run by time, a single race by laps, a
// timed practice and a free practice, all of class GT on the current track.
std::vector<ResultsSession> ResultsSessions(bool allNone)
{
    return {
        FixtureSession("01/03/2024 10:00", "RACE", allNone, 1, 2, "MIN", 5),
        FixtureSession("01/03/2024 10:20", "RACE", allNone, 2, 2, "MIN", 5),
        FixtureSession("02/03/2024 11:00", "RACE", allNone, 0, 0, "LPS", 20),
        FixtureSession("03/03/2024 12:00", "TP", allNone, 0, 0, QString(), 0),
        FixtureSession("04/03/2024 12:30", "UP", allNone, 0, 0, QString(), 0),
    };
}

// What the time sort of a kind (0 best lap, 1 average lap, 2 reaction time) leaves
// out in a mode (0 every entry, 1 per driver, 2 per lane, 3 per car, 4 per class):
// entries that drove laps with that time none, or the drivers, lanes, cars or classes
// of which no entry has it. Practice sessions keep no reaction times.
int LeftOutOfTimeSort(bool allNone, int kind, int mode)
{
    int entries = 0;
    std::set<QString> timed, untimed;
    for (const ResultsSession& s : ResultsSessions(allNone)) {
        if (kind == 2 && s.type != QLatin1String("RACE"))
            continue;
        for (size_t i = 0; i < s.lanes.size(); ++i) {
            const ResultsLane& l = s.lanes[i];
            const QString& time = kind == 0 ? l.best : kind == 1 ? l.average : l.reaction;
            const QString key = mode == 1   ? l.driver.toUpper()
                                : mode == 2 ? QString::number(i)
                                : mode == 3 ? l.car.toUpper()
                                            : s.cls.toUpper();
            if (time != kNoTime) {
                timed.insert(key);
            } else if (ReadNumber(l.laps) > 0) {
                ++entries;
                untimed.insert(key);
            }
        }
    }
    if (mode == 0)
        return entries;
    return int(std::count_if(untimed.begin(), untimed.end(), [&timed](const QString& k) { return !timed.count(k); }));
}

// League points that places alone can give an entry's driver over the whole file stay
// far below these bonuses: a points figure that reaches one took a bonus, and an entry
// without a sure lap or reaction has none to take.
constexpr int16_t kBestLapBonus = 500;
constexpr int16_t kBestReactionBonus = 300;

// ---- What a case read ----

enum class SheetKind { Window, Message, Printout, Certificate, Export };

// A table of texts read from one place: a grid, the labels of a window, a printed
// page (lines by rooms between the rules), a file (lines by items). Each cell has two
// captions: the first text of its line (a row caption) and the first text of its
// column (a heading); rowCaptions, where given, are the row captions of a grid whose
// captions stand outside it.
struct Sheet {
    SheetKind kind = SheetKind::Window;
    QString place;
    int step = 0;     // the step of the case it was read in (see Sweep::Step)
    QString source;   // the window, job or file it came from
    std::vector<QStringList> cells;  // [line][column], an empty text for none
    QStringList rowCaptions;
    bool headings = true;  // the first text of a column heads it
    // Row captions of single cells (the lap rows of a lap history), by line and column.
    std::map<std::pair<int, int>, QString> cellCaptions;
    // The lines that head columns (a printed page's rows of bold headings): the nearest
    // above a text heads it; empty: the first text of a column heads it.
    std::set<int> headingLines;
    // The place shows no time as a blank cell: "-" will not do.
    bool blankForNone = false;
    // Every entry of the sheet is of a driver with no sure lap (the subject of the sort).
    bool unsureSubject = false;
    // A line holds caption and value pairs: a text's row caption is the text before it.
    bool pairs = false;
};

// A text as it stands in its sheet.
struct Cell {
    const Sheet* sheet;
    int line, column;
    QString caption;  // row caption and heading, " | " between
    QString text;
};

QString Trimmed(const QString& text)
{
    return text.trimmed();
}

bool Blank(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("-");
}

std::optional<double> Number(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    return t.toDouble();
}

QString RowCaptionOf(const Sheet& s, int line, int column)
{
    if (const auto own = s.cellCaptions.find({line, column}); own != s.cellCaptions.end())
        return own->second;
    if (line < s.rowCaptions.size() && !s.rowCaptions[line].isEmpty())
        return s.rowCaptions[line];
    if (s.pairs) {
        for (int c = std::min(column, int(s.cells[line].size())) - 1; c >= 0; --c)
            if (!Trimmed(s.cells[line][c]).isEmpty())
                return Trimmed(s.cells[line][c]);
        return QString();
    }
    for (int c = 0; c < column && c < s.cells[line].size(); ++c)
        if (!Trimmed(s.cells[line][c]).isEmpty())
            return Trimmed(s.cells[line][c]);
    return QString();
}

QString HeadingOf(const Sheet& s, int line, int column)
{
    if (!s.headings)
        return QString();
    const auto heads = [&](int l) { return column < s.cells[l].size() && !Trimmed(s.cells[l][column]).isEmpty(); };
    if (!s.headingLines.empty()) {
        // The nearest row of headings above (a printed table's, not the settings box's).
        for (int l = line - 1; l >= 0; --l)
            if (s.headingLines.count(l) && heads(l))
                return Trimmed(s.cells[l][column]);
        return QString();
    }
    for (int l = 0; l < line; ++l)
        if (heads(l))
            return Trimmed(s.cells[l][column]);
    return QString();
}

// The cells of a sheet by lines and by columns: both are entries of the table (a
// grid row of one result, or a column of one lane).
std::vector<std::vector<Cell>> EntriesOf(const Sheet& s)
{
    std::vector<std::vector<Cell>> entries;
    int columns = 0;
    for (const QStringList& line : s.cells)
        columns = std::max(columns, int(line.size()));
    std::vector<std::vector<Cell>> byColumn(static_cast<size_t>(columns));
    for (int l = 0; l < int(s.cells.size()); ++l) {
        std::vector<Cell> line;
        for (int c = 0; c < s.cells[l].size(); ++c) {
            const QString text = s.cells[l][c];
            if (text.isEmpty())
                continue;
            const Cell cell{&s, l, c, RowCaptionOf(s, l, c) + QStringLiteral(" | ") + HeadingOf(s, l, c), text};
            line.push_back(cell);
            byColumn[size_t(c)].push_back(cell);
        }
        entries.push_back(line);
    }
    for (auto& column : byColumn)
        entries.push_back(column);
    return entries;
}

// ---- Reading windows, printouts and files ----

// A file's lines split into items at commas outside double quotes, the quotes taken off.
Sheet FileSheet(const QString& name, const QByteArray& bytes)
{
    Sheet s;
    s.kind = SheetKind::Export;
    s.place = QStringLiteral("export %1").arg(name);
    s.source = name;
    for (const QString& line : QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (line.isEmpty())
            continue;
        QStringList items;
        QString item;
        bool quoted = false;
        for (QChar ch : line) {
            if (ch == QLatin1Char('"'))
                quoted = !quoted;
            else if (ch == QLatin1Char(',') && !quoted) {
                items << item;
                item.clear();
            } else
                item += ch;
        }
        items << item;
        s.cells.push_back(items);
    }
    return s;
}

// A printed page as lines (texts whose tops lie within 60 twips) by rooms (the span
// from the rule left of a text to the next thing right of it).
Sheet PageSheet(const RecordedPrintJob& job, int page, SheetKind kind)
{
    Sheet s;
    s.kind = kind;
    s.place = QStringLiteral("printout \"%1\" page %2").arg(job.name).arg(page);
    s.source = job.name;
    QList<PrintCall> texts;
    for (const PrintCall& c : job.Calls(PrintCallKind::Text))
        if (c.page == page && !c.text.trimmed().isEmpty())
            texts << c;
    std::stable_sort(texts.begin(), texts.end(), [](const PrintCall& a, const PrintCall& b) { return a.y < b.y; });
    std::vector<int> lineOf;
    int line = -1, top = 0;
    for (const PrintCall& t : texts) {
        if (line < 0 || t.y - top > 60) {
            ++line;
            top = t.y;
        }
        lineOf.push_back(line);
    }
    std::vector<int> rooms;
    for (const PrintCall& t : texts)
        rooms.push_back(job.RoomOf(t).first);
    std::vector<int> columns = rooms;
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    s.cells.assign(size_t(line + 1), QStringList());
    for (QStringList& l : s.cells)
        for (size_t c = 0; c < columns.size(); ++c)
            l << QString();
    std::map<int, std::pair<int, int>> boldOfLine;  // texts, bold texts
    for (int i = 0; i < texts.size(); ++i) {
        const int c = int(std::lower_bound(columns.begin(), columns.end(), rooms[size_t(i)]) - columns.begin());
        QString& cell = s.cells[size_t(lineOf[size_t(i)])][c];
        cell = cell.isEmpty() ? texts[i].text : cell + QLatin1Char(' ') + texts[i].text;
        auto& [all, bold] = boldOfLine[lineOf[size_t(i)]];
        ++all;
        bold += texts[i].font.bold ? 1 : 0;
    }
    // A page without heading rows has no headings.
    s.headingLines.insert(-1);
    for (const auto& [l, counts] : boldOfLine)
        if (counts.first >= 2 && counts.first == counts.second)
            s.headingLines.insert(l);
    return s;
}

QString TitleOf(const QWidget* w)
{
    return w->windowTitle().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->windowTitle();
}

// The labels of a window by lines (labels whose tops lie within 4 pixels), left to
// right: a caption stands before its value.
Sheet LabelSheet(QWidget* w)
{
    Sheet s;
    s.kind = SheetKind::Window;
    s.place = QStringLiteral("window \"%1\" labels").arg(TitleOf(w));
    s.source = TitleOf(w);
    s.headings = false;
    s.pairs = true;
    struct Placed {
        QPoint at;
        QString text;
    };
    std::vector<Placed> labels;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w) && !l->text().trimmed().isEmpty())
            labels.push_back({l->mapTo(w, QPoint(0, 0)), l->text()});
    std::sort(labels.begin(), labels.end(), [](const Placed& a, const Placed& b) {
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    int top = -100;
    for (const Placed& p : labels) {
        if (s.cells.empty() || p.at.y() - top > 4) {
            s.cells.emplace_back();
            top = p.at.y();
        }
        s.cells.back() << p.text;
    }
    s.cells.push_back({w->windowTitle()});
    return s;
}

Sheet GridSheet(QWidget* w, const Grid* g, const QStringList& rowCaptions)
{
    Sheet s;
    s.kind = SheetKind::Window;
    s.place = QStringLiteral("window \"%1\" grid %2").arg(TitleOf(w), g->objectName());
    s.source = TitleOf(w);
    s.rowCaptions = rowCaptions;
    for (int r = 0; r < g->Rows(); ++r) {
        QStringList line;
        for (int c = 0; c < g->Cols(); ++c)
            line << g->TextMatrix(r, c);
        s.cells.push_back(line);
    }
    return s;
}

// ---- The sweep of one case ----

// The texts the program shows by its own rules where a figure looks like one made from
// no time, and is not: a zero time's speed and the like. Each takes the cell and
// the time it stands for (the time cell of its entry, where the cell is a speed).
struct Allowance {
    const char* what;
    std::function<bool(const Cell& cell, const std::optional<double>& time)> allows;
};

bool IsSpeedCaption(const QString& caption)
{
    static const QRegularExpression speed(QStringLiteral("speed|\\bmph\\b|\\bkph\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return speed.match(caption).hasMatch();
}

const std::vector<Allowance>& AllowedByTheirOwnRules()
{
    static const std::vector<Allowance> allowed = {
        // The records viewer's grid and printout show 1000.0 as the speed of a time of
        // 0 (not above 0.000001 s), and its editing shows it for a typed 0; the race
        // window's result editing does the same for a best time of 0. A zero time is no
        // stored no-time value: it was typed or stored as 0.
        {"1000.0 as the speed of a zero time (records viewer grid, printout and editing; race window editing)",
         [](const Cell& c, const std::optional<double>& time) {
             return IsSpeedCaption(c.caption) && c.text.trimmed() == QLatin1String("1000.0") && time &&
                    *time <= 0.000001;
         }},
        // The lap-times file in speed mode writes 0.0 for the laps a lane did not
        // drive (rows past its lap count, marked so by MarkLapRows).
        {"0.0 for a lap a lane did not drive (lap-times file in speed mode)",
         [](const Cell& c, const std::optional<double>&) {
             return c.caption.contains(QLatin1String("beyond the lane's laps")) &&
                    c.text.trimmed() == QLatin1String("0.0");
         }},
        // The automatic handicap sort gives a driver without a time the handicap 0.
        {"handicap 0 for a driver without a time (automatic handicap sort, shown by the handicap editor)",
         [](const Cell& c, const std::optional<double>&) {
             return c.sheet->source.contains(QLatin1String("Handicap Editor")) &&
                    c.text.trimmed() == QLatin1String("0");
         }},
    };
    return allowed;
}

struct Finding {
    QString place;
    QString text;
    QString why;
};

class Sweep {
public:
    Sweep(bool allNone, DisplayWindowKit& kit, RecordingWavePlayer& sounds) : allNone(allNone), kit(kit), sounds(sounds)
    {
        Snapshot();
    }

    const bool allNone;
    DisplayWindowKit& kit;
    RecordingWavePlayer& sounds;  // a refused cell beeps
    // The case's subject (the driver a statistics or class sort is for) has no sure lap.
    bool unsureSubject = false;
    // The sheets that show no time as blank cells.
    std::function<bool(const Sheet&)> blankForNone;
    QStringList covered;
    std::vector<Sheet> sheets;

    // A new step: a sort run, a record shown. Expectations apply to the step they are
    // made in.
    void Step(const QString& what)
    {
        ++step_;
        covered << what;
        stepNames_.push_back(what);
    }

    // What step n was ("" before the first).
    QString StepName(int n) const
    {
        return n >= 1 && n <= int(stepNames_.size()) ? stepNames_[size_t(n) - 1] : QString();
    }

    // A text the step must show: in a window or message, in each list printout, in
    // each export.
    void ExpectInWindow(const QString& pattern)
    {
        expected_.push_back({step_, SheetKind::Window, pattern, QString()});
    }
    void ExpectInPrintouts(const QString& pattern)
    {
        expected_.push_back({step_, SheetKind::Printout, pattern, QString()});
    }
    // In each export of the step, or only in the one named source (a file a display
    // writes for the program itself to read, a lane handicap file, has no room for it).
    void ExpectInExports(const QString& pattern, const QString& source = QString())
    {
        expected_.push_back({step_, SheetKind::Export, pattern, source});
    }

    // The grids, labels and title of a window.
    void Window(QWidget* w, const QStringList& rowCaptions = {})
    {
        for (const Grid* g : w->findChildren<Grid*>())
            if (g->isVisibleTo(w))
                Add(GridSheet(w, g, g->objectName() == QLatin1String("disp_box") ? rowCaptions : QStringList()));
        Add(LabelSheet(w));
        Cover(QStringLiteral("window \"%1\"").arg(TitleOf(w)));
    }

    // Every entry of a print button's menu (or the button alone), then the exports and
    // file commands of the window.
    void Buttons(QWidget* w)
    {
        for (const char* name : {"Printbox", "Print_league", "printbox", "Printcom"})
            if (auto* b = w->findChild<QPushButton*>(QLatin1String(name)); b && b->isVisibleTo(w) && b->isEnabled())
                PressPrint(b);
        for (const char* name : {"Exportbox", "Updatebox", "Handbox"})
            if (auto* b = w->findChild<QPushButton*>(QLatin1String(name)); b && b->isVisibleTo(w) && b->isEnabled())
                b->click();
        Collect();
    }

    void Display(QWidget* w, const QStringList& rowCaptions = {})
    {
        Window(w, rowCaptions);
        Buttons(w);
    }

    // Presses a print button once for each entry of its menu.
    void PressPrint(QPushButton* b)
    {
        const qsizetype before = kit.popups.requests.size();
        kit.popups.Answer(0);
        b->click();
        if (kit.popups.requests.size() > before) {
            const PopupMenuRequest menu = kit.popups.requests.last();
            for (int k = 1; k < menu.entries.size(); ++k) {
                if (!menu.entries[k].enabled)
                    continue;
                kit.popups.Answer(k);
                b->click();
            }
        } else {
            kit.popups.answers.clear();
        }
        Collect();
    }

    // The print jobs, message boxes and files not read yet.
    void Collect()
    {
        for (; jobsRead_ < kit.printer.jobs.size(); ++jobsRead_) {
            const RecordedPrintJob& job = *kit.printer.jobs[jobsRead_];
            const bool certificate = std::any_of(job.calls.begin(), job.calls.end(), [](const PrintCall& c) {
                return c.kind == PrintCallKind::Text && c.text.contains(QLatin1String("certifies"));
            });
            for (int page = 1; page <= job.pages; ++page)
                Add(PageSheet(job, page, certificate ? SheetKind::Certificate : SheetKind::Printout));
            Cover(QStringLiteral("printout \"%1\"%2").arg(job.name, certificate ? QStringLiteral(" (certificate)")
                                                                                : QString()));
        }
        for (; messagesRead_ < kit.messages.boxes.size(); ++messagesRead_) {
            const MessageRecord& m = kit.messages.boxes[messagesRead_];
            Sheet s;
            s.kind = SheetKind::Message;
            s.place = QStringLiteral("message \"%1\"").arg(m.title);
            s.source = m.title;
            s.cells = {{m.title}, {m.text}};
            Add(s);
            Cover(QStringLiteral("message \"%1\": %2").arg(m.title, m.text));
        }
        for (const auto& [name, bytes] : Files()) {
            if (files_.count(name) && files_[name] == bytes)
                continue;
            files_[name] = bytes;
            Add(FileSheet(name, bytes));
            Cover(QStringLiteral("export %1").arg(name));
        }
    }

    void Add(Sheet s)
    {
        s.step = step_;
        s.blankForNone = s.blankForNone || (blankForNone && blankForNone(s));
        s.unsureSubject = s.unsureSubject || unsureSubject;
        sheets.push_back(std::move(s));
    }

    void Cover(const QString& what)
    {
        if (!covered.contains(what))
            covered << what;
    }

    // A fault a case finds itself.
    void Fault(const QString& place, const QString& text, const QString& why)
    {
        faults_.append(
            {QStringLiteral("[%1] %2").arg(StepName(step_), place), QStringLiteral("\"%1\"").arg(text), why});
    }

    // Every fault the sheets show, and those the case found.
    QList<Finding> Check() const;

private:
    std::map<QString, QByteArray> Files() const
    {
        std::map<QString, QByteArray> files;
        QDirIterator it(kit.folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                files[QDir(kit.folder.path()).relativeFilePath(path)] = f.readAll();
        }
        return files;
    }
    void Snapshot() { files_ = Files(); }

    struct Expected {
        int step;
        SheetKind kind;
        QString pattern;
        QString source;  // only the printout or export of this name; empty: each
    };
    int step_ = 0;
    std::vector<QString> stepNames_;
    size_t jobsRead_ = 0;
    qsizetype messagesRead_ = 0;
    std::map<QString, QByteArray> files_;
    std::vector<Expected> expected_;
    QList<Finding> faults_;
};

// The stored no-time value, or a value read as it, written as a time: 999 or 1000 with
// or without decimals, standing alone (not part of a longer number, a date or a
// decimal fraction such as 0.999).
const QRegularExpression& NoTimeText()
{
    static const QRegularExpression re(QStringLiteral("(?<![\\d.,:/])(999|1000)([.,]\\d+)?(?![\\d:/])"));
    return re;
}

// Captions of figures made from a lap or reaction time: the time itself, a speed, a
// lag, a handicap, a performance value or rating, the fastest car, class or lane.
// (A session's length, "Race Time =" in the lap sort's window, "Race Time" among its
// printed settings and "Practice Time" on the session's record, is no such figure.)
bool IsFigureCaption(const QString& caption)
{
    static const QRegularExpression figure(
        QStringLiteral("time|speed|\\bmph\\b|\\bkph\\b|\\blag\\b|handicap|performance|rating|fastest|\\bbest\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression raceLength(QStringLiteral("race time\\s*=|^(race|practice) time\\s*\\|\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return figure.match(caption).hasMatch() && !raceLength.match(caption).hasMatch();
}

// Captions of the time cells shown blank for no time, and of their speeds.
bool IsBlankForNoneCaption(const QString& caption)
{
    static const QRegularExpression times(
        QStringLiteral("(average|best|reaction|worst)\\s+times?|\\bav speed|best speed"),
        QRegularExpression::CaseInsensitiveOption);
    return times.match(caption).hasMatch();
}

// Captions of what is known only from a best lap: the fastest class, car and lane.
bool IsOfTheFastestLap(const QString& caption)
{
    static const QRegularExpression of(QStringLiteral("fastest\\s+(class|car|lane)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return of.match(caption).hasMatch();
}

// What a figure cell of an entry without a sure lap may hold: nothing, "-", a reason
// in words, a date, a clock time of the whole session (h:mm:ss), a lag counted in
// laps, or a lap marked "?" (counted, no figure).
bool MayStandForNone(const QString& text)
{
    static const QRegularExpression fine(
        QStringLiteral("^(\\s*|-|[^\\d]*|\\d+:\\d\\d:\\d\\d|\\d\\d/\\d\\d/\\d{4}( \\d\\d:\\d\\d)?"
                       "|-?\\d+(\\.\\d+)? Laps?|.*no sure.*|.*no lap.*|.*\\?)$"),
        QRegularExpression::CaseInsensitiveOption);
    return fine.match(text.trimmed()).hasMatch();
}

// The time a speed cell of an entry stands for: the entry's time cell of the same kind
// (average, best or fastest).
std::optional<QString> PairedTime(const std::vector<Cell>& entry, const Cell& speed)
{
    static const QRegularExpression av(QStringLiteral("\\bav(erage)?\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression best(QStringLiteral("\\bbest\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fastest(QStringLiteral("\\bfastest\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression timeCaption(QStringLiteral("time|\\blap\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression* kind = av.match(speed.caption).hasMatch()         ? &av
                                     : best.match(speed.caption).hasMatch()     ? &best
                                     : fastest.match(speed.caption).hasMatch() ? &fastest
                                                                                 : nullptr;
    if (!kind)
        return std::nullopt;
    for (const Cell& c : entry) {
        const QString row = RowCaptionOf(*c.sheet, c.line, c.column);
        const QString head = HeadingOf(*c.sheet, c.line, c.column);
        for (const QString& cap : {row, head})
            if (!IsSpeedCaption(cap) && kind->match(cap).hasMatch() && timeCaption.match(cap).hasMatch())
                return c.text;
    }
    return std::nullopt;
}

QList<Finding> Sweep::Check() const
{
    // The faults by place (the sheet, the row caption and heading of a cell) and
    // reason, each with the steps, lines and texts it was found at: the same fault of
    // every record or session shown is one finding.
    struct Group {
        std::set<std::tuple<int, int, int>> cells;  // step, line, column
        std::set<int> lines;
        QStringList steps;
        QStringList texts;
    };
    std::map<std::pair<QString, QString>, Group> found;
    int step = 0;  // of the sheet being checked
    const auto note = [&found, &step, this](const QString& place, int line, int column, const QString& text,
                                            const QString& why) {
        Group& g = found[{place, why}];
        if (!g.cells.insert({step, line, column}).second && line >= 0)
            return;
        if (line >= 0)
            g.lines.insert(line + 1);
        if (!g.steps.contains(StepName(step)))
            g.steps << StepName(step);
        if (!g.texts.contains(text))
            g.texts << text;
    };
    const auto flag = [&note](const Cell& c, const QString& why) {
        QString place = c.sheet->place;
        const QString row = RowCaptionOf(*c.sheet, c.line, c.column);
        const QString heading = HeadingOf(*c.sheet, c.line, c.column);
        if (!row.isEmpty() && row != Trimmed(c.text))
            place += QStringLiteral(" \"%1\"").arg(row);
        if (!heading.isEmpty() && heading != Trimmed(c.text))
            place += QStringLiteral(" under \"%1\"").arg(heading);
        note(place, c.line, c.column, c.text, why);
    };
    const auto flagPlace = [&note](const QString& place, const QString& text, const QString& why) {
        note(place, -1, -1, text, why);
    };
    const auto allowed = [](const Cell& c, const std::optional<double>& time) {
        for (const Allowance& a : AllowedByTheirOwnRules())
            if (a.allows(c, time))
                return true;
        return false;
    };

    for (const Sheet& s : sheets) {
        step = s.step;
        // Texts of every kind: no no-time value written as a time.
        for (const std::vector<Cell>& entry : EntriesOf(s)) {
            for (const Cell& c : entry) {
                if (!NoTimeText().match(c.text).hasMatch())
                    continue;
                std::optional<double> time;
                if (IsSpeedCaption(c.caption))
                    if (const auto t = PairedTime(entry, c))
                        time = Number(*t);
                if (!allowed(c, time))
                    flag(c, QStringLiteral("the no-time value shown as a time"));
            }
        }
        // Entries: a speed beside a blank time, and the figures of an entry without a
        // sure lap.
        for (const std::vector<Cell>& entry : EntriesOf(s)) {
            bool unsure = allNone || s.unsureSubject;
            for (const Cell& c : entry)
                unsure = unsure || NamesAnUnsureEntry(c.text);
            for (const Cell& c : entry) {
                if (IsSpeedCaption(c.caption) && !Blank(c.text) && Number(c.text)) {
                    const std::optional<QString> time = PairedTime(entry, c);
                    const std::optional<double> seconds = time ? Number(*time) : std::nullopt;
                    if (time && Blank(*time) && !allowed(c, seconds))
                        flag(c, QStringLiteral("a speed beside a blank time"));
                    if (Number(c.text) == 0.0 && !allowed(c, seconds))
                        flag(c, QStringLiteral("a speed of 0 (made from no time)"));
                }
                if (!unsure)
                    continue;
                if (IsSpeedCaption(c.caption) && !MayStandForNone(c.text) && !NoTimeText().match(c.text).hasMatch() &&
                    Number(c.text) != 0.0 && !allowed(c, {}))
                    flag(c, QStringLiteral("a speed of an entry with no sure lap"));
                if (IsFigureCaption(c.caption) && !MayStandForNone(c.text) && !IsSpeedCaption(c.caption) &&
                    !NoTimeText().match(c.text).hasMatch() && Number(c.text) != 0.0 && !allowed(c, {}))
                    flag(c, QStringLiteral("a figure of an entry with no sure lap"));
                if (s.blankForNone && IsBlankForNoneCaption(c.caption) && !c.text.trimmed().isEmpty() &&
                    MayStandForNone(c.text) && !c.text.trimmed().endsWith(QLatin1Char('?')))
                    flag(c, QStringLiteral("no time shown other than as a blank cell"));
                if (IsOfTheFastestLap(c.caption) && !Blank(c.text))
                    flag(c, QStringLiteral("the fastest lap's class, car or lane of a driver "
                                                            "with no sure lap"));
                if (c.caption.contains(QLatin1String("rating"), Qt::CaseInsensitive) && !Blank(c.text) &&
                    !c.text.contains(QLatin1String("no sure"), Qt::CaseInsensitive))
                    flag(c, QStringLiteral("a rating of a driver with no sure lap"));
                if (c.caption.contains(QLatin1String("points"), Qt::CaseInsensitive))
                    if (const auto points = Number(c.text); points && *points >= kBestReactionBonus)
                        flag(c, QStringLiteral("a best-lap or best-reaction bonus of an entry "
                                                                "with no sure lap or reaction"));
            }
        }
        // Certificates: no fastest or best time claimed for an entry without a sure lap.
        if (s.kind == SheetKind::Certificate) {
            bool unsure = allNone || s.unsureSubject;
            QString claim;
            for (const QStringList& line : s.cells)
                for (const QString& t : line) {
                    unsure = unsure || NamesAnUnsureEntry(t);
                    if (t.contains(QLatin1String("fastest"), Qt::CaseInsensitive) ||
                        t.contains(QLatin1String("best"), Qt::CaseInsensitive))
                        claim = t;
                }
            if (unsure && !claim.isEmpty())
                flagPlace(s.place, claim, QStringLiteral("a time claimed for an entry with no sure lap"));
        }
    }

    // The texts each step must show.
    for (const Expected& e : expected_) {
        step = e.step;
        const QRegularExpression pattern(e.pattern, QRegularExpression::CaseInsensitiveOption);
        const auto shows = [&pattern](const Sheet& s) {
            for (const QStringList& line : s.cells)
                if (pattern.match(line.join(QLatin1Char(' '))).hasMatch())
                    return true;
            return false;
        };
        if (e.kind == SheetKind::Window) {
            const bool any = std::any_of(sheets.begin(), sheets.end(), [&](const Sheet& s) {
                return s.step == e.step && (s.kind == SheetKind::Window || s.kind == SheetKind::Message) && shows(s);
            });
            if (!any)
                flagPlace(QStringLiteral("window and messages"), e.pattern, QStringLiteral("do not say it"));
            continue;
        }
        // Each printout or export of the step (a printout by its pages together).
        std::map<QString, bool> sources;
        for (const Sheet& s : sheets)
            if (s.step == e.step && s.kind == e.kind && (e.source.isEmpty() || s.source == e.source))
                sources[s.source] = sources[s.source] || shows(s);
        for (const auto& [source, says] : sources)
            if (!says)
                flagPlace(QStringLiteral("%1 %2").arg(e.kind == SheetKind::Printout ? QStringLiteral("printout")
                                                                                    : QStringLiteral("export"),
                                                      source),
                          e.pattern, QStringLiteral("does not say it"));
    }

    const auto some = [](const QStringList& items, int shown, bool quoted) {
        QStringList out;
        for (const QString& t : items.mid(0, shown))
            out << (quoted ? QStringLiteral("\"%1\"").arg(t) : t);
        if (items.size() > shown)
            out << QStringLiteral("and %1 more").arg(items.size() - shown);
        return out.join(QStringLiteral(", "));
    };
    QList<Finding> findings = faults_;
    for (const auto& [where, g] : found) {
        QString place = QStringLiteral("[%1] %2").arg(some(g.steps, 2, false), where.first);
        if (!g.lines.empty()) {
            const int first = *g.lines.begin(), last = *g.lines.rbegin();
            place += first == last ? QStringLiteral(", line %1").arg(first)
                                   : QStringLiteral(", lines %1-%2").arg(first).arg(last);
        }
        findings.append({place, some(g.texts, 4, true), where.second});
    }
    return findings;
}

// ---- Driving the windows ----

void Tick(QCheckBox* box, bool on = true)
{
    if (box->isChecked() != on)
        box->click();
}

void Choose(QRadioButton* option)
{
    option->click();
}

// What a results grid in edit mode offers for every cell: the text of the edit box the
// cell opens (click: the window's click on its current cell); nothing for a cell
// refused (it beeps) or one that opens another row's box.
Sheet EditBoxes(Sweep& s, QWidget* w, Grid* grid, QLineEdit* box, const std::function<void()>& click,
                const QStringList& captions)
{
    Sheet boxes;
    boxes.place = QStringLiteral("window \"%1\" results edit boxes").arg(TitleOf(w));
    boxes.source = boxes.place;
    boxes.rowCaptions = captions;
    for (int row = 0; row < grid->Rows(); ++row) {
        QStringList line;
        for (int col = 0; col < grid->Cols(); ++col) {
            grid->SetRow(row);
            grid->SetCol(col);
            const int beeps = s.sounds.beeps;
            click();
            const bool opened = s.sounds.beeps == beeps && grid->Row() == row && box->isVisibleTo(w);
            line << (opened ? box->text() : QString());
        }
        boxes.cells.push_back(line);
    }
    return boxes;
}

// The viewer's record and its edit: the grid by lanes with the captions beside its
// rows, the labels, each print, and every cell's edit box, then Cancel.
void ViewEveryRecord(Sweep& s)
{
    disp_view w;
    if (!w.RecordFound()) {
        s.Collect();
        return;
    }
    // The captions beside the grid's rows, as the window shows them.
    const auto captions = [&w] {
        QStringList texts{QString()};
        for (int row = 1; row < int(w.rowLabels.size()); ++row)
            texts << (w.rowLabels[size_t(row)] ? w.rowLabels[size_t(row)]->text() : QString());
        return texts;
    };
    QSet<QString> seen;
    for (int k = 0; k < 20; ++k) {
        const QString shown = w.racedate->text();
        if (seen.contains(shown))
            break;
        seen.insert(shown);
        s.Step(QStringLiteral("records viewer: record %1").arg(shown));
        s.Display(&w, captions());
        w.edit_com->click();
        s.Add(EditBoxes(s, &w, w.disp_box, w.editbox, [&w] { w.disp_box_Click(); }, captions()));
        s.Window(&w, captions());
        w.Cancelbox->click();
        s.Cover(QStringLiteral("records viewer editing (every cell's edit box)"));
        w.Next_rec->click();
    }
    s.Collect();
}

template <typename W>
void ShowDisplay(Sweep& s)
{
    W w;
    s.Display(&w);
}

// Each display as its sort opens it, swept while it is shown.
void SweepDisplay(Sweep& s, SortDisplay d)
{
    switch (d) {
    case SortDisplay::disp_points: {
        disp_points w;
        s.Display(&w);
        w.teamcom->click();
        s.Display(&w);
        break;
    }
    case SortDisplay::disp_time: ShowDisplay<disp_time>(s); break;
    case SortDisplay::disp_league: ShowDisplay<disp_league>(s); break;
    case SortDisplay::disp_cars: ShowDisplay<disp_cars>(s); break;
    case SortDisplay::disp_Stats: ShowDisplay<disp_Stats>(s); break;
    case SortDisplay::R_sort: ShowDisplay<R_sort>(s); break;
    case SortDisplay::disp_laps: ShowDisplay<disp_laps>(s); break;
    case SortDisplay::Total_st: ShowDisplay<Total_st>(s); break;
    case SortDisplay::disp_view: ViewEveryRecord(s); break;
    case SortDisplay::Summary: {
        Summary w;
        if (!w.Refused())
            s.Display(&w);
        break;
    }
    }
    s.Collect();
}

// Runs a sort window's Sort and sweeps the display it opens, or reads its message.
void RunSort(Sweep& s, SortFilterWindow& w, const QString& what)
{
    s.Step(QStringLiteral("sort \"%1\": %2").arg(w.windowTitle(), what));
    w.Sort->click();
    s.Collect();
}

// ---- The cases ----

void LeaguePoints(Sweep& s)
{
    p_sort w;
    w.Drivebox->setEditText(QString());
    RunSort(s, w, QStringLiteral("every driver"));
}

void TimeSort(Sweep& s, QRadioButton* (time_sort::*kind), const QString& kindName, int kindCode, const QString& why)
{
    time_sort w;
    w.Drivebox->setEditText(QString());
    w.Carbox->setEditText(QString());
    Tick(w.racebox);
    Tick(w.Timedbox);
    Tick(w.freebox);
    Choose(w.*kind);
    const struct {
        QRadioButton* mode;
        QString name;
        QString counted;  // what the mode counts, one or many
    } modes[] = {
        {w.Multiple, QStringLiteral("every entry"), QStringLiteral("entr(y|ies)")},
        {w.SingleDriver, QStringLiteral("one per driver"), QStringLiteral("drivers?")},
        {w.SingleLane, QStringLiteral("one per lane"), QStringLiteral("lanes?")},
        {w.SingleCar, QStringLiteral("one per car"), QStringLiteral("cars?")},
        {w.SingleClass, QStringLiteral("one per class"), QStringLiteral("class(es)?")},
    };
    for (int m = 0; m < int(std::size(modes)); ++m) {
        Choose(modes[m].mode);
        RunSort(s, w, kindName + QStringLiteral(", ") + modes[m].name);
        // Whatever the sort left out for want of a sure time is counted where the list
        // is read, as the mode counts it: in the window, under each list printed, and in
        // each export.
        if (const int n = LeftOutOfTimeSort(s.allNone, kindCode, m); n > 0) {
            const QString count = QStringLiteral("\\b%1 %2 with laps not listed: %3").arg(n).arg(modes[m].counted, why);
            s.ExpectInWindow(count);
            s.ExpectInPrintouts(count);
            s.ExpectInExports(count, QStringLiteral("times.csv"));
        }
    }
}

void TimeSortBest(Sweep& s)
{
    TimeSort(s, &time_sort::Besttime, QStringLiteral("best time"), 0, QStringLiteral("no sure best lap"));
}

void TimeSortAverage(Sweep& s)
{
    TimeSort(s, &time_sort::Avetime, QStringLiteral("average time"), 1, QStringLiteral("no sure average lap"));
}

void TimeSortReaction(Sweep& s)
{
    TimeSort(s, &time_sort::Reactime, QStringLiteral("reaction time"), 2, QStringLiteral("no sure reaction time"));
}

void PositionSort(Sweep& s)
{
    pos_sort w;
    w.Drivebox->setEditText(QString());
    for (QCheckBox* place : w.Places)
        Tick(place);
    for (const auto& [order, name] : {std::pair{w.Avebox, QStringLiteral("every place, by average time")},
                                      std::pair{w.Bestbox, QStringLiteral("every place, by best time")},
                                      std::pair{w.Lapqty, QStringLiteral("every place, by laps")}}) {
        Choose(order);
        RunSort(s, w, name);
    }
}

template <typename W>
void ForEachDriver(Sweep& s, const QString& what)
{
    for (const QString& driver : kSureDrivers + kUnsureDrivers) {
        s.unsureSubject = s.allNone || kUnsureDrivers.contains(driver);
        W w;
        w.Drivebox->setEditText(driver);
        RunSort(s, w, what + QStringLiteral(" of ") + driver);
    }
}

void ClassLeague(Sweep& s)
{
    ForEachDriver<L_sort>(s, QStringLiteral("classes"));
}

void DriverStatistics(Sweep& s)
{
    // The window leaves a time of none empty (its printout may say "-").
    s.blankForNone = [](const Sheet& sheet) { return sheet.place.contains(QLatin1String("grid Disp_box")); };
    ForEachDriver<Stats>(s, QStringLiteral("statistics"));
}

void Constructors(Sweep& s)
{
    C_sort w;
    RunSort(s, w, QStringLiteral("every car"));
}

void LapSort(Sweep& s)
{
    {
        Lapsort w;
        w.Drivebox->setEditText(QString());
        Choose(w.Overall);
        Tick(w.Timedbox, false);
        Choose(w.Drivers);
        RunSort(s, w, QStringLiteral("overall, drivers"));
        Choose(w.Teams);
        RunSort(s, w, QStringLiteral("overall, teams"));
    }
    Lapsort w;
    w.Drivebox->setEditText(QString());
    Choose(w.Bestrace);
    w.seqbox->setEditText(QStringLiteral("5"));
    RunSort(s, w, QStringLiteral("best per 5 minute race"));
}

void TotalRaceTime(Sweep& s)
{
    Time_Total w;
    w.Drivebox->setEditText(QString());
    for (const auto& [kind, kindName] : {std::pair{w.Timerace, QStringLiteral("races for time")},
                                         std::pair{w.Lapsrace, QStringLiteral("races for laps")}})
        for (const auto& [who, whoName] : {std::pair{w.Drivers, QStringLiteral("drivers")},
                                           std::pair{w.Teams, QStringLiteral("teams")}}) {
            Choose(kind);
            Choose(who);
            RunSort(s, w, kindName + QStringLiteral(", ") + whoName);
            // Nell (Nomad) drove laps with no average in every race: her total is none,
            // and the window says why as the printout does.
            const QString why = QStringLiteral("-  no total time: laps with no average time");
            s.ExpectInWindow(why);
            s.ExpectInPrintouts(why);
        }
}

// Handicaps from the best and from the average laps into the handicap list, shown and
// printed by the handicap editor. No handicap is made from the no-time value: the
// largest any driver can get is the race laps times the spread of the sure times.
void AutomaticHandicaps(Sweep& s)
{
    constexpr int kRaceLaps = 20;
    const QStringList names = kSureDrivers + kUnsureDrivers;
    for (const auto& [useBest, what] : {std::pair{true, QStringLiteral("best laps")},
                                        std::pair{false, QStringLiteral("average laps")}}) {
        for (int k = 0; k < 88; ++k) {
            HandicapNames[size_t(k)] = k < names.size() ? names[k] : QString();
            HandicapValues[size_t(k)] = 0;
        }
        auto_sort w;
        Choose(useBest ? w.Besttime : w.Avetime);
        Tick(w.racebox);
        Tick(w.Timedbox);
        Tick(w.freebox);
        w.Lapbox->setEditText(QString::number(kRaceLaps));
        RaceByTime = kFalse;
        RunSort(s, w, what);
        // The spread of the file's sure best (or average) laps: Ann's and Bob's.
        const double spread = s.allNone ? 0 : useBest ? 4.655 - 4.508 : 5.340 - 5.120;
        for (int k = 0; k < names.size(); ++k)
            if (std::abs(HandicapValues[size_t(k)]) > kRaceLaps * spread + 1)
                s.Fault(QStringLiteral("handicap list after the sort by %1, %2").arg(what, names[k]),
                        QString::number(HandicapValues[size_t(k)]),
                        QStringLiteral("a handicap beyond what the sure times give (made from no time)"));
        Handcap editor;
        s.Display(&editor);
        // The drivers whose 0 is for want of a sure time are named, in the list's order,
        // on screen and on paper: Ned drove laps in practice only, with none sure.
        const QString named = s.allNone ? QStringLiteral("Ann, Bob, Nell, Ned") : QStringLiteral("Nell, Ned");
        const QString why = QStringLiteral("H/Cap 0 for %1: no sure %2 lap").arg(named, useBest ? "best" : "average");
        s.ExpectInWindow(why);
        s.ExpectInPrintouts(why);
    }
}

void RecordsViewer(Sweep& s)
{
    // Times of 999 seconds or more show and print as blank cells.
    s.blankForNone = [](const Sheet& sheet) {
        return sheet.place.contains(QLatin1String("grid disp_box")) ||
               (sheet.kind == SheetKind::Printout && sheet.source == QLatin1String("Complete Record"));
    };
    v_sort w;
    Tick(w.racebox);
    Tick(w.Timedbox);
    Tick(w.freebox);
    RunSort(s, w, QStringLiteral("every session, main view"));
}

void ResultsSummary(Sweep& s)
{
    v_sort w;
    Tick(w.racebox);
    Tick(w.Timedbox);
    Tick(w.freebox);
    s.Step(QStringLiteral("sort \"Offline Viewer\": every session, summary view"));
    w.Sumbox->click();
    s.Collect();
}

// The lap rows of a lap history (the lap-times file, the lap history grid or its
// printout): each lane's column is found by its driver's name, each lap row by its
// number standing first; their cells are captioned by what they hold, and a lap past
// the lane's laps says so.
void MarkLapRows(Sheet& s, const QString& heading, const std::map<QString, double>& lapsOfDriver)
{
    // The file's first line ("ALLTIMES") heads nothing.
    s.headings = s.kind != SheetKind::Export;
    std::map<int, double> lapsOfColumn;
    for (const QStringList& line : s.cells)
        for (int c = 0; c < line.size(); ++c)
            if (const auto d = lapsOfDriver.find(line[c].trimmed()); d != lapsOfDriver.end())
                lapsOfColumn[c] = d->second;
    static const QRegularExpression lapNumber(QStringLiteral("^(Lap No\\.\\s*)?(\\d+)$"));
    for (int l = 0; l < int(s.cells.size()); ++l) {
        int first = 0;
        while (first < s.cells[l].size() && s.cells[l][first].trimmed().isEmpty())
            ++first;
        const QRegularExpressionMatch m =
            first < s.cells[l].size() ? lapNumber.match(s.cells[l][first].trimmed()) : QRegularExpressionMatch();
        if (!m.hasMatch())
            continue;
        const int lap = m.captured(2).toInt();
        for (const auto& [column, laps] : lapsOfColumn)
            if (column > first)
                s.cellCaptions[{l, column}] =
                    heading + (lap > laps ? QStringLiteral(" beyond the lane's laps") : QString());
    }
}

// The lane values of a stored session as the race window held them when it stored it:
// the session and its lanes, the winner, and the lap table (sure lanes' laps at their
// average, the best on lap 3; every lap of a lane without a sure lap counted, marked,
// and at the no-time value).
void LoadStoredSession(Race& r, const ResultsSession& s)
{
    SessionType = s.type == QLatin1String("RACE") ? 0 : s.type == QLatin1String("TP") ? 1 : 2;
    HeatNumber = 100;
    StartAfterSensors = kFalse;
    RaceByTime = s.raceKind == QLatin1String("MIN") ? kTrue : kFalse;
    RaceTimeMinutes = s.raceLength.value_or(5);
    RaceLengthLaps = s.raceLength.value_or(20);
    RecordStamp = QLatin1Char(' ') + s.stamp;
    CurrentClassName = s.cls;
    LanesInUse = int16_t(s.lanes.size());
    LapTimeStorage = kTrue;
    FastestLapSeconds = ReadNumber(s.fastest);
    r.st.LeaderLane = 10;
    for (auto& row : r.st.LapTimeTable)
        row.fill(0);
    for (auto& row : r.st.LapUnsureTable)
        row.fill(false);
    for (int i = 0; i < int(s.lanes.size()); ++i) {
        const ResultsLane& l = s.lanes[size_t(i)];
        RowDrivers[i] = l.driver;
        RowCars[i] = l.car;
        LapCounts[i] = ReadNumber(l.laps);
        RacePositions[i] = int16_t(l.place.value_or(0));
        if (l.place == 1 && SessionType == 0)
            r.st.LeaderLane = int16_t(i);
        RowAverageTimes[i] = ReadNumber(l.average);
        BestLapTimes[i] = ReadNumber(l.best);
        const bool sure = l.best != kNoTime;
        BestLapNumbers[i] = sure ? 3 : 0;
        r.st.SessionReactionTimes[i] = l.reaction.isEmpty() ? 1000.0 : ReadNumber(l.reaction);
        r.st.LeadLaps[i] = l.leadLaps.value_or(0);
        RowDistances[i] = LapCounts[i] * 0.303;
        LastCrossingTimes[i] = LapCounts[i] * (sure ? RowAverageTimes[i] : 5.0);
        r.st.WorstLapTimes[i] = sure ? RowAverageTimes[i] + 0.5 : 0;
        for (int lap = 1; lap <= int(LapCounts[i]); ++lap) {
            r.st.LapTimeTable[size_t(lap)][i] = sure ? (lap == 3 ? BestLapTimes[i] : RowAverageTimes[i]) : 1000.0;
            r.st.LapUnsureTable[size_t(lap)][i] = !sure;
        }
    }
}

// The race window over each stored session (a finished session as the window held it
// when it stored the record): the complete record and the winner's certificate
// printed, every results cell's edit box, and the lap-times file it writes, of lap
// times and of lap speeds, each opened, shown and printed by the lap history viewer.
void RaceWindow(Sweep& s)
{
    // The lap-times file writes no time as a blank, and the lap history shows it so.
    s.blankForNone = [](const Sheet& sheet) {
        return sheet.source.startsWith(QLatin1String("Lap_Times/")) || sheet.source == QLatin1String("Lap History") ||
               sheet.source == QLatin1String("View All Lap Timing");
    };
    for (const ResultsSession& session : ResultsSessions(s.allNone)) {
        std::map<QString, double> lapsOfDriver;
        for (const ResultsLane& l : session.lanes)
            lapsOfDriver[l.driver] = ReadNumber(l.laps);
        for (const bool speeds : {false, true}) {
            s.Step(QStringLiteral("race window: session %1 (%2)%3")
                       .arg(session.stamp, session.type, speeds ? QStringLiteral(", lap speeds stored") : QString()));
            const std::unique_ptr<QWidget> window = RaceWithEditButton(true, false, 4);
            Race& r = *static_cast<Race*>(window.get());
            LoadStoredSession(r, session);
            // A race with reaction times shows their row.
            r.st.ReactionRowShown = SessionType == 0 ? kTrue : kFalse;
            // The captions of the average's rows as the end of a session leaves them.
            r.Lap_Lable->setText(QStringLiteral("Av Lap Time"));
            r.speedav->setText(QStringLiteral("Av Speed (MPH)"));
            StoreLapSpeed = speeds ? kTrue : kFalse;
            if (!speeds) {
                r.Print_All_Click();
                r.Print_Driver_Click();
                s.Collect();
                QStringList captions{QString()};
                for (const QLabel* heading : r.RowHeadings())
                    captions << heading->text();
                r.EnterEditMode();
                s.Add(EditBoxes(s, &r, r.disp_box, r.editbox, [&r] { r.disp_box_Click(); }, captions));
                s.Cover(QStringLiteral("race window result editing (every cell's edit box)"));
                r.Cancelbox_Click();
            }
            const size_t written = s.sheets.size();
            r.WriteLapTimesFile();
            s.Collect();
            const QString heading = speeds ? QStringLiteral("Speed in MPH") : QStringLiteral("Lap Times");
            for (size_t k = written; k < s.sheets.size(); ++k)
                if (s.sheets[k].kind == SheetKind::Export)
                    MarkLapRows(s.sheets[k], heading, lapsOfDriver);
            if (LastLapTimesPath.trimmed().isEmpty() || LapTimesFileWritten != kTrue)
                continue;
            all_laps history;
            history.filebox->setText(LastLapTimesPath);
            history.Exportcom->click();
            const size_t before = s.sheets.size();
            s.Window(&history);
            history.printbox->click();
            s.Collect();
            for (size_t k = before; k < s.sheets.size(); ++k)
                if (s.sheets[k].kind != SheetKind::Message)
                    MarkLapRows(s.sheets[k], heading, lapsOfDriver);
        }
    }
}

struct SweepCase {
    const char* name;
    void (*run)(Sweep&);
};

const SweepCase kCases[] = {
    {"league points", LeaguePoints},
    {"time sort, best laps", TimeSortBest},
    {"time sort, average laps", TimeSortAverage},
    {"time sort, reaction times", TimeSortReaction},
    {"race position sort", PositionSort},
    {"class league", ClassLeague},
    {"constructors", Constructors},
    {"driver statistics", DriverStatistics},
    {"lap sort", LapSort},
    {"total race time", TotalRaceTime},
    {"automatic handicaps", AutomaticHandicaps},
    {"records viewer", RecordsViewer},
    {"results summary", ResultsSummary},
    {"race window and lap history", RaceWindow},
};

}  // namespace

class NoTimeSweepTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noNoTimeValueReachesAWindowPrintoutExportOrSort_data();
    void noNoTimeValueReachesAWindowPrintoutExportOrSort();

private:
    std::unique_ptr<DisplayWindowKit> kit_;
    std::unique_ptr<RecordingWavePlayer> sounds_;
};

void NoTimeSweepTest::initTestCase()
{
    for (const Allowance& a : AllowedByTheirOwnRules())
        qInfo("allowed by its own rule: %s", a.what);
}

void NoTimeSweepTest::init()
{
    kit_ = std::make_unique<DisplayWindowKit>();
    sounds_ = std::make_unique<RecordingWavePlayer>();
    SetRegionalLocale(QLocale::c());
    RangeStartDate = "01/01/2024";
    RangeEndDate = "31/12/2024";
    DriverFilter.clear();
    CarFilter.clear();
    CurrentClassName = "GT";
    TrackLength = 303;
    UseMasterResults = kFalse;
    TempRaceFileExists = kFalse;
    PositionPoints = {10, 8, 6, 5, 4, 3, 2, 1, 0};
    LapPoints = 0;
    LeadLapPoints = 0;
    MostLeadLapsBonus = 0;
    BestLapBonus = kBestLapBonus;
    BestReactionBonus = kBestReactionBonus;
    SetExportResponder([](const QString&) { return ExportReply{}; });
}

void NoTimeSweepTest::cleanup()
{
    SetSortDisplayOpener({});
    SetExportResponder({});
    CloseResultsFile();
    sounds_.reset();
    kit_.reset();
}

void NoTimeSweepTest::noNoTimeValueReachesAWindowPrintoutExportOrSort_data()
{
    QTest::addColumn<bool>("allNone");
    QTest::addColumn<int>("index");
    for (bool allNone : {true, false})
        for (int i = 0; i < int(std::size(kCases)); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(allNone ? "no sure lap" : "mixed", kCases[i].name)))
                << allNone << i;
}

void NoTimeSweepTest::noNoTimeValueReachesAWindowPrintoutExportOrSort()
{
    QFETCH(bool, allNone);
    QFETCH(int, index);
    kit_->folder.write("results.txt", ResultsFileBytes(ResultsSessions(allNone)));
    Sweep sweep(allNone, *kit_, *sounds_);
    SetSortDisplayOpener([&sweep](SortDisplay d, QWidget*) { SweepDisplay(sweep, d); });
    kCases[index].run(sweep);
    sweep.Collect();
    for (const QString& what : sweep.covered)
        qInfo("covered: %s", qPrintable(what));
    // KESTRUN_SWEEP_SHOW=1 prints every text read, sheet by sheet, as it was read.
    if (qEnvironmentVariableIsSet("KESTRUN_SWEEP_SHOW"))
        for (const Sheet& s : sweep.sheets) {
            qInfo("read: [%s] %s", qPrintable(sweep.StepName(s.step)), qPrintable(s.place));
            for (const QStringList& line : s.cells)
                if (std::any_of(line.begin(), line.end(), [](const QString& t) { return !t.trimmed().isEmpty(); }))
                    qInfo("read:     %s", qPrintable(line.join(QStringLiteral(" | "))));
        }
    const QList<Finding> findings = sweep.Check();
    for (const Finding& f : findings)
        qWarning("found: %s: %s: %s", qPrintable(f.place), qPrintable(f.text), qPrintable(f.why));
    QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 findings: texts that show no time as a figure, or a "
                                                           "reason left unsaid (each \"found:\" above)")
                                                .arg(findings.size())));
}

KESTRUN_UI_TEST(NoTimeSweepTest)
#include "no_time_sweep_test.moc"
