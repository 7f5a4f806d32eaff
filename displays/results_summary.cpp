/*
 * Scans a results file item by item into one list row per session that passes the filters, then
 * shows, exports or prints those rows. ReadSummaryRecords does the scan: part of a row goes into
 * shared vectors such as RowDates and RowPositions, the rest into the returned SummaryList, and
 * index i means the same session in both. The grid, the CSV text and the printout read both parts,
 * so a list holds good only until something refills the shared vectors. The window scans once,
 * while it is constructed, and its buttons work from that result. A record to be viewed is handed
 * on through the shared RecordPosition.
 */
#include "displays/results_summary.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/open_results_file.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/rounding.h"
#include "displays/csv_line.h"
#include "displays/display_common.h"
#include "displays/display_window.h"
#include "files/text_items.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/twips.h"
#include "platform/wall_clock.h"
#include "platform/window_support.h"
#include "results/display_openers.h"
#include "results/results_scan.h"
#include "track/window_place.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kHelpContext = 45;
constexpr int kDesignGridHeight = 6210;

// The keyword of an item is its text up to the first blank: "HT 3" gives "HT", and an item without
// a blank is its own keyword. The result is a view into the item, so it must not outlive that
// text.
QStringView KeyOf(const QString& item)
{
    const int blank = item.indexOf(QLatin1Char(' '));
    return blank < 0 ? QStringView(item) : QStringView(item).left(blank);
}

// A whole number of a 16-bit field: rounded half to even; beyond the field 0.
int32_t FieldNumber(const QString& text)
{
    const double v = ParseNumber(text);
    // NaN, infinity and values far outside the field are turned away before RoundToInt sees them.
    // The limits lie half a unit outside the field: 32767.5 passes here, rounds to the even 32768
    // and is caught by the second test, while -32768.5 rounds to -32768 and stays.
    if (!std::isfinite(v) || v < -32768.5 || v > 32767.5)
        return 0;
    const int64_t n = RoundToInt(v);
    return n < -32768 || n > 32767 ? 0 : int32_t(n);
}

QString Blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// Three heats read "     3", or " 3  Final" when the listed row was a final. The scan uses it to
// replace the heat text of a row it has already listed.
QString HeatCountText(int32_t heatCount, bool final)
{
    return final ? QStringLiteral(" %1  Final").arg(heatCount) : Blanks(5) + QString::number(heatCount);
}

// A bound counts only when its flag is set; a comparison that gives kNotADate then excludes the
// record too. The scan swaps the arguments of CompareDates between the start and the end bound, so
// the result 1 excludes at both ends.
bool Excluded(int16_t filterSet, int16_t comparison)
{
    return filterSet == kTrue && (comparison == 1 || comparison == kNotADate);
}

}  // namespace

// Works as a state machine: each keyword updates the state of the current record, and the first BT
// item that no filter blocks turns that state into a row. What a row shows must therefore come
// before its BT item. Within a record SIZE has to precede HT, CAP precede TYPE, and TYPE precede
// RL and MIN, because the later item uses or clears what the earlier one set.
SummaryList ReadSummaryRecords(ItemReader& reader)
{
    SummaryList s;
    // The shared columns restart with one dummy entry, as the columns of a new SummaryList do, so
    // push_back puts row i at index i in all of them. The rows of an earlier scan are lost here.
    RowDates.assign(1, QString());
    RowClasses.assign(1, QString());
    RowSessionTypes.assign(1, QString());
    RowPositions.assign(1, 0);
    // The filter's class and the item's class both go through ProperName and toUpper, so letter
    // case does not decide a match.
    QString classCopy = CurrentClassName;
    const QString classFilter = ProperName(classCopy).toUpper();
    const bool sequencesOnly = SequencesOnly == kTrue;

    QString dateText, classText, typeText, sequenceText, raceLengthText;
    bool handicapSeen = false, isFinal = false, lastListedFinal = false, heatCountPending = false;
    bool classExcl = false, dateExcl = false, typeExcl = false, heatExcl = false, notFirstHeat = false,
         alreadyListed = false;
    bool recordOnTrack = false, anyListedOnTrack = false;
    int32_t handicapKind = 0, lengthMode = 0;
    int32_t recordPosition = 1;

    reader.Seek(0);
    TextItem item;
    while (reader.Read(item)) {
        const QString& text = item.text;
        const QStringView key = KeyOf(text);
        if (key == u"REC") {
            // The position counts from 1, as RecordPosition does: file offset 0 becomes 1. An
            // offset too large for 32 bits is capped instead of wrapping.
            recordPosition = int32_t(std::min<int64_t>(item.start + 1, INT32_MAX));
            // handicapKind keeps the number of the last CAP item, so this flag has to be cleared,
            // or a race without a CAP item would take the handicap label of an earlier one.
            handicapSeen = false;
            isFinal = false;
            s.HeatNumber = 0;
            sequenceText.clear();
            dateText = FromColumn(text, 5);
            DateCompareResult = CompareDates(RangeStartDate, dateText);
            dateExcl = Excluded(StartDateFilterSet, DateCompareResult);
            if (!dateExcl) {
                DateCompareResult = CompareDates(dateText, RangeEndDate);
                dateExcl = Excluded(EndDateFilterSet, DateCompareResult);
            }
            // A heat number from 50 up marks a final, unless a SIZE item of 1 in the same record
            // raises the threshold to 100.
            s.FinalHeatOffset = 50;
            // HeatSelect 1 admits finals only: the record starts excluded, and an HT item at or
            // above the offset lets it in. In sequences-only mode the record does not start
            // excluded.
            heatExcl = HeatSelect == 1 && !sequencesOnly;
            // In sequences-only mode each record starts blocked and only an HT item for heat 1
            // opens it, so a sequence is listed by its first heat.
            if (sequencesOnly)
                notFirstHeat = true;
            alreadyListed = false;
            recordOnTrack = false;
        } else if (key == u"SIZE") {
            if (FieldNumber(FromColumn(text, 6)) == 1)
                s.FinalHeatOffset = 100;
        } else if (key == u"HT") {
            s.HeatNumber = FieldNumber(FromColumn(text, 4));
            const int32_t f = s.FinalHeatOffset;
            // With HeatSelect 2 a number at or above the offset excludes the record and a lower
            // one admits it. With HeatSelect 1 a final clears the exclusion set at REC, and a
            // lower number leaves it as it was.
            if (s.HeatNumber >= f)
                heatExcl = HeatSelect == 2;
            else if (HeatSelect == 2)
                heatExcl = false;
            // With the offset at 50, heat 53 becomes heat 3 of a final. Exactly 50 is left alone:
            // it is shown as "Final" without a heat number and gets no sequence number.
            if (s.HeatNumber > f) {
                s.HeatNumber -= f;
                isFinal = true;
            }
            // In sequences-only mode heat 2 sets the count to 2 outright, dropping what was
            // counted before, and later heats add one each: heats 1, 2 and 3 give 3. The count
            // stays pending because the row was listed at heat 1 and shows just "1".
            if (s.HeatNumber >= 2) {
                if (s.HeatNumber < f)
                    ++s.HeatCount;
                if (s.HeatNumber == 2 && sequencesOnly) {
                    s.HeatCount = 2;
                    heatCountPending = true;
                }
            }
            // Sequences are counted whether or not a filter excludes them, so the numbers are
            // those of the file: with the second of three filtered out, the list shows 1 and 3.
            if (s.HeatNumber == 1) {
                ++s.SequenceFound;
                notFirstHeat = false;
            }
            if (s.HeatNumber != f)
                sequenceText = QString::number(s.SequenceFound);
        } else if (key == u"CAP") {
            handicapKind = FieldNumber(FromColumn(text, 5));
            handicapSeen = true;
        } else if (key == u"TL") {
            // Another track length does not exclude a record. It is only remembered here, for the
            // mismatch flag set after the scan.
            recordOnTrack = AllTrackLengths == kTrue || FieldNumber(FromColumn(text, 4)) == TrackLength;
        } else if (key == u"CLAS") {
            QString value = FromColumn(text, 6);
            classText = ProperName(value);
            classExcl = ClassFilterSet == kTrue && classText.toUpper() != classFilter;
        } else if (key == u"TYPE") {
            // The length mode is cleared so that a session without RL or MIN shows no race length.
            // A type other than the three known ones stays excluded.
            lengthMode = 0;
            typeExcl = true;
            const QString type = FromColumn(text, 6);
            if (type == QLatin1String("RACE")) {
                typeText = QStringLiteral("    Race");
                if (handicapSeen && handicapKind == 1)
                    typeText = QStringLiteral("Drv's H/C Race ");
                else if (handicapSeen && handicapKind == 2)
                    typeText = QStringLiteral("Trk H/C Race ");
                else if (handicapSeen && handicapKind == 3)
                    typeText = QStringLiteral("Full Handicap");
                if (IncludeRaces == kTrue)
                    typeExcl = false;
            } else if (type == QLatin1String("TP")) {
                typeText = QStringLiteral("Timed Practice");
                if (IncludeTimedPractice == kTrue)
                    typeExcl = false;
            } else if (type == QLatin1String("UP")) {
                typeText = QStringLiteral(" Free Practice");
                if (IncludeFreePractice == kTrue)
                    typeExcl = false;
            }
        } else if (key == u"RL") {
            raceLengthText = FromColumn(text, 4);
            lengthMode = 1;
        } else if (key == u"MIN") {
            // MIN changes only the unit and leaves the number to RL: RL with 5 gives "5  Laps",
            // and a MIN after it "5  Mins".
            lengthMode = 2;
        } else if (key == u"BT") {
            // The pending count goes to the row listed last. This must come before the filters, so
            // that a skipped record triggers it too, and before the new row is added, after which
            // SummaryRowCount would name that one.
            if (heatCountPending && s.SummaryRecordsFound == kTrue && s.HeatNumber < 2) {
                heatCountPending = false;
                s.SummaryHeatTexts[s.SummaryRowCount] = HeatCountText(s.HeatCount, lastListedFinal);
            }
            // Once a record has its row, alreadyListed stops its further BT items from adding
            // another.
            if (classExcl || dateExcl || typeExcl || heatExcl || notFirstHeat || alreadyListed)
                continue;
            const int32_t i = s.SummaryRowCount + 1;
            lastListedFinal = isFinal;
            s.SummaryRecordsFound = kTrue;
            alreadyListed = true;
            anyListedOnTrack = anyListedOnTrack || recordOnTrack;
            RowClasses.push_back(classText);
            RowDates.push_back(dateText);
            RowSessionTypes.push_back(typeText);
            RowPositions.push_back(recordPosition);
            s.SummarySeqNumbers.push_back(sequenceText.isEmpty() ? Blanks(5) : Blanks(5) + sequenceText);
            const int32_t h = s.HeatNumber;
            const int32_t f = s.FinalHeatOffset;
            QString heat;
            // A number that is neither within 1 to the offset nor the offset itself, such as the 0
            // of a record without an HT item, leaves the cell empty.
            if (h >= 1 && h < f)
                heat = isFinal ? QStringLiteral(" %1  Final").arg(h) : Blanks(5) + QString::number(h);
            else if (h == f)
                heat = QStringLiteral("   Final");
            s.SummaryHeatTexts.push_back(heat);
            s.SummaryRaceLengths.push_back(lengthMode == 1   ? raceLengthText + QStringLiteral("  Laps")
                                           : lengthMode == 2 ? raceLengthText + QStringLiteral("  Mins")
                                                             : QString());
            s.SummaryRowCount = i;
        }
    }
    // No further heat follows the last sequence to trigger the replacement above, so it is made
    // once more after the last item.
    if (heatCountPending && s.SummaryRecordsFound == kTrue)
        s.SummaryHeatTexts[s.SummaryRowCount] = HeatCountText(s.HeatCount, lastListedFinal);
    // One listed session of the current length is enough to keep the flag off; the rows of other
    // lengths then stay in the list.
    s.SummaryTrackMismatch =
        AllTrackLengths != kTrue && s.SummaryRecordsFound == kTrue && !anyListedOnTrack ? kTrue : kFalse;
    return s;
}

// The columns stand in the grid's order, whereas the printout puts Type before Seq No., so a new
// column has to be placed in each of the three separately.
QByteArray SummaryCsv(const SummaryList& list)
{
    QString text = CsvLine({"Date", "Class", "Seq No.", "Type", "Heat(s)", "Race Length"}).Line();
    for (int32_t i = 1; i <= list.SummaryRowCount; ++i)
        text += CsvLine({RowDates[i], RowClasses[i], list.SummarySeqNumbers[i], RowSessionTypes[i],
                         list.SummaryHeatTexts[i], list.SummaryRaceLengths[i]})
                    .Line();
    return text.toUtf8();
}

ListPrintout SummaryPrintout(const SummaryList& list)
{
    ListPrintout out = PortraitListPrintout();
    out.jobName = QStringLiteral("Summary View");
    // Its columns and rows are laid out for a portrait page, whatever the printout
    // before it used.
    out.orientation = PageOrientation::Portrait;
    out.title = QStringLiteral("Lapvane Summary View");
    out.titleX = 2600;
    out.boxBottom = 4550;
    QString classCopy = CurrentClassName;
    out.parameters = {
        {QStringLiteral("Start Date"), RangeStartDate},
        {QStringLiteral("End Date"), RangeEndDate},
        {QStringLiteral("Race Class"), ProperName(classCopy)},
        {QStringLiteral("Sessions"), SequencesOnly == kTrue ? QStringLiteral("Seq Only") : QStringLiteral("All")},
        {QStringLiteral("Heats"), HeatSelectText(HeatSelect, true)},
    };
    // In sequences-only mode the heat column holds a number of heats instead of a heat number,
    // hence the other heading.
    out.headings = {{500, QStringLiteral("Race Date")},
                    {2500, QStringLiteral("Class")},
                    {4000, QStringLiteral("Type")},
                    {5500, QStringLiteral("Seq No.")},
                    {6900, SequencesOnly == kTrue ? QStringLiteral("  Heats") : QStringLiteral(" Heat No")},
                    {8400, QStringLiteral("Race Length")}};
    out.ruleLeft = 200;
    out.ruleRight = 9900;
    // Each column's texts start just inside its left rule: the class at 2200 lies between the
    // rules at 2000 and 3500. The outer rules equal ruleLeft and ruleRight, which closes the
    // frame, so headings, rules and rows must be moved together.
    out.verticalRules = {200, 2000, 3500, 5300, 6700, 8200, 9900};
    out.firstPageRows = 29;
    for (int32_t i = 1; i <= list.SummaryRowCount; ++i)
        out.rows.push_back({{300, RowDates[i]},
                            {2200, RowClasses[i]},
                            {3700, RowSessionTypes[i]},
                            {5400, list.SummarySeqNumbers[i]},
                            {7000, list.SummaryHeatTexts[i]},
                            {8500, list.SummaryRaceLengths[i]}});
    return out;
}

// 270 is the row height FillSummaryGrid sets, and 300 covers the heading row with 30 to spare: 10
// rows take 3000. A negative count is treated as 0.
int SummaryGridHeight(int32_t rows)
{
    return rows < 23 ? std::max(rows, 0) * 270 + 300 : kDesignGridHeight;
}

// ---- The window ----

Summary::Summary(QWidget* parent) : QDialog(parent)
{
    // Summary_Load comes last in this constructor because it fills the controls made here. A
    // refusal message therefore appears before the window has been shown.
    SetUpDisplayWindow(this, "Summary", QStringLiteral("Results Summary"), 11400, 6660);
    disp_box = MakeDisplayGrid(this, 120, 120, 7500, kDesignGridHeight);
    Frame1 = MakeSettingsFrame(this, 7800, 120, 3450, 3600);
    auto pair = [&](int y, const char* caption, const char* name) {
        return AddSettingPair(Frame1, 120, y, QString::fromLatin1(caption), 1230, 2150, name, QString());
    };
    filelabel = MakeNamedLabel(Frame1, "filelabel", QString(), 120, 260, 3250, 480);
    filelabel->setWordWrap(true);
    heatname = pair(780, "Sessions  =", "heatname");
    ht_finals = pair(1020, "Heats       =", "ht_finals");
    class_name = pair(1260, "Class       =", "class_name");
    startname = pair(1500, "Start Date =", "startname");
    stopname = pair(1740, "Stop Date  =", "stopname");
    auto check = [&](const char* name, const char* caption, int y) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), Frame1);
        box->setObjectName(name);
        // The boxes only report the filter's settings, so the user cannot change them.
        box->setEnabled(false);
        PlaceTwips(box, 120, y, 2500, 255);
        return box;
    };
    racebox = check("racebox", "Race", 2100);
    Timedbox = check("Timedbox", "Timed Practice", 2420);
    freebox = check("freebox", "Free Practice", 2740);

    viewbox = MakeCommandButton(this, "viewbox", QStringLiteral("&View Record"),
                                QStringLiteral("View the selected record"), 7800, 3900, 1600, 450);
    Exportbox = MakeCommandButton(this, "Exportbox", QStringLiteral("E&xport"),
                                  QStringLiteral("Export to Spread Sheet"), 9600, 3900, 1600, 450);
    Print_league = MakeCommandButton(this, "Print_league", QStringLiteral("&Print"),
                                     QStringLiteral("Print the summary"), 7800, 4500, 1600, 450);
    Exitbox = MakeCommandButton(this, "Exitbox", QStringLiteral("&Exit"), QString(), 9600, 4500, 1600, 450);
    Exitbox->setDefault(true);

    connect(viewbox, &QPushButton::clicked, this, &Summary::viewbox_Click);
    connect(Exportbox, &QPushButton::clicked, this, &Summary::Exportbox_Click);
    connect(Print_league, &QPushButton::clicked, this, &Summary::Print_league_Click);
    connect(Exitbox, &QPushButton::clicked, this, &Summary::Exitbox_Click);
    connect(disp_box, &Grid::Click, this, [this] { disp_box->SetHighlightCurrent(true); });
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    Summary_Load();
}

int Summary::exec()
{
    // The reason was already given during construction, so the window is not shown at all.
    if (refused_)
        return QDialog::Rejected;
    return QDialog::exec();
}

void Summary::Summary_Load()
{
    CentreOnScreen(this);
    ht_finals->setText(HeatSelectText(HeatSelect));
    // The file the viewer filter holds open; without one, the file in use.
    ItemReader own;
    // The fallback reader is declared outside the branch so that it lives until the scan is over.
    ItemReader* reader = ResultsFileReader();
    if (!reader) {
        own.Open(ActiveResultsPath);
        reader = &own;
    }
    list = ReadSummaryRecords(*reader);
    if (list.SummaryRecordsFound != kTrue || list.SummaryTrackMismatch == kTrue) {
        refused_ = true;
        PlayAlertSound();
        ShowMessage(list.SummaryRecordsFound != kTrue ? QStringLiteral("No Record's Found")
                                                      : QStringLiteral("Track Length Mismatch"),
                    QStringLiteral("Sort Error"), MsgButtons::Ok, MsgIcon::Information, this);
        return;
    }
    // The grid's own font is smaller than the window's, in which the widths are taken,
    // so the headings and texts fit their columns.
    QFont gridFont = font();
    SetFontPoints(gridFont, 10);
    disp_box->setFont(gridFont);
    disp_box->SetCols(6);
    disp_box->SetRows(1);
    disp_box->SetFixedRows(1);
    disp_box->SetFixedCols(0);
    disp_box->SetLeftCol(0);
    const QString headings[] = {QStringLiteral("         Date"), QStringLiteral("   Class"),
                                QStringLiteral("Seq No"),        QStringLiteral("      Type"),
                                SequencesOnly == kTrue ? QStringLiteral("  Heats") : QStringLiteral(" Heat No"),
                                QStringLiteral("Race Length")};
    // Sample texts that set the column widths. The first is empty because the date column is
    // measured with the current date and time instead.
    const QString templates[] = {QString(), QStringLiteral("T.Brenolix "), QStringLiteral("11111"),
                                 QStringLiteral("Timed Pract  "), QStringLiteral("1111111"),
                                 QStringLiteral("Average Time  ")};
    int width = 0;
    for (int c = 0; c < 6; ++c) {
        // The date column fits the stored four-digit year.
        const int w = c == 0 ? TemplateWidth(font(), WallClockNow().toString(QStringLiteral("dd/MM/yyyy hh:mm")))
                                   - PixelsToTwips(2)
                             : TemplateWidth(font(), templates[c]);
        disp_box->SetColWidth(c, w);
        disp_box->SetTextMatrix(0, c, headings[c]);
        width += w;
    }
    // The cap makes the grid end at 7680 at the latest, left of the settings frame at 7800. The
    // size comes from the sample widths; FillSummaryGrid later refits the columns without resizing
    // the grid.
    PlaceTwips(disp_box, 120, 120, std::min(width + 360, 7560), SummaryGridHeight(list.SummaryRowCount));

    filelabel->setText(ActiveResultsPath);
    heatname->setText(SequencesOnly == kTrue ? QStringLiteral("Seq Only") : QStringLiteral("All"));
    QString classCopy = CurrentClassName;
    class_name->setText(ProperName(classCopy));
    startname->setText(RangeStartDate);
    stopname->setText(RangeEndDate);
    racebox->setChecked(IncludeRaces != 0);
    Timedbox->setChecked(IncludeTimedPractice != 0);
    freebox->setChecked(IncludeFreePractice != 0);
    FillSummaryGrid();
}

void Summary::FillSummaryGrid()
{
    RecordPosition = 1;
    disp_box->SetRows(list.SummaryRowCount + 1);
    for (int32_t i = 1; i <= list.SummaryRowCount; ++i) {
        const QString cells[] = {RowDates[i],
                                 RowClasses[i],
                                 list.SummarySeqNumbers[i],
                                 RowSessionTypes[i],
                                 list.SummaryHeatTexts[i],
                                 list.SummaryRaceLengths[i]};
        for (int c = 0; c < 6; ++c)
            disp_box->SetTextMatrix(i, c, cells[c]);
    }
    for (int r = 0; r <= list.SummaryRowCount; ++r)
        disp_box->SetRowHeight(r, 270);
    for (int c = 0; c < disp_box->Cols(); ++c)
        disp_box->FitColWidth(c);
    if (list.SummaryRowCount >= 1)
        disp_box->SetRow(1);
}

void Summary::viewbox_Click()
{
    // Row 0 is the heading, so a selection outside the list falls back to the first session. The
    // size test below covers the shared RowPositions, which may no longer match this list.
    int32_t row = disp_box->Row();
    if (row < 1 || row > list.SummaryRowCount)
        row = 1;
    RecordPosition = row < int32_t(RowPositions.size()) ? RowPositions[row] : 1;
    // The records viewer reads the held file from RecordPosition; its opener is the
    // sort displays' one (it returns at once until the viewer is in place).
    OpenSortDisplay(SortDisplay::disp_view, this);
    accept();
}

void Summary::Exportbox_Click()
{
    // The CSV text is built when RunExport calls the function, not before.
    RunExport(QStringLiteral("Summary.csv"), [this] { return SummaryCsv(list); }, this);
}

void Summary::Print_league_Click()
{
    CentreOnScreen(this);
    PrintListJob(SummaryPrintout(list), this);
}

void Summary::Exitbox_Click()
{
    accept();
}
