// The race window's load: placing the controls for the screen, the engine's
// window-lifetime values, the stopped state; the bold-text style, the hover
// highlight, the function keys and the manual sequence button.
#include "core/alert.h"
#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/menu_state.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "manual_sequences/manualseq.h"
#include "sequences/sequence_model.h"  // FinalSequence
#include "platform/grid.h"
#include "platform/realtime_kit.h"
#include "platform/picture_panel.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/twips_rect.h"
#include "platform/window_support.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "race/screen/race_screen_shared.h"
#include "race/screen/screen_rules.h"
#include "track/board_owner.h"
#include "track/detection.h"
#include "track/diag_texts.h"
#include "track/owner_priority.h"
#include "track/priority_notice.h"
#include "track/registers.h"
#include "track/usb_owner.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {
constexpr int kDesignWidth = 12000;
constexpr int kDesignHeight = 9000;
constexpr int kHelpContextSingleRace = 11;
constexpr int kHelpContextSequence = 30;
constexpr int kKeyF1 = 112;
constexpr int kKeyF2 = 113;

void SetCaptionBold(QWidget* w, bool bold)
{
    QFont f = w->font();
    if (f.bold() != bold) {
        f.setBold(bold);
        w->setFont(f);
    }
}

void SetBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Draws a label's caption with its letters a little closer, or a little smaller,
// where it would not fit the label in its own font: the caption stays whole.
void FitCaptionToLabel(QLabel* label)
{
    const auto fits = [label](const QFont& f) {
        const QSize need = QFontMetrics(f).size(0, label->text());
        return need.width() <= label->width() && need.height() <= label->height();
    };
    QFont own = label->font();
    own.setLetterSpacing(QFont::PercentageSpacing, 100);
    if (fits(own))
        return;
    for (int spacing = 98; spacing >= 90; spacing -= 2) {
        QFont f = own;
        f.setLetterSpacing(QFont::PercentageSpacing, spacing);
        if (fits(f))
            return label->setFont(f);
    }
    const int pixels = QFontInfo(own).pixelSize();
    for (int size = pixels - 1; size >= pixels * 3 / 4 && size > 0; --size) {
        QFont f = own;
        f.setLetterSpacing(QFont::PercentageSpacing, 96);
        f.setPixelSize(size);
        if (fits(f))
            return label->setFont(f);
    }
}

void MoveBy(QWidget* w, int dLeft, int dTop)
{
    const TwipsRect r = GetTwipsRect(w);
    MoveTwips(w, r.left + dLeft, r.top + dTop);
}
}  // namespace

// The pointer entering a control runs that control's hover rule; while the clock runs,
// every key pressed in the window is dropped before any control sees it.
class Race::InputFilter : public QObject {
public:
    explicit InputFilter(Race* race) : QObject(race), race_(race) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w == nullptr || w->window() != race_)
            return false;
        // While the clock runs no key reaches any control, access keys included.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
            ClockRunning != 0) {
            int code = static_cast<QKeyEvent*>(event)->key();
            race_->Race_KeyDown(code, 0);
            event->accept();
            return true;
        }
        if (event->type() == QEvent::Enter)
            race_->HoverOver(w);
        return false;
    }

private:
    Race* race_;
};

void Race::HoverOver(QWidget* w)
{
    if (w == Continue) {
        SetCaptionBold(frame_exit, false);
        SetCaptionBold(Frame_Abort, false);
        SetCaptionBold(Continue, true);
        return;
    }
    if (w == abort_lights) {
        SetCaptionBold(abort_lights, true);
        return;
    }
    if (w == Baseimage) {
        SetCaptionBold(abort_lights, false);
        return;
    }
    if (w == Label14 || w == Label19) {
        if (ClockRunning != -1)
            ClearHoverBold();
        return;
    }
    if (w == rerunbox) {  // Rerun's caption never turns bold
        ClearHoverBold();
        return;
    }
    if (auto* button = qobject_cast<QPushButton*>(w); button && CommandButtons().contains(button)) {
        ClearHoverBold();
        SetCaptionBold(button, true);
        return;
    }
    const QList<QWidget*> resets{this,   Power_display, racecontrol, seqcontrols, Editcontrol,
                                 dummy,  disp_box,      power1,      Power2,      Power3,
                                 Power4, Power5,        Power6,      Power7,      Power8};
    if (resets.contains(w) || resets.contains(w->parentWidget()))
        ClearHoverBold();
}

void Race::InstallInputFilter()
{
    inputFilter_ = new InputFilter(this);
    qApp->installEventFilter(inputFilter_);
}

void Race::Race_Load()
{
    // 1-2
    for (QString& d : RowDrivers)
        d.clear();
    InterfaceBusy = kTrue;

    // 4 (the row headings are stacked once the window is placed, below).
    st.TotalLapsView = 0;
    FuelHardwareAvailable = VoltageSensingAvailable == kTrue ? kTrue : kFalse;
    MoveTwips(Picture3, 7440, 7080);

    // 6
    st.LapLimitRowFlag = 0;
    LaneColoursChanged = kFalse;
    Marsh_box1->hide();
    Marsh_box2->hide();
    MoveTwips(Editcontrol, 7800, 5900);
    MoveTwips(seqcontrols, 7560, 5760);
    SetTwipsRect(RaceFrame, {7800, 5900, 3300, 1095});
    FitSessionHint();

    // 7
    PlaceForFullScreen();
    // 3, 5: the results grid's rows for the room above the lower panels, and the row
    // headings stacked on them.
    ChooseResultsRows();

    // 8
    SetCaptionBold(Picture3, false);
    SessionStateText = "Stopped";
    HandicapAsStartDelay = PowerControlAvailable == kTrue ? kTrue : kFalse;

    // 9-11
    dummy->lower();
    dummy->show();
    dummy->hide();
    editbox->hide();
    Timer2->stop();
    st.EditMode = 0;
    Timer2->setInterval(1);
    for (QWidget* w : {static_cast<QWidget*>(abort_lights), t_light,
                       static_cast<QWidget*>(seqcontrols), static_cast<QWidget*>(Editcontrol),
                       static_cast<QWidget*>(RaceFrame)})
        w->hide();

    // 12: grey boxes, bold lane names and captions, a yellow overlay on wide screens.
    if (ScreenAtLeast1440) {
        const QColor grey(128, 128, 128);
        SetBackground(Power_display, grey);
        SetBackground(allpower, grey);
        for (int lane = 1; lane <= 8; ++lane) {
            SetBackground(PowerBoxOf(lane), grey);
            SetBackground(TrackboxOf(lane), grey);
            SetCaptionBold(TrackboxOf(lane), true);
            SetCaptionBold(PowerBoxOf(lane), true);
        }
        SetCaptionBold(allpower, true);
        dummy->SetBackColor(QColor(255, 255, 128));
    }

    // 13-14
    ApplyDisplayStyle();
    LayoutResultsGrid();
    LayoutLaneBoxes();
    LayoutMarshalsGrid();
    SetupRaceScreen();
    ShowRaceInformation();
    // The panel's heading ends where the lane panel begins.
    FitCaptionToLabel(Label15);
    storebox->setEnabled(false);
    Printbox->setEnabled(false);
    Editcom->setEnabled(false);
    ShowPriorityNoticeOnce();
}

namespace {
// The notice's kinds told since the program started (a bit each).
unsigned g_priorityNoticesShown = 0;

unsigned NoticeBit(PriorityNoticeKind kind)
{
    return 1u << unsigned(kind);
}

bool RealTime(const std::optional<PriorityGrant>& grant)
{
    return grant && *grant != PriorityGrant::None;
}
}  // namespace

void ForgetPriorityNotice()
{
    g_priorityNoticesShown = 0;
}

void Race::ShowPriorityNoticeOnce()
{
    // Only a board the program owns is timed by an owner thread. The thread kept for the
    // next race asks as an owner would where it lacks the priority, waited for within
    // the service's budget; an answer still out is judged by the race.
    if (!(BoardOwnerWanted() || UsbOwnerWanted()))
        return;
    const std::optional<PriorityGrant> grant = FindOwnerPriority();
    if (!grant)
        return;
    // What the window waited on the service, for whoever reads standard error: the
    // service's budget for the whole program start is all it may.
    std::fprintf(stderr, "Kestrun: the race window waited %d ms on the real-time service (%d ms at most)\n",
                 RealtimeKitBudgetSpentMs(), kRealtimeKitBudgetMs);
    if (OwnerPriorityAnswerOut() || *grant != PriorityGrant::None || OwnerHadRealTime())
        return;
    PriorityVerdict never;
    never.kind = PriorityNoticeKind::NeverGranted;
    never.lack = LastOwnerPriorityLack();
    if (!(g_priorityNoticesShown & NoticeBit(never.kind))) {
        g_priorityNoticesShown |= NoticeBit(never.kind);
        ShowPriorityNotice(PriorityNoticeText(never));
    }
}

void Race::NotePriorityAtRunStart()
{
    PriorityJudgedAtGo = false;
    PriorityAnswerOutAtGo = false;
    PriorityOfRun = {};
    PriorityDemotionsAtStart = OwnerDemotions();
    PriorityAsksAtStart = OwnerAsks();
}

void Race::JudgePriorityAtGreen(bool ownerJustAsked)
{
    // Atomics only: the race's zero has just been taken.
    if (PriorityJudgedAtGo)
        return;
    PriorityJudgedAtGo = true;
    PriorityOfRun.realTimeAtGo = RealTime(LastOwnerPriority());
    PriorityOfRun.lack = LastOwnerPriorityLack();
    PriorityGrantsAtGo = OwnerGrants();
    PriorityAnswerOutAtGo = ownerJustAsked && OwnerPriorityAnswerOut() && OwnerAsks() != PriorityAsksAtStart;
}

void Race::ShowDuePriorityNotice()
{
    // A run that never came to its go (an aborted start) raced nothing.
    if (!PriorityJudgedAtGo)
        return;
    PriorityJudgedAtGo = false;
    const std::optional<PriorityGrant> atEnd = LastOwnerPriority();
    if (!atEnd)
        return;  // no owner's priority known (a clock that cannot sleep)
    PriorityOfRun.realTimeAtEnd = RealTime(atEnd);
    if (PriorityAnswerOutAtGo && PriorityOfRun.realTimeAtEnd)
        PriorityOfRun.realTimeAtGo = true;
    PriorityOfRun.grantedDuring = OwnerGrants() != PriorityGrantsAtGo;
    PriorityOfRun.steppedDown = OwnerDemotions() != PriorityDemotionsAtStart;
    // The thread that has it at the end is kept for the next race (the system's class
    // the next owner takes at once).
    PriorityOfRun.nextHasIt = PriorityOfRun.realTimeAtEnd;
    if (!PriorityOfRun.realTimeAtEnd)
        PriorityOfRun.lack = LastOwnerPriorityLack();
    PriorityVerdict verdict = JudgeRacePriority(PriorityOfRun);
    verdict.largestDoubtMicros = st.TimingStopsSeen.LargestFigureDoubtMicros();
    // Every such race tells how finely its laps were timed, in its timing notice.
    st.TimingStopsSeen.TellPrecision(verdict.kind != PriorityNoticeKind::Nothing);
    if (verdict.kind == PriorityNoticeKind::Nothing || (g_priorityNoticesShown & NoticeBit(verdict.kind)))
        return;
    g_priorityNoticesShown |= NoticeBit(verdict.kind);
    ShowPriorityNotice(PriorityNoticeText(verdict));
}

void Race::ShowPriorityNotice(const QString& notice)
{
    std::fprintf(stderr, "Kestrun: %s\n", qPrintable(notice));
    if (!PriorityNotice) {
        PriorityNotice = new QLabel(this);
        PriorityNotice->setObjectName("PriorityNotice");
        PriorityNotice->setWordWrap(true);
        PriorityNotice->setFrameShape(QFrame::Box);
        PriorityNotice->setMargin(4);
        PriorityNotice->setAutoFillBackground(true);
        QPalette palette = PriorityNotice->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 192));
        palette.setColor(QPalette::WindowText, Qt::black);
        PriorityNotice->setPalette(palette);
    }
    PriorityNotice->setText(notice);
    // Across the window, just above the lower panels.
    constexpr int kMargin = 120;
    const int width = PixelsToTwips(this->width()) - 2 * kMargin;
    const int height = PixelsToTwips(
        PriorityNotice->heightForWidth(TwipsToPixels(width)) + 2);
    const int lowerTop = std::min({TwipsTop(Label18), TwipsTop(Power_display), TwipsTop(racecontrol)});
    SetTwipsRect(PriorityNotice, {kMargin, std::max(0, lowerTop - height - 60), width, height});
    PriorityNotice->show();
    PriorityNotice->raise();
}

void Race::ShowDueTimingStopNotice()
{
    if (!st.TimingStopNoticeDue)
        return;
    st.TimingStopNoticeDue = false;
    ShowTimingStopNotice();
}

namespace {
// A band of the timing stop notice: it only tells, so a click on it goes to whatever
// lies under it.
QLabel* NewNoticeBand(QWidget* window, const char* name)
{
    auto* band = new QLabel(window);
    band->setObjectName(name);
    band->setWordWrap(true);
    band->setFrameShape(QFrame::Box);
    band->setMargin(4);
    band->setAutoFillBackground(true);
    band->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    band->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, QColor(255, 216, 176));
    palette.setColor(QPalette::WindowText, Qt::black);
    band->setPalette(palette);
    return band;
}

// Shows the whole notice where the pointer rests on a band that shows it cut: the
// bands take no mouse event, so the window, under them, gets the tooltip's event.
class NoticeTip : public QObject {
public:
    NoticeTip(QWidget* window, std::vector<QLabel*> bands) : QObject(window), bands_(std::move(bands)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        for (QLabel* band : bands_)
            if (band->isVisible() && !band->toolTip().isEmpty() && band->geometry().contains(help->pos())) {
                QToolTip::showText(help->globalPos(), band->toolTip(), static_cast<QWidget*>(watched),
                                   band->geometry());
                return true;
            }
        return false;
    }

private:
    std::vector<QLabel*> bands_;
};

// The notice as the tooltip shows it: a paragraph a line, wrapped to the tooltip's
// width (a plain text tooltip is as wide as its longest line).
QString NoticeTipText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += "<p>" + line.toHtmlEscaped() + "</p>";
    return text;
}
}  // namespace

void Race::ShowTimingStopNotice()
{
    // Standard error has each stop told on a line of its own once, as it is told (the
    // run's end writes the rest of the notice once).
    for (const QString& line : st.TimingStopsSeen.TakeUnwritten())
        std::fprintf(stderr, "Kestrun: %s\n", qPrintable(line));
    const QString message = st.TimingStopsSeen.Message();
    if (message.isEmpty())
        return;
    if (!TimingStopNotice) {
        TimingStopNotice = NewNoticeBand(this, "TimingStopNotice");
        TimingStopNoticeRest = NewNoticeBand(this, "TimingStopNoticeRest");
        installEventFilter(new NoticeTip(this, {TimingStopNotice, TimingStopNoticeRest}));
    }
    PlaceTimingStopNotice(message);
    TimingStopNotice->raise();
    TimingStopNoticeRest->raise();
}

void Race::PlaceTimingStopNotice(const QString& message)
{
    // Its own band across the window: below everything above the lower panels (the lane
    // table, its headings), above the lower panels (the race information, the track
    // power, the session buttons) and above the priority notice where that shows.
    constexpr int kMargin = 8;
    int bottom = std::min({Label18->y(), Power_display->y(), racecontrol->y(), seqcontrols->y(), RaceFrame->y(),
                           Editcontrol->y()});
    if (PriorityNotice && PriorityNotice->isVisible())
        bottom = std::min(bottom, PriorityNotice->y());
    bottom -= 2;
    int top = 0;
    // Below the lower panels, those shown and those a session shows later, is free room
    // too: the rest of a notice that the band does not hold goes there.
    int restTop = bottom;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == TimingStopNotice || w == TimingStopNoticeRest || w == PriorityNotice || w->isWindow())
            continue;
        if (!w->isHidden() && w->geometry().bottom() < bottom)
            top = std::max(top, w->geometry().bottom() + 2);
        if (w->y() >= bottom)
            restTop = std::max(restTop, w->geometry().bottom() + 2);
    }
    const int width = this->width() - 2 * kMargin;
    const int room = std::max(0, bottom - top);
    const int restRoom = std::max(0, this->height() - 2 - restTop);
    const QStringList lines = message.split('\n');
    const auto heightOf = [&](QLabel* band, const QString& text) {
        band->setText(text);
        return band->heightForWidth(width) + 2;
    };
    // How many of the lines from `from` on the band holds in `space`, with " ..." after
    // the last where `cut`.
    const auto linesIn = [&](QLabel* band, int from, int space, bool cut) {
        int n = 0;
        while (from + n < lines.size() &&
               heightOf(band, lines.mid(from, n + 1).join('\n') + (cut ? " ..." : "")) <= space)
            ++n;
        return n;
    };
    // The band's font: from the window's down to a small one that still reads, the
    // largest at which the band holds the whole notice; else the largest at which the
    // band holds its first lines and the room below the lower panels the rest. Where
    // even the small font does not hold it all, the last lines give way to " ..." and
    // the whole notice shows as the bands' tooltip (and is on standard error).
    QFont font = this->font();
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    const qreal smallest = std::min<qreal>(points, 8.0);
    const auto useFont = [&](qreal size) {
        font.setPointSizeF(size);
        TimingStopNotice->setFont(font);
        TimingStopNoticeRest->setFont(font);
    };
    int first = -1;  // the lines the band shows; the rest shows below the lower panels
    for (qreal size = points; size >= smallest && first < 0; size -= 0.5) {
        useFont(size);
        if (heightOf(TimingStopNotice, message) <= room)
            first = int(lines.size());
    }
    for (qreal size = points; size >= smallest && first < 0; size -= 0.5) {
        useFont(size);
        const int n = linesIn(TimingStopNotice, 0, room, false);
        if (heightOf(TimingStopNoticeRest, lines.mid(n).join('\n')) <= restRoom)
            first = n;
    }
    const bool whole = first >= 0;
    QString shown = message;
    QString rest;
    if (whole) {
        shown = lines.mid(0, first).join('\n');
        rest = lines.mid(first).join('\n');
    } else {
        // Cut: the band's lines, then as many as the room below holds; at least the
        // first line shows.
        useFont(smallest);
        first = linesIn(TimingStopNotice, 0, room, false);
        const int more = linesIn(TimingStopNoticeRest, first, restRoom, true);
        if (more > 0) {
            shown = lines.mid(0, first).join('\n');
            rest = lines.mid(first, more).join('\n') + " ...";
        } else {
            shown = lines.mid(0, std::max(1, linesIn(TimingStopNotice, 0, room, true))).join('\n') + " ...";
        }
    }
    const QString tip = whole ? QString() : NoticeTipText(lines);
    const auto place = [&](QLabel* band, const QString& text, int at, int space, bool centred) {
        if (text.isEmpty()) {
            band->hide();
            return;
        }
        band->setText(text);
        band->setToolTip(tip);
        const int height = std::min(space, band->heightForWidth(width) + 2);
        band->setGeometry(kMargin, at + (centred ? std::max(0, (space - height) / 2) : 0), width, height);
        band->show();
    };
    place(TimingStopNotice, shown, top, room, true);
    place(TimingStopNoticeRest, rest, restTop, restRoom, false);
}

void Race::HideTimingStopNotice()
{
    for (QLabel* band : {TimingStopNotice, TimingStopNoticeRest})
        if (band)
            band->hide();
}

void Race::PlaceForFullScreen()
{
    if (!ScreenAtLeast1024) {
        CentreWithFrame(this);
        return;
    }
    // The window fills the screen with its frame; the controls follow its inside.
    const QSize inside = FillScreenWithFrame(this);
    const int dx = inside.width() - kDesignWidth;
    const int dy = 2 * int(RoundToInt((inside.height() - kDesignHeight) / 2.0));
    const int down = dy - TwipsHeight(Exitbox);
    for (QWidget* w : {Exitbox, Printbox, Editcom})
        MoveBy(w, dx, down);
    MoveBy(Picture2, 0, down);
    MoveBy(Label18, 0, down);
    const int powerWidth = TwipsWidth(Power_display);
    MoveBy(Power_display, int(RoundToInt(powerWidth / 2.0)), down);
    for (QWidget* w : {racecontrol, seqcontrols})
        MoveBy(w, dx - int(RoundToInt(powerWidth / 2.0)), down);
    for (QWidget* w : {Editcontrol, RaceFrame})
        MoveTwips(w, TwipsLeft(seqcontrols), TwipsTop(w) + down);
    MoveTwips(Picture3, TwipsLeft(Editcontrol), TwipsTop(Picture3) + down);
}

void Race::FitSessionHint()
{
    // The hint under the session frame's buttons wraps inside the frame, and the frame
    // grows to hold the longest hint whole.
    static const char* const kHints[] = {
        "Click Right Mouse  or P To Pause",
        "Click Right Mouse  or P To Pause or Press External Button",
        "   Press External Button to Continue",
        "Click Right Mouse  or A To Abort",
    };
    constexpr int kMargin = 120;
    const int width = TwipsWidth(RaceFrame) - 2 * kMargin;
    const QFontMetrics metrics(Frame_start->font());
    int height = 0;
    for (const char* hint : kHints)
        height = std::max(height, metrics.boundingRect(QRect(0, 0, TwipsToPixels(width), 10000),
                                                       Qt::TextWordWrap, QString::fromLatin1(hint))
                                      .height());
    const int top = TwipsTop(Frame_start);
    const int hintHeight = PixelsToTwips(height + 2);
    SetTwipsRect(Frame_start, {kMargin, top, width, hintHeight});
    Frame_start->setWordWrap(true);
    Frame_start->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ResizeTwips(RaceFrame, TwipsWidth(RaceFrame), std::max(1095, top + hintHeight + 60));
}

void Race::LayoutInformationColumns()
{
    // Every caption the information panel's first column shows, in the grid's own font,
    // with the cell's margins: the panel grows by what the captions need beyond the
    // designed column, so the value column keeps its designed width.
    static const char* const kCaptions[] = {
        "Date And Time",     "Race Length (Laps)", "Race Length (Mins)", "Race Time (Mins)",
        "Practice Time (Mins)", "Laps Complete",   "Laps Completed ",    "Laps To Finish",
        "Time Left ",        "Time Left (Mins)",   "Fastest Time",       "Fastest Lap ",
        "Lap Record",        "Fastest Speed (KPH)", "Fastest Speed (MPH)", "Elapsed Time ",
        "Heat Number",       " Class Name ",       "Race Status",        "Time Interval"};
    constexpr int kDesignCaptionTwips = 1650;
    constexpr int kMarginPixels = 8;
    const QFontMetrics metrics(Racegrid->font());
    int widest = 0;
    for (const char* caption : kCaptions)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(caption)));
    const int captionWidth = std::max(kDesignCaptionTwips, PixelsToTwips(widest + kMarginPixels));
    const int valueWidth = TwipsWidth(Picture2) - kDesignCaptionTwips;
    const int panelWidth = captionWidth + valueWidth;
    ResizeTwips(Picture2, panelWidth, TwipsHeight(Picture2));
    ResizeTwips(Racegrid, panelWidth, TwipsHeight(Racegrid));
    Racegrid->SetColWidth(0, captionWidth);
    Racegrid->SetColWidth(1, valueWidth);
    st.InfoValueX = int16_t(Racegrid->CellRect(0, 1).left() + 4);
    // The track power frame keeps its distance from the wider panel.
    const int gap = 105;
    const int powerLeft = TwipsLeft(Picture2) + panelWidth + gap;
    if (TwipsLeft(Power_display) < powerLeft)
        MoveTwips(Power_display, powerLeft, TwipsTop(Power_display));
}

void Race::SetupRaceScreen()
{
    // 1-2: RowDrivers and RowCars keep their 111 slots (the sorts share them).
    st.TotalsFilePath = AppFolder + "totals.txt";
    // 3: the panels draw opaque texts by themselves (PicturePanel).
    // 4-5
    LockoutExtension = 50;
    st.FuelEnabled = 0;
    FuelRowsShown = kFalse;
    st.ClassRecordKnown = 0;
    FinalSequence = kFalse;
    // 6
    const LaneUnits units = ComputeLaneUnits(TrackLength, ScaleFactor, MetricUnits != 0,
                                             ScaleDistances != 0);
    st.LapLength = units.lapLength;
    st.LapLengthFactor = units.lapLengthFactor;
    st.SpeedUnitText = units.speedUnit;
    SpeedLapLength = units.speedLapLength;
    // 7-8
    LanesInUse = LanesFound;
    st.LapTableRows = 1000;
    st.FreshStartPending = 0;
    st.PowerBoxesUpdating = 0;
    SetStartLightBits();
    StoppedLightValue = RedLightBit;
    RunningLightValue = GreenLightBit;
    // 9-10
    SessionStored = kTrue;
    HeatNumber = 100;
    Printbox->setEnabled(false);
    Editcom->setEnabled(false);
    for (int slot = 0; slot < 8; ++slot) {
        RowDrivers[slot].clear();
        RowCars[slot].clear();
        st.FirstCrossingOrder[slot] = int16_t(slot + 1);
    }
    CurrentClassName = "Empty";

    // 11: the information grid's rows and captions.
    Racegrid->SetRows(10);
    Racegrid->SetCols(2);
    for (int row = 0; row < 10; ++row)
        Racegrid->SetRowHeight(row, 240);
    WriteGridCell(Racegrid, 0, 0, "Date And Time");
    LayoutInformationColumns();
    WriteGridCell(Racegrid, 0, 1, " ");
    WriteGridCell(Racegrid, 4, 0, "Fastest Time");
    WriteGridCell(Racegrid, 5, 0,
                  MetricUnits ? "Fastest Speed (KPH)" : "Fastest Speed (MPH)");
    WriteGridCell(Racegrid, 6, 0, "Elapsed Time ");
    WriteGridCell(Racegrid, 8, 0, " Class Name ");
    WriteGridCell(Racegrid, 9, 0, "Race Status");

    // 12: lane power.
    if (PowerControlAvailable) {
        st.AllPowerOn = -1;
        AllLanesPowerOn();
    } else {
        Power_display->hide();
        if (OverrunAtFinishSeconds != 0 || OverrunAtPauseSeconds != 0) {
            st.FoundOverrunAtFinish = OverrunAtFinishSeconds;
            st.FoundOverrunAtPause = OverrunAtPauseSeconds;
            st.OverrunsForcedOff = true;
        }
        OverrunAtFinishSeconds = 0;
        OverrunAtPauseSeconds = 0;
    }

    // 13: heading captions by units.
    speedav->setText(MetricUnits ? "Lap Speed (KPH)" : "Lap Speed (MPH)");
    timebest->setText(MetricUnits ? "Best Speed (KPH)" : "Best Speed (MPH)");
    distlable->setText(DistanceCaption(MetricUnits != 0, ScaleDistances != 0));
    st.TotalLapsView = 0;
    if (ShowLapsAndPosition == -1 && SessionType == 0 && SequencePending == -1) {
        distlable->setText("Total Laps    ");
        st.TotalLapsView = -1;
    }

    // 14: one box per lane found; the frame shrinks to the lanes shown.
    FitPowerBoxNames();
    const int frameWidth = TwipsWidth(Power_display);
    struct Shrink {
        int below;
        int height;
    };
    const Shrink shrinks[] = {{8, 0}, {7, 2150}, {6, 0}, {5, 1650}, {4, 0}, {3, 1200}, {2, 0}};
    for (const Shrink& s : shrinks) {
        if (LanesFound < s.below) {
            PowerBoxOf(s.below)->hide();
            if (s.height != 0)
                ResizeTwips(Power_display, frameWidth, s.height);
        }
    }

    // 15: fuel management needs voltage sensing or the false-start inputs.
    if (FuelManagementEnabled != 0 && VoltageSensingAvailable == 0 && FalseStartAvailable == 0) {
        st.FoundFuelManagement = FuelManagementEnabled;
        st.FuelManagementForcedOff = true;
        FuelManagementEnabled = kFalse;
    }

    // 16: the start lights show each picture in turn, ending unlit.
    for (int lit = 0; lit <= 5; ++lit)
        Baseimage->setPixmap(LightImageOf(lit)->pixmap());
    Baseimage->setPixmap(Image0->pixmap());
}

void Race::FitPowerBoxNames()
{
    // A lane name wider than its box takes the room beside it, up to the Home button or
    // the frame's line; the frame first widens, the Home button keeping its place from
    // the frame's right, as far as the room up to the controls on its right allows. A
    // name still too wide shows its start with "…" and whole under the pointer.
    constexpr int kGapTwips = 105;
    auto besideHome = [this](const QRect& r) {
        const QRect home = Homebox->geometry();
        return r.bottom() >= home.top() && r.top() <= home.bottom();
    };
    auto room = [this, &besideHome](const QCheckBox* box) {
        const QRect r = box->geometry();
        return (besideHome(r) ? Homebox->x() : Power_display->width() - 2) - 2 - r.x();
    };
    int shortfall = 0;
    for (int lane = 1; lane <= std::clamp<int>(LanesFound, 1, 8); ++lane) {
        QCheckBox* box = PowerBoxOf(lane);
        box->setText(LaneNames[lane - 1] + " ");
        shortfall = std::max(shortfall, box->sizeHint().width() - room(box));
    }
    if (shortfall > 0) {
        const QRect frame = Power_display->geometry();
        int right = width() - TwipsToPixels(kGapTwips);
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != Power_display && w->x() > frame.x() && w->y() <= frame.bottom() && w->geometry().bottom() >= frame.top())
                right = std::min(right, w->x() - TwipsToPixels(kGapTwips));
        // In twips, as the frame's later steps read its geometry.
        const int grow = PixelsToTwips(std::clamp(right - (frame.right() + 1), 0, shortfall));
        ResizeTwips(Power_display, TwipsWidth(Power_display) + grow, TwipsHeight(Power_display));
        MoveTwips(Homebox, TwipsLeft(Homebox) + grow, TwipsTop(Homebox));
    }
    for (int lane = 1; lane <= 8; ++lane) {
        QCheckBox* box = PowerBoxOf(lane);
        const QString name = LaneNames[lane - 1];
        box->setText(name + " ");
        const QRect r = box->geometry();
        const int right = room(box);
        const int hint = box->sizeHint().width();
        if (hint <= right) {
            box->setToolTip(QString());
        } else {
            const QFontMetrics metrics(box->font());
            const int textRoom = right - (hint - metrics.horizontalAdvance(box->text())) - metrics.horizontalAdvance(' ');
            box->setText(metrics.elidedText(name, Qt::ElideRight, textRoom) + " ");
            box->setToolTip(name);
        }
        box->resize(std::clamp(box->sizeHint().width(), r.width(), std::max(r.width(), right)), r.height());
    }
}

void Race::RestoreForcedSettings()
{
    if (st.FuelManagementForcedOff && FuelManagementEnabled == 0)
        FuelManagementEnabled = st.FoundFuelManagement;
    if (st.OverrunsForcedOff) {
        if (OverrunAtFinishSeconds == 0)
            OverrunAtFinishSeconds = st.FoundOverrunAtFinish;
        if (OverrunAtPauseSeconds == 0)
            OverrunAtPauseSeconds = st.FoundOverrunAtPause;
    }
    st.FuelManagementForcedOff = false;
    st.OverrunsForcedOff = false;
}

void Race::ApplyDisplayStyle()
{
    const QList<QWidget*> styled{disp_box, Picture2, Racegrid, Picture1,
                                 dummy,    editbox,  Marsh_box1, Marsh_box2};
    for (QWidget* w : styled)
        SetCaptionBold(w, false);
    if (BoldTextEnabled == -1)
        for (QWidget* w : styled)
            SetCaptionBold(w, true);
    const QColor back = LaneColoursNormalScreen == -1
                            ? QApplication::palette().color(QPalette::Button)
                            : QColor(255, 255, 255);
    Racegrid->SetFixedRows(LaneColoursNormalScreen == -1 ? 9 : 0);
    ShowFirstCells(Racegrid);
    Racegrid->SetBackColor(back);
    Racegrid->SetBackColorFixed(back);
    Picture2->SetBackColor(back);
    Racegrid->hide();
    Picture2->ForgetAll();
    Racegrid->show();
}

void Race::ClearHoverBold()
{
    for (QPushButton* b : CommandButtons())
        SetCaptionBold(b, false);
    for (QLabel* l : {Label11, Label17, timebest, distlable, Label13})
        SetCaptionBold(l, false);
}

void Race::Race_KeyDown(int& keyCode, int /*shift*/)
{
    if (ClockRunning != 0) {
        keyCode = 0;
        return;
    }
    if (keyCode == kKeyF1) {
        ShowHelp(HeatNumber == 100 ? kHelpContextSingleRace : kHelpContextSequence);
        keyCode = 0;
    } else if (keyCode == kKeyF2) {
        PlayAlertSound();
    }
}

void Race::keyPressEvent(QKeyEvent* event)
{
    // The keys no control took (the function keys among them) come to the window.
    int code = event->key() == Qt::Key_F1   ? kKeyF1
               : event->key() == Qt::Key_F2 ? kKeyF2
                                            : event->key();
    Race_KeyDown(code, int(event->modifiers()));
    if (code == 0) {
        event->accept();
        return;
    }
    // Esc does not close the window: it has no cancel button.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Race::Mseq_Click()
{
    st.RecoveredSequence = 0;
    st.SequenceMode = 0;
    QPalette p = Label25->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    Label25->setPalette(p);
    SequencePending = kFalse;
    {
        Manualseq editor(this);
        editor.exec();
    }
    ResetAfterSequenceEdit();
}
