#include "viewer/disp_view.h"

#include "core/alert.h"
#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/open_results_file.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "core/typed_number.h"
#include "displays/display_common.h"
#include "displays/display_window.h"
#include "files/text_items.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "core/rounding.h"
#include "platform/wave_player.h"
#include "platform/win_colour.h"
#include "platform/window_support.h"
#include "track/window_place.h"
#include "viewer/view_printout.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <limits>
#include <vector>

Flag ViewEditActive = kFalse;

namespace {

constexpr int kViewHelpContext = 18;
constexpr const char* kTimesFace = "Times New Roman";
const QColor kWinnerBack(255, 255, 192);     // &HC0FFFF
const QColor kLaneBoxGrey(192, 192, 192);    // &HC0C0C0
const QColor kLapRecordBack(255, 192, 192);  // &HC0C0FF

QColor LaneTextColour(int lane)
{
    return WinColourToQColor(LaneColour(lane, 0));
}

}  // namespace

void OpenRecordsViewer(QWidget* parent)
{
    disp_view window(parent);
    if (window.RecordFound())
        window.exec();
}


disp_view::disp_view(QWidget* parent) : QDialog(parent)
{
    setObjectName("disp_view");
    setWindowTitle("Display Records");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    PlaceTwips(this, 0, 0, 11880, 8595);
    setFont(PointFont(kTimesFace, 12));

    disp_box = new Grid(this);
    disp_box->setObjectName("disp_box");
    PlaceTwips(disp_box, 1800, 0, 9870, 3990);
    disp_box->SetCols(8);
    disp_box->SetRows(15);
    disp_box->SetFixedRows(1);
    disp_box->SetFixedCols(0);
    disp_box->SetScrollBars(Grid::ScrollBars::Vertical);
    disp_box->SetGridLineWidth(1);
    SetGridBorder(disp_box);
    SetWidgetFontPoints(disp_box, 11.25);
    for (int i = 0; i < 8; ++i) {
        auto* box = new QLabel(this);
        box->setObjectName(QStringLiteral("Trackbox%1").arg(i + 1));
        box->setAlignment(Qt::AlignCenter);
        box->setAutoFillBackground(true);
        Trackboxes[size_t(i)] = box;
    }
    static const char* const names[18] = {nullptr, "Label5", "Label11", "Label12", "Label13", "Label14",
                                          "speedav", "Label17", "timebest", "distlable", "Label19", "Laglable",
                                          "Label21", "Label22", "Label23", "Label24", "Label25", "Label26"};
    // Each caption stands beside its grid row: rows lie 310 twips plus a pixel of grid
    // line apart.
    static const int tops[18] = {0,    360,  720,  1035, 1320, 1700, 2020, 2370, 2700,
                                 3000, 3350, 3660, 4000, 4310, 4630, 4920, 5280, 5640};
    for (int row = 1; row < 18; ++row) {
        QLabel* label = MakeNamedLabel(this, names[row], ViewRowCaption(row), 0, tops[row], 1780, 300);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetWidgetFontPoints(label, 11.25);
        rowLabels[size_t(row)] = label;
    }
    speedav = rowLabels[6];
    timebest = rowLabels[8];
    distlable = rowLabels[9];
    Laglable = rowLabels[11];

    Frame2 = new QGroupBox("Race Information", this);
    Frame2->setObjectName("Frame2");
    PlaceTwips(Frame2, 0, 6000, 3375, 2535);
    // The rows start below the frame's line at its caption's font.
    constexpr int kBelowFrameLine = 30;
    auto infoRow = [this](const char* caption, const char* captionName, const char* valueName, int top,
                          const char* unitName, QLabel** unit) {
        top += kBelowFrameLine;
        auto* c = MakeNamedLabel(Frame2, captionName, caption, 120, top, 1440, 240);
        SetWidgetFontPoints(c, 9.75);
        auto* v = MakeNamedLabel(Frame2, valueName, QString(), 1560, top, 1760, 240);
        SetWidgetFontPoints(v, 9.75);
        if (unitName) {
            *unit = MakeNamedLabel(Frame2, unitName, QString(), 2560, top, 800, 240);
            SetWidgetFontPoints(*unit, 9.75);
        }
        return std::pair(c, v);
    };
    QLabel* none = nullptr;
    racedate = infoRow("Date and Time =", "Label2", "racedate", 300, nullptr, &none).second;
    session = infoRow("Session            =", "Label3", "session", 540, nullptr, &none).second;
    cname = infoRow("Class Name     =", "Label4", "cname", 780, nullptr, &none).second;
    tlength = infoRow("Track Length  =", "lable10", "tlength", 1020, "m_lable", &m_lable).second;
    auto lengthRow = infoRow("Race Length   =", "length_name", "r_length", 1260, "rl_units", &rl_units);
    length_name = lengthRow.first;
    r_length = lengthRow.second;
    fst_time = infoRow("Fastest Lap     =", "Label7", "fst_time", 1500, "Label8", &fst_secs).second;
    fst_secs->setText("Secs");
    fst_speed = infoRow("Fastest Speed =", "Label9", "fst_speed", 1740, "fst_units", &fst_units).second;
    elapsed = infoRow("Elapsed Time  =", "Label10", "elapsed", 1980, nullptr, &none).second;
    auto heatRow = infoRow("Heat Number   =", "heatlable", "heatbox", 2220, nullptr, &none);
    heatlable = heatRow.first;
    heatbox = heatRow.second;

    Editframe = new QGroupBox("Edit Controls", this);
    Editframe->setObjectName("Editframe");
    PlaceTwips(Editframe, 3720, 6000, 1455, 2535);
    updatebox = MakeCommandButton(Editframe, "updatebox", "&Update", "Accept the Changes", 240, 480, 975, 255);
    del_com = MakeCommandButton(Editframe, "del_com", "&Delete", "Delete this record", 240, 960, 975, 255);
    Cancelbox = MakeCommandButton(Editframe, "Cancelbox", "&Cancel", "Cancel All Changes", 240, 1440, 975, 255);
    edit_com = MakeCommandButton(Editframe, "edit_com", "Edi&t", "Edit this result", 240, 1920, 975, 255);
    // The frame's small buttons hold their captions in a smaller face than the window's.
    SetWidgetFontPoints(Editframe, 11.25);
    for (QPushButton* b : {updatebox, del_com, Cancelbox, edit_com})
        SetWidgetFontPoints(b, 8.25);

    Frame1 = new QGroupBox("Input Sort Settings", this);
    Frame1->setObjectName("Frame1");
    // The rows start below the frame's caption; the frame starts a little higher and
    // ends where it did.
    PlaceTwips(Frame1, 5640, 6540, 3975, 1995);
    // The rows start below the frame's line at its caption's font, a little closer
    // together than the frame's other rows, so the last ends where it did, clear of the
    // check boxes below.
    auto filterRow = [this](const char* caption, const char* valueName, int row, int valueLeft = 1400) {
        const int top = 300 + kBelowFrameLine + row * 232;
        auto* c = MakeNamedLabel(Frame1, "", caption, 120, top, valueLeft - 120, 220);
        SetWidgetFontPoints(c, 8.25);
        auto* v = MakeNamedLabel(Frame1, valueName, QString(), valueLeft, top, 3930 - valueLeft, 220);
        SetWidgetFontPoints(v, 8.25);
        return v;
    };
    nameclass = filterRow("Class          = ", "nameclass", 0);
    startname = filterRow("Start Date  = ", "startname", 1);
    stopname = filterRow("Stop Date  = ", "stopname", 2);
    heatname = filterRow("Heats         =", "heatname", 3);
    // The file's caption is the longest: its path starts further right.
    filelabel = filterRow("Results File Name   =", "filelabel", 4, 1620);
    editlable = MakeNamedLabel(Frame1, "editlable", "File Edited on  =", 120, 1710, 1300, 220);
    edit_box = MakeNamedLabel(Frame1, "edit_box", QString(), 1560, 1710, 2300, 220);
    SetWidgetFontPoints(editlable, 8.25);
    SetWidgetFontPoints(edit_box, 8.25);
    racebox = new QCheckBox("Race", Frame1);
    racebox->setObjectName("racebox");
    Timedbox = new QCheckBox("T Practice", Frame1);
    Timedbox->setObjectName("Timedbox");
    freebox = new QCheckBox("F Practice", Frame1);
    freebox->setObjectName("freebox");
    PlaceTwips(racebox, 120, 1480, 1100, 220);
    PlaceTwips(Timedbox, 1300, 1480, 1300, 220);
    PlaceTwips(freebox, 2650, 1480, 1300, 220);
    for (QCheckBox* b : {racebox, Timedbox, freebox}) {
        SetWidgetFontPoints(b, 8.25);
        b->setEnabled(false);
    }

    static const char* const lapNames[4] = {"lap_rec1", "lap_rec2", "lap_rec3", "lap_rec4"};
    static const int lapLefts[4] = {6000, 8400, 9000, 7320};
    for (int i = 0; i < 4; ++i) {
        lap_rec[size_t(i)] = MakeNamedLabel(this, lapNames[i], QString(), lapLefts[i], 6240, 1200, 260);
        lap_rec[size_t(i)]->hide();
    }
    lap_rec[0]->setText("Lap Record   =  ");
    untimedNote = MakeNamedLabel(this, "untimedNote", QString(), 1800, 5000, 6000, 240);
    SetWidgetFontPoints(untimedNote, 9.75);
    untimedNote->hide();
    lap_rec[2]->setText("Secs");

    Next_rec = MakeCommandButton(this, "Next_rec", "&Next Record", "Get the Next Result Stored", 10200, 6480, 1335, 495);
    Print_league = MakeCommandButton(this, "Print_league", "&Print", "Print the Result", 10200, 7200, 1335, 495);
    Exitbox = MakeCommandButton(this, "Exitbox", "&Exit", "Exit the Display Screen", 10200, 7920, 1335, 495);
    Next_rec->setDefault(true);

    editbox = new QLineEdit(disp_box->viewport());
    editbox->setObjectName("editbox");
    editbox->setMaxLength(11);
    editbox->setFrame(false);
    editbox->setStyleSheet("QLineEdit { background: white; color: red; }");
    SetWidgetFontPoints(editbox, 9.75);
    editbox->hide();
    editbox->setEnabled(false);

    connect(Next_rec, &QPushButton::clicked, this, &disp_view::Next_rec_Click);
    connect(Exitbox, &QPushButton::clicked, this, &disp_view::Exitbox_Click);
    connect(edit_com, &QPushButton::clicked, this, &disp_view::edit_com_Click);
    connect(Cancelbox, &QPushButton::clicked, this, &disp_view::Cancelbox_Click);
    connect(updatebox, &QPushButton::clicked, this, &disp_view::updatebox_Click);
    connect(del_com, &QPushButton::clicked, this, &disp_view::del_com_Click);
    connect(Print_league, &QPushButton::clicked, this, &disp_view::Print_league_Click);
    connect(disp_box, &Grid::Click, this, &disp_view::disp_box_Click);
    connect(editbox, &QLineEdit::textChanged, this, &disp_view::editbox_Change);

    InstallHoverBold(this, [this] { UnboldViewButtons(); });
    InstallFunctionKeys(this, kViewHelpContext);
    disp_view_Load();
}

void disp_view::SetGridHeight(int twips)
{
    disp_box->resize(disp_box->width(), TwipsToPixels(twips));
}

void disp_view::LayoutLargeScreen()
{
    SetWidgetFontPoints(editbox, 12);
    // Rows of 410 twips lie 425 apart with their grid line; the captions follow them.
    for (int row = 1; row < 18; ++row) {
        QLabel* label = rowLabels[size_t(row)];
        label->setGeometry(label->x(), TwipsToPixels(510 + 425 * (row - 1)), label->width(), TwipsToPixels(400));
    }
    disp_box->resize(TwipsToPixels(13300), TwipsToPixels(5070));
    SetWidgetFontPoints(disp_box, 12);
    for (int row = 0; row <= 11 && row < disp_box->Rows(); ++row)
        disp_box->SetRowHeight(row, 410);
    for (int col = 0; col < 8; ++col)
        disp_box->SetColWidth(col, 1650);
}

void disp_view::LayoutGridForSession(int sessionType)
{
    SessionType = int16_t(sessionType);
    if (ScreenAtLeast1024 != kTrue)
        return;  // the record display has laid the rows out
    const ViewGridLayout layout = ViewGridLayoutFor(sessionType, record.RecordHasFuel != kFalse, true);
    GridLastRow = layout.GridLastRow;
    SetGridHeight(layout.gridHeight);
    for (int row = 12; row <= 14; ++row)
        rowLabels[size_t(row)]->setVisible(layout.raceRowsShown);
    for (int row = 15; row <= 17; ++row)
        rowLabels[size_t(row)]->setVisible(layout.fuelRowsShown);
    Laglable->setVisible(layout.lagShown);
    disp_box->SetRows(GridLastRow + 1);
    for (int row = 0; row <= GridLastRow; ++row)
        disp_box->SetRowHeight(row, layout.rowHeight);
    StandCaptionsOnRows();
}

void disp_view::StandCaptionsOnRows()
{
    // A caption past the grid's last row keeps the rows' pitch below the one above.
    const int top = disp_box->y() + disp_box->viewport()->y();
    QRect place;
    for (int row = 1; row < 18; ++row) {
        QLabel* caption = rowLabels[size_t(row)];
        const QRect cell = disp_box->CellRect(row, 0);
        if (!cell.isEmpty())
            place = QRect(caption->x(), top + cell.top(), caption->width(), cell.height());
        else if (place.isValid())
            place.translate(0, place.height() + 1);
        else
            place = caption->geometry();  // the grid is not laid out yet
        caption->setGeometry(place);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void disp_view::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    StandCaptionsOnRows();
}

void disp_view::FitLaneColumns()
{
    // The eight lanes' columns alike, each as wide as the widest lane name in its box's
    // font and the widest driver, car or figure of the records shown so far needs, never
    // narrower than before; the grid grows right with them as far as the window's margin.
    // Where the window has no more room the columns share the grid's width: a text they
    // then cut ends in an ellipsis and shows whole under the pointer. A record of fewer
    // lanes leaves columns empty: where the eight cannot all have what they need, its
    // lanes' columns keep it and the empty columns share what is left, never narrower
    // than kLeastEmptyColumn.
    constexpr int kLeastEmptyColumn = 300;
    const double points = ScreenAtLeast1024 == kTrue ? 12 : 11.25;
    int need = 0;
    for (int i = 0; i < 8; ++i) {
        QLabel* box = Trackboxes[size_t(i)];
        SetWidgetFontPoints(box, points, LaneColoursNormalScreen == kTrue);
        // The box's inset, the last lane's the wider.
        need = std::max(need, box->fontMetrics().horizontalAdvance(LaneNames[size_t(i)].left(11)) + 2
                                  + TwipsToPixels(70));
    }
    for (int col = 0; col < 8; ++col)
        need = std::max({need, TwipsToPixels(disp_box->ColWidth(col)), TwipsToPixels(disp_box->ColTextWidth(col, 1))});
    const int extra = 2 * disp_box->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, disp_box);
    const int room = width() - TwipsToPixels(120) - disp_box->x();
    const int wide = std::min(room, 8 * need + extra);
    if (wide > disp_box->width())
        disp_box->resize(wide, disp_box->height());
    // Eight lanes side by side inside the grid, beside its scroll bar: lane 8 is never
    // cut at the grid's edge.
    const int inside = disp_box->width() - extra;
    const int lanes = record.RecordLaneCount >= 1 && record.RecordLaneCount < 8 ? record.RecordLaneCount : 8;
    const int even = std::min(need, inside / 8);
    const int least = std::min(even, TwipsToPixels(kLeastEmptyColumn));
    int used = even;
    if (even < need && lanes < 8)
        used = std::max(even, std::min(need, (inside - (8 - lanes) * least) / lanes));
    const auto place = [this, lanes, inside](int usedPixels, int emptyPixels) {
        for (int col = 0; col < 8; ++col)
            disp_box->SetColWidth(col, PixelsToTwips(col < lanes ? usedPixels : emptyPixels));
        return disp_box->ColsWidthPixels() <= inside;  // with the lines between the columns
    };
    // The record's lanes' width from its start down, the empty columns' (where they
    // give the record's lanes more than the even share) from their share down to the
    // least, until the columns fit.
    for (; used > 0; --used) {
        const bool widened = lanes < 8 && used > even;
        int empty = widened ? std::clamp((inside - lanes * used) / (8 - lanes), 1, used) : used;
        while (widened && !place(used, empty) && empty > std::min(least, used))
            --empty;
        if (place(used, empty))
            break;
    }
    PlaceLaneNameBoxes();
}

void disp_view::PlaceLapRecordLine()
{
    // The caption, the holder's name, the time and "Secs", in that order, each a blank
    // after the text before it and never left of its own place: a long name pushes the
    // time right instead of running under it. The line stands below the grid, a margin
    // clear of the controls beside it; where its place has no room for it, it moves
    // along its row to the nearest stretch that has, drawn close; where none has, it
    // takes the widest and the holder's name is cut with an ellipsis, whole under the
    // pointer.
    const std::array<QLabel*, 4> order = {lap_rec[0], lap_rec[3], lap_rec[1], lap_rec[2]};
    const std::array<int, 4> lefts = {lapRecordLefts_[0], lapRecordLefts_[3], lapRecordLefts_[1], lapRecordLefts_[2]};
    const QFontMetrics metrics(lap_rec[0]->font());
    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    const int height = std::max(lap_rec[0]->height(), metrics.height());
    const int margin = TwipsToPixels(120);
    // Above the Next Record button that stands below its end, below the grid.
    const int top = std::max(std::min(lapRecordTop_, Next_rec->y() - height), disp_box->y() + disp_box->height() + 2);
    std::array<int, 4> widths{};
    int compact = -gap;
    for (size_t i = 0; i < order.size(); ++i) {
        widths[i] = metrics.horizontalAdvance(order[i]->text()) + 2;
        compact += widths[i] + gap;
    }
    int designed = lefts[0];
    for (size_t i = 0; i < order.size(); ++i)
        designed = std::max(lefts[i], i == 0 ? designed : designed + gap) + widths[i];
    // The stretches of the row free of other controls.
    std::vector<std::pair<int, int>> blocked;
    for (const QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (std::find(lap_rec.begin(), lap_rec.end(), w) == lap_rec.end() && w->isVisibleTo(this) &&
            w->y() < top + height && w->y() + w->height() > top)
            blocked.push_back({w->x() - margin, w->x() + w->width() + margin});
    std::sort(blocked.begin(), blocked.end());
    std::vector<std::pair<int, int>> free;
    int from = margin;
    for (const auto& [left, right] : blocked) {
        if (left > from)
            free.push_back({from, left});
        from = std::max(from, right);
    }
    if (width() - margin > from)
        free.push_back({from, width() - margin});
    // Its own place when that has the room, else the nearest stretch with room, else
    // the widest.
    bool drawnClose = true;
    int x = lefts[0];
    int room = 0;
    int nearest = std::numeric_limits<int>::max();
    for (const auto& [left, right] : free) {
        if (left <= lefts[0] && designed <= right) {
            drawnClose = false;
            x = lefts[0];
            room = right - x;
            break;
        }
        const int start = std::clamp(lefts[0], left, std::max(left, right - compact));
        const int distance = right - left >= compact ? std::abs(start - lefts[0]) : std::numeric_limits<int>::max() - 1;
        if (distance < nearest || (distance == nearest && right - left > room)) {
            nearest = distance;
            x = start;
            room = right - start;
        }
    }
    if (drawnClose && compact > room) {
        const int least = metrics.horizontalAdvance(QString(QChar(0x2026))) + 2;
        widths[1] = std::max(least, widths[1] - (compact - room));
    }
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0)
            x = drawnClose ? x + gap : std::max(lefts[i], x + gap);
        order[i]->setGeometry(x, top, widths[i], height);
        x += widths[i];
    }
    ShowWholeOrElided(lap_rec[3], lapRecord.LapRecordHolder);
}

void disp_view::PlaceUntimedNote()
{
    const QFontMetrics metrics(untimedNote->font());
    const int need = metrics.horizontalAdvance(untimedNote->text()) + 2;
    const int height = metrics.height();
    const int margin = TwipsToPixels(120);
    const int top = disp_box->y() + disp_box->height() + 2;
    std::vector<std::pair<int, int>> blocked;
    for (const QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != untimedNote && w->isVisibleTo(this) && w->y() < top + height && w->y() + w->height() > top)
            blocked.push_back({w->x() - margin, w->x() + w->width() + margin});
    std::sort(blocked.begin(), blocked.end());
    int from = disp_box->x();
    int x = from;
    int room = 0;
    bool placed = false;
    const auto consider = [&](int left, int right) {
        if (placed || right <= left)
            return;
        if (right - left >= need) {
            x = left;
            room = right - left;
            placed = true;
        } else if (right - left > room) {
            x = left;
            room = right - left;
        }
    };
    for (const auto& [left, right] : blocked) {
        consider(from, left);
        from = std::max(from, right);
    }
    consider(from, width() - margin);
    untimedNote->setGeometry(x, top, std::min(need, std::max(room, 1)), height);
}

void disp_view::PlaceLaneNameBoxes()
{
    // All eight boxes over the heading row, whatever the record's lanes; the last one
    // stops short of the grid's edge.
    const QRect g = disp_box->geometry();
    const QRect inner = disp_box->viewport()->geometry();
    const double points = ScreenAtLeast1024 == kTrue ? 12 : 11.25;
    for (int i = 0; i < 8; ++i) {
        QLabel* box = Trackboxes[size_t(i)];
        const QRect cell = disp_box->CellRect(0, i);
        const int width = disp_box->ColWidth(i) - (i == 7 ? 70 : 25);
        box->setGeometry(g.left() + inner.left() + cell.left() + 1, g.top() + inner.top() + cell.top() + 1,
                         std::max(TwipsToPixels(width), 1), std::max(TwipsToPixels(disp_box->RowHeight(0) - 25), 1));
        QPalette pal = box->palette();
        pal.setColor(QPalette::WindowText, LaneTextColour(i));
        pal.setColor(QPalette::Window, kLaneBoxGrey);
        box->setPalette(pal);
        SetWidgetFontPoints(box, points, LaneColoursNormalScreen == kTrue);
        // The columns share the grid's width: a name longer than its box shows cut,
        // whole under the pointer.
        ShowWholeOrElided(box, LaneNames[size_t(i)].left(11));
        box->show();
        box->raise();
    }
}

void disp_view::UnboldViewButtons()
{
    for (QWidget* w : {static_cast<QWidget*>(Exitbox), static_cast<QWidget*>(Print_league),
                       static_cast<QWidget*>(Next_rec), static_cast<QWidget*>(edit_com),
                       static_cast<QWidget*>(Cancelbox), static_cast<QWidget*>(updatebox),
                       static_cast<QWidget*>(del_com), static_cast<QWidget*>(rowLabels[2]),
                       static_cast<QWidget*>(rowLabels[7]), static_cast<QWidget*>(timebest),
                       static_cast<QWidget*>(distlable), static_cast<QWidget*>(rowLabels[4])}) {
        QFont f = w->font();
        if (f.bold()) {
            f.setBold(false);
            w->setFont(f);
        }
    }
}

void disp_view::disp_view_Load()
{
    ViewEditActive = kFalse;
    GridLastRow = 14;
    if (ScreenAtLeast1024 == kTrue) {
        // The whole screen, frame included: the buttons and frames move with its spare
        // width and height, as far down as the screen's own height takes them while they
        // stay inside the window.
        const int screenHeight = ScreenSizeTwips().height();
        const QSize inside = FillScreenWithFrame(this);
        int d = std::min(2 * int(RoundHalfEven((screenHeight - 9000) / 2.0)) - PixelsToTwips(Exitbox->height()),
                         inside.height() - 9000);
        // On a low screen the frames go further down, as far as the window's foot allows,
        // so the grid at its tallest (a race with fuel) ends above them.
        const int frameTop = 6000;
        const int framesBottom = 6000 + 2535;
        const int tallest = ViewGridLayoutFor(0, true, true).gridHeight;
        if (frameTop + d < tallest + 60)
            d = std::max(d, std::min(tallest + 60 - frameTop, inside.height() - framesBottom - 30));
        const int w = inside.width() - 12000;
        for (QWidget* widget : {static_cast<QWidget*>(Exitbox), static_cast<QWidget*>(Print_league),
                                static_cast<QWidget*>(Next_rec), static_cast<QWidget*>(Frame1)})
            ShiftTwips(widget, w, d);
        for (QLabel* l : lap_rec)
            ShiftTwips(l, w, d);
        ShiftTwips(Frame2, 0, d);
        ShiftTwips(Editframe, PixelsToTwips(Editframe->width()) / 2, d);
    } else {
        CentreOnScreen(this);
    }
    for (int i = 0; i < 4; ++i)
        lapRecordLefts_[size_t(i)] = lap_rec[size_t(i)]->x();
    lapRecordTop_ = lap_rec[0]->y();
    for (int row = 12; row <= 14; ++row)
        rowLabels[size_t(row)]->show();
    SetGridHeight(4980);
    disp_box->SetRows(GridLastRow + 1);
    nameclass->setText(CurrentClassName);
    startname->setText(RangeStartDate);
    stopname->setText(RangeEndDate);
    heatname->setText(HeatSelect == 1 ? "Finals" : HeatSelect == 2 ? "No Finals" : "All");
    // A long path keeps its start and its file name, with the middle left out; the
    // whole path shows under the pointer.
    filelabel->setText(QFontMetrics(filelabel->font())
                           .elidedText(ActiveResultsPath, Qt::ElideMiddle, filelabel->width() - 2));
    filelabel->setToolTip(ActiveResultsPath);
    racebox->setChecked(IncludeRaces == kTrue);
    Timedbox->setChecked(IncludeTimedPractice == kTrue);
    freebox->setChecked(IncludeFreePractice == kTrue);
    for (int row = 0; row < disp_box->Rows(); ++row)
        disp_box->SetRowHeight(row, 310);
    disp_box->SetRow(1);
    const int colWidth = PixelsToTwips(fontMetrics().horizontalAdvance("T.Brenolix    ") + 2);
    for (int col = 0; col < 8; ++col)
        disp_box->SetColWidth(col, colWidth);
    if (ScreenAtLeast1024 == kTrue)
        LayoutLargeScreen();
    FitLaneColumns();
    ItemReader* in = ResultsFileReader();
    if (in && SeekToRecordPosition())
        ReadNext();
    if (ViewRecordFound != kTrue) {
        PlayAlertSound();
        ShowMessage("No Record's Found", "Sort Error", MsgButtons::Ok, MsgIcon::Information, this);
        return;
    }
    ShowViewRecord();
    SetEditing(false);
}

bool disp_view::ReadNext()
{
    ViewRecordFound = kFalse;
    ItemReader* in = ResultsFileReader();
    if (!in)
        return false;
    if (!ReadViewRecord(*in, record))
        return false;
    ViewRecordFound = kTrue;
    ::ViewRecordFound = kTrue;
    PublishViewRecord(record);
    lapRecord = LookUpLapRecord(record.RecordClassStored);
    return true;
}

void disp_view::ClearLapRecordMark()
{
    for (QLabel* l : lap_rec) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(pal);
    }
    for (QLabel* box : Trackboxes) {
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, kLaneBoxGrey);
        box->setPalette(pal);
    }
}

void disp_view::ShowViewRecord()
{
    const ViewRecord& r = record;
    shown = ComputeViewDisplay(r, lapRecord, shown.LagTexts);
    racedate->setText(r.RecordDateText);
    cname->setText(r.RecordClassName);
    session->setText(r.RecordSessionName);
    tlength->setText(shown.trackLengthText);
    m_lable->setText(shown.lengths.unitLabel);
    const bool race = r.RecordSessionType == 0;
    if (race) {
        r_length->setText(QString::number(r.RecordRaceLength));
        length_name->setText("Race Length");
        rl_units->setText(r.RecordRaceByLaps == kTrue ? "Laps " : "Mins");
    } else {
        r_length->setText(" ");
        length_name->setText(" ");
        rl_units->setText(" ");
    }
    // The grid for the session, then on a large screen its own layout over it.
    const ViewGridLayout layout = ViewGridLayoutFor(r.RecordSessionType, r.RecordHasFuel != kFalse, false);
    GridLastRow = layout.GridLastRow;
    SetGridHeight(layout.gridHeight);
    disp_box->SetRows(GridLastRow + 1);
    if (r.RecordSessionType != 2)
        for (int row = 10; row <= GridLastRow; ++row)
            disp_box->SetRowHeight(row, layout.rowHeight);
    for (int row = 12; row <= 14; ++row)
        rowLabels[size_t(row)]->setVisible(layout.raceRowsShown);
    for (int row = 15; row <= 17; ++row)
        rowLabels[size_t(row)]->setVisible(layout.fuelRowsShown);
    Laglable->setVisible(layout.lagShown);
    LayoutGridForSession(r.RecordSessionType);
    StandCaptionsOnRows();
    const int last = GridLastRow;
    QPalette fastPal = fst_time->palette();
    fastPal.setColor(QPalette::WindowText, LaneTextColour(shown.fastestLane));
    fst_time->setPalette(fastPal);
    fst_speed->setPalette(fastPal);
    record.RecordFastestLap = shown.fastestLap;
    fst_time->setText(shown.fastestLapText);
    fst_secs->setText(shown.fastestShown ? "Secs" : "");
    fst_speed->setText(shown.fastestSpeedText);
    fst_units->setText(shown.fastestSpeedText == "-" ? QString() : shown.speedUnit);
    elapsed->setText(r.RecordElapsedText);
    heatlable->setText(shown.heat.label);
    heatbox->setText(shown.heat.box);
    heatbox->setVisible(shown.heat.shown);
    if (MetricUnits != kFalse) {
        speedav->setText("Av Speed (KPH)");
        distlable->setText(ScaleDistances != kFalse ? "Distance (KMtrs)" : "Distance (Mtrs)");
        timebest->setText("Best Speed (KPH)");
    } else {
        speedav->setText("Av Speed (MPH)");
        distlable->setText(ScaleDistances != kFalse ? "Distance (Miles)" : "Distance (Yards)");
        timebest->setText("Best Speed (MPH)");
    }
    if (!r.RecordEditDate.isEmpty()) {
        editlable->setText("File Edited on  =");
        edit_box->setText(r.RecordEditDate);
        edit_box->show();
    } else {
        editlable->setText(" ");
        edit_box->hide();
    }
    for (int row = 1; row <= last; ++row)
        for (int col = 0; col < 8; ++col) {
            disp_box->SetTextMatrix(row, col, shown.cells[size_t(row)][size_t(col)]);
            disp_box->SetCellBackColor(row, col, col == shown.WinnerColumn ? kWinnerBack : QColor(Qt::white));
        }
    FitLaneColumns();
    untimedNote->setText(shown.untimedNote);
    untimedNote->setVisible(!shown.untimedNote.isEmpty());
    if (!shown.untimedNote.isEmpty())
        PlaceUntimedNote();
    // Lap-record mark.
    for (int i = 0; i < 4; ++i)
        lap_rec[size_t(i)]->setVisible(lapRecord.LapRecordFound);
    if (lapRecord.LapRecordFound) {
        lap_rec[1]->setText(lapRecord.LapRecordTimeText);
        lap_rec[3]->setText(lapRecord.LapRecordHolder);
        PlaceLapRecordLine();
    }
    for (int i = 0; i < 8; ++i) {
        if (!shown.lapRecordLanes[size_t(i)])
            continue;
        for (QLabel* l : lap_rec) {
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, LaneTextColour(i));
            l->setPalette(pal);
        }
        QPalette pal = Trackboxes[size_t(i)]->palette();
        pal.setColor(QPalette::Window, kLapRecordBack);
        Trackboxes[size_t(i)]->setPalette(pal);
    }
    disp_box->SetRow(0);
    disp_box->SetCol(0);
}

void disp_view::SetEditing(bool editing)
{
    ViewEditActive = editing ? kTrue : kFalse;
    updatebox->setEnabled(editing);
    Cancelbox->setEnabled(editing);
    del_com->setEnabled(editing);
    edit_com->setEnabled(!editing && ViewRecordFound == kTrue);
    Exitbox->setEnabled(!editing);
    Print_league->setEnabled(!editing);
    Next_rec->setEnabled(!editing);
    disp_box->setEnabled(editing);
    if (!editing) {
        editbox->hide();
        editbox->setEnabled(false);
    }
}

void disp_view::Next_rec_Click()
{
    const ViewRecord shownRecord = record;
    const LapRecordEntry shownLapRecord = lapRecord;
    ClearLapRecordMark();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (ReadNext()) {
        ShowViewRecord();
        Next_rec->setFocus();
        QApplication::restoreOverrideCursor();
        return;
    }
    ItemReader* in = ResultsFileReader();
    if (in)
        in->Seek(0);
    if (ReadNext()) {
        SystemBeep();
        if (record.SpanStart == shownRecord.SpanStart) {
            // The only matching record is the one shown: it stays as it stands, its
            // lap-record mark cleared, and editing and printing act on it as shown.
            record = shownRecord;
            lapRecord = shownLapRecord;
            PublishViewRecord(record);
            Next_rec->setEnabled(false);
        } else {
            ShowViewRecord();
            Next_rec->setFocus();
        }
    } else {
        // Nothing left to show (after a delete): nothing can be edited any more.
        ViewRecordFound = kFalse;
        edit_com->setEnabled(false);
    }
    disp_box->setEnabled(false);
    QApplication::restoreOverrideCursor();
}

void disp_view::Exitbox_Click()
{
    close();
}

void disp_view::keyPressEvent(QKeyEvent* event)
{
    // Exit is disabled while a record is edited, and so is Esc: the edit is ended only
    // by Update, Delete or Cancel.
    if (event->key() == Qt::Key_Escape && ViewEditActive == kTrue) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void disp_view::edit_com_Click()
{
    if (ViewRecordFound != kTrue)
        return;
    ClearLapRecordMark();
    copies = StartEdit(record);
    SetEditing(true);
    Next_rec->setDefault(false);
    EditChanged = kFalse;
    disp_box->SetRow(1);
    disp_box->SetCol(0);
    disp_box_Click();
    editbox->selectAll();
    editbox->setFocus();
}

void disp_view::OpenBoxAt(int row, int col)
{
    ViewEditContext ctx{&record, shown.lengths.SpeedLengthOfRecord, shown.lengths.ShownLengthOfRecord,
                        shown.FractionalTimedRace, record.RecordHasFuel != kFalse};
    boxRow = row;
    boxCol = col;
    disp_box->SetRow(row);
    disp_box->SetCol(col);
    const QRect cell = disp_box->CellRect(row, col);
    editbox->setEnabled(true);
    editbox->setGeometry(cell.left() + 2, cell.top() + 2, std::max(cell.width() - 2, 10), std::max(cell.height() - 2, 10));
    editbox->show();
    const BoxFill fill = FillViewBox(ctx, copies, row, col);
    if (!fill.keep) {
        // Filling the box shows the cell's value; only the operator's typing changes it.
        filling_ = true;
        editbox->setText(fill.text);
        filling_ = false;
    }
    editbox->selectAll();
    editbox->setFocus();
}

void disp_view::disp_box_Click()
{
    if (ViewEditActive != kTrue)
        return;
    ViewEditContext ctx{&record, shown.lengths.SpeedLengthOfRecord, shown.lengths.ShownLengthOfRecord,
                        shown.FractionalTimedRace, record.RecordHasFuel != kFalse};
    const int row = disp_box->Row();
    const int col = disp_box->Col();
    const ClickOutcome o = ClickViewCell(ctx, row, col);
    if (o.beep)
        SystemBeep();
    if (o.open) {
        OpenBoxAt(o.openRow, col);
        return;
    }
    // Typing never lands in a refused cell: the current cell goes back to the box's.
    disp_box->SetRow(boxRow);
    disp_box->SetCol(boxCol);
}

void disp_view::editbox_Change(const QString& text)
{
    if (ViewEditActive != kTrue || filling_)
        return;
    EditChanged = kTrue;
    ViewEditContext ctx{&record, shown.lengths.SpeedLengthOfRecord, shown.lengths.ShownLengthOfRecord,
                        shown.FractionalTimedRace, record.RecordHasFuel != kFalse};
    const int row = disp_box->Row();
    const int col = disp_box->Col();
    const ChangeOutcome o = ChangeViewCell(ctx, copies, row, col, text);
    if (!o.message.isEmpty()) {
        // The box goes back to the value the cell keeps.
        ReportTypedRefusal(o.message, this);
        const BoxFill fill = FillViewBox(ctx, copies, row, col);
        if (!fill.keep) {
            filling_ = true;
            editbox->setText(fill.text);
            filling_ = false;
        }
        editbox->selectAll();
    } else if (o.refused) {
        SystemBeep();
    }
    for (const auto& [at, cellText] : o.cells)
        disp_box->SetTextMatrix(at, col, cellText);
}

void disp_view::Cancelbox_Click()
{
    if (EditChanged == kTrue &&
        ShowMessage("Are you sure you wish to lose the changes ?", QString(), MsgButtons::YesNo, MsgIcon::Question,
                    this) != MsgResult::Yes)
        return;
    SetEditing(false);
    lapRecord = LookUpLapRecord(record.RecordClassStored);
    ShowViewRecord();
    Next_rec->setDefault(true);
    disp_box->SetRow(1);
    Next_rec->setFocus();
}

RewriteResult disp_view::Rewrite(const QByteArray* replacement)
{
    const QString path = OpenResultsFilePath().isEmpty() ? ActiveResultsPath : OpenResultsFilePath();
    const RewriteResult result = RewriteViewRecord(path, record, replacement);
    if (result != RewriteResult::Done) {
        PlayAlertSound();
        ShowMessage(result == RewriteResult::NotFound ? "Record Not Found" : "Unable to Create File", "Error Detected",
                    MsgButtons::Ok, MsgIcon::Information, this);
        return result;
    }
    ReopenResultsFile();
    return result;
}

void disp_view::updatebox_Click()
{
    if (EditChanged == kTrue &&
        ShowMessage("Are you sure you wish to update the records ?", QString(), MsgButtons::YesNo,
                    MsgIcon::Question, this) != MsgResult::Yes)
        return;
    ViewRecord updated = record;
    ApplyEdit(updated, copies);
    const QByteArray bytes = WriteViewRecord(updated, RecordRecItem(record), ViewEditStamp());
    if (Rewrite(&bytes) != RewriteResult::Done)
        return;  // file and model unchanged; editing goes on
    // The model holds the edited values with the identity of the rewritten bytes; the
    // edit date shown stays the one read until the record is read again.
    updated.SpanStart = record.SpanStart;
    updated.SpanEnd = record.SpanEnd;
    updated.RecordEndPosition = record.RecordEndPosition;
    updated.SpanBytes = record.SpanBytes;
    record = updated;
    PublishViewRecord(record);
    if (ItemReader* in = ResultsFileReader())
        in->Seek(record.SpanEnd);
    SetEditing(false);
    Next_rec->setDefault(true);
    lapRecord = LookUpLapRecord(record.RecordClassStored);
    ShowViewRecord();
    Next_rec->setFocus();
}

void disp_view::del_com_Click()
{
    // Deleting always asks: a record is never removed by one stray click.
    if (ShowMessage("Are you sure you wish to delete this record ?", QString(), MsgButtons::YesNoDefaultNo,
                    MsgIcon::Question, this) != MsgResult::Yes)
        return;
    if (Rewrite(nullptr) != RewriteResult::Done)
        return;
    SetEditing(false);
    disp_box->SetRow(1);
    if (ItemReader* in = ResultsFileReader())
        in->Seek(0);
    record.SpanStart = -1;  // the deleted record is never taken for the one shown
    Next_rec->setFocus();
    Next_rec_Click();
}

void disp_view::Print_league_Click()
{
    PrintViewerMenu(this);
}
