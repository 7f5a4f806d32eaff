/*
 * Builds the main menu, prepares the shared data behind it and opens the other windows from its
 * buttons. The constructor creates and connects the controls at their design places; Main_Load,
 * called before the window is shown, then fills the shared variables in a fixed order, runs the
 * picture show and fits the controls to the screen. From there Qt's event loop brings clicks and
 * keys to the click handlers. The exit button, the window's close and the refusal of a small
 * screen release task switching and finish in EndProgram.
 */
#include "app/main_window.h"

#include "app/anipic.h"
#include "app/help_icon.h"
#include "app/main_layout.h"
#include "app/online.h"
#include "core/alert.h"
#include "core/lists.h"
#include "core/maker_texts.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/session_clock.h"
#include "core/settings_file.h"
#include "core/shared.h"
#include "manual_sequences/manualseq.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "platform/window_support.h"
#include "sequences/seqenhanced.h"
#include "sequences/sequence_model.h"
#include "setup/set_up.h"
#include "sorts/sort_windows.h"
#include "viewer/laps/all_laps.h"
#include "viewer/performance/view_graph.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <exception>

namespace {
// The help section of the main menu (F1).
constexpr int kMainMenuHelpContext = 1;

// Needed besides the exit call because QCoreApplication::exit has no effect before the event loop
// runs; main tests this after Main_Load and after show.
bool g_programEnded = false;

std::function<void()>& EndHandler()
{
    static std::function<void()> handler;
    return handler;
}

const char* const kTimesFamily = "Times New Roman";
const char* const kMakerName = "Ostrelin ";

// Runs one step of the load; a step that fails is passed over and the load goes on.
template <typename F>
void PassOverFailure(F&& step)
{
    // Whatever the step changed before it threw stays changed; nothing is rolled back here.
    try {
        step();
    } catch (...) {
    }
}

// Heights and lane widths are fractions of fieldHeight. In the design the frames begin 3840 twips
// below the picture's top, which is 256 pixels at 15 twips each: the track is then 204.8 high and
// a lane 8.96 wide, and eight lanes on both sides leave an infield 61.44 high.
QPixmap MainPicture(QSize size, int fieldHeight)
{
    // The main picture: an eight-lane track with a chequered start line on a green
    // field. The frames below lie over the picture's foot; the field ends where they
    // begin, so no green shows between them.
    QPixmap pix(size);
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.fillRect(0, 0, size.width(), fieldHeight, QColor(34, 120, 52));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(size.width() * 0.06, fieldHeight * 0.1, size.width() * 0.88, fieldHeight * 0.8);
    const double laneWidth = fieldHeight * 0.035;
    const double radius = outer.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 74));
    p.drawRoundedRect(outer, radius, radius);
    const QRectF inner = outer.adjusted(laneWidth * 8, laneWidth * 8, -laneWidth * 8, -laneWidth * 8);
    p.setBrush(QColor(34, 120, 52));
    p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(235, 235, 235), 1.0));
    // Seven lines part eight lanes; the outermost and innermost edges come from the filled shapes.
    for (int lane = 1; lane < 8; ++lane) {
        const QRectF r = outer.adjusted(laneWidth * lane, laneWidth * lane, -laneWidth * lane,
                                        -laneWidth * lane);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    // Chequered line across the lanes at the bottom straight.
    const double x = outer.center().x();
    const double cell = laneWidth / 2;
    // Sixteen rows of half a lane each cover exactly the eight lanes, counted up from the outer
    // edge; the parity of row plus column alternates the colours.
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 2; ++col) {
            p.fillRect(QRectF(x + col * cell, outer.bottom() - (row + 1) * cell, cell, cell),
                       (row + col) % 2 ? Qt::black : Qt::white);
        }
    }
    return pix;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, double points, bool bold, bool italic,
                  const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    label->setFont(PointFont(kTimesFamily, points, bold, italic));
    // An invalid colour, as the frame labels pass, leaves the label with the palette it inherits.
    if (colour.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, colour);
        label->setPalette(pal);
    }
    return label;
}

QRect ToTwips(const QRect& px)
{
    return QRect(PixelsToTwips(px.left()), PixelsToTwips(px.top()), PixelsToTwips(px.width()),
                 PixelsToTwips(px.height()));
}

void Place(QWidget* w, const QRect& twips)
{
    PlaceTwips(w, twips.left(), twips.top(), twips.width(), twips.height());
}
}  // namespace

void EndProgram()
{
    g_programEnded = true;
    // A handler takes the place of the exit call. The flag is already set, so a handler that asks
    // ProgramEnded gets true.
    if (EndHandler()) {
        EndHandler()();
        return;
    }
    // This only asks the event loop to return, so main still gets to close the USB interface after
    // exec.
    QCoreApplication::exit(0);
}

bool ProgramEnded()
{
    return g_programEnded;
}

// Also clears the ended flag, so a new handler starts from a program that has not ended; an empty
// handler brings back the normal exit.
void SetEndProgramHandler(std::function<void()> handler)
{
    EndHandler() = std::move(handler);
    g_programEnded = false;
}

Main::Main(const QString& programFolder, QWidget* parent)
    : QWidget(parent), programFolder_(programFolder)
{
    // This comes first because the connections, event filters and hover set-up below work on the
    // controls it creates.
    BuildControls();

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &Main::Timer1_Timer);
    SetPauseTimer(Timer1);
    SetAlertSoundHook(PlayAlertSound);

    connect(helpbox, &QPushButton::clicked, this, &Main::helpbox_Click);
    connect(online, &QPushButton::clicked, this, &Main::online_Click);
    connect(Exitbox, &QPushButton::clicked, this, &Main::Exitbox_Click);
    connect(Timesort, &QPushButton::clicked, this, &Main::Timesort_Click);
    connect(racesort, &QPushButton::clicked, this, &Main::racesort_Click);
    connect(points, &QPushButton::clicked, this, &Main::points_Click);
    connect(League, &QPushButton::clicked, this, &Main::League_Click);
    connect(Carbox, &QPushButton::clicked, this, &Main::Carbox_Click);
    connect(Lapbox, &QPushButton::clicked, this, &Main::Lapbox_Click);
    connect(total_com, &QPushButton::clicked, this, &Main::total_com_Click);
    connect(view, &QPushButton::clicked, this, &Main::view_Click);
    connect(setup, &QPushButton::clicked, this, &Main::setup_Click);
    connect(Perfbox, &QPushButton::clicked, this, &Main::Perfbox_Click);
    connect(Alllaps, &QPushButton::clicked, this, &Main::Alllaps_Click);
    connect(Enhseq, &QPushButton::clicked, this, &Main::Enhseq_Click);
    connect(Manseq, &QPushButton::clicked, this, &Main::Manseq_Click);
    connect(Drvbox, &QPushButton::clicked, this, &Main::Drvbox_Click);

    // Key preview: the window sees every key before its controls.
    installEventFilter(this);
    // findChildren returns the widgets that exist now, nested ones included; a control created
    // later would get its keys before the window sees them.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // F1 opens the main menu's own section; the help button (and Esc) the contents.
    InstallFunctionKeys(this, kMainMenuHelpContext, true);
    helpbox->setProperty("noHoverBold", true);
    InstallHoverBold(this, [this] { ClearHoverBold(); });
}

Main::~Main() = default;

void Main::BuildControls()
{
    setFont(PointFont(kTimesFamily, 12));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    const MainPlaces design = MainDesignPlaces();
    resize(TwipsToPixels(design.window.width()), TwipsToPixels(design.window.height()));

    const QColor red(Qt::red);
    Label11 = MakeLabel(this, "Lapvane 8 Track Race Management", 20.25, true, true, red);
    Label11->setObjectName("Label11");
    Label11->move(TwipsToPixels(design.Label11.left()), TwipsToPixels(design.Label11.top()));
    // The title takes the size of its text, which depends on the font; FitToScreen centres this
    // real size instead of the design one.
    Label11->adjustSize();

    // Created before the frames because later siblings lie on top: the picture's foot at 480 +
    // 4185 = 4665 twips reaches 345 below the frames' top at 4320.
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setScaledContents(true);
    Place(Image1, design.Image1);
    Image1->setPixmap(MainPicture(Image1->size(), TwipsToPixels(design.Frame1.top() - design.Image1.top())));

    helpbox = new QPushButton(this);
    helpbox->setObjectName("helpbox");
    helpbox->setIcon(QuestionMarkIcon());
    helpbox->setToolTip("Get Online Help or Press F1 key");
    Place(helpbox, design.helpbox);

    auto frame = [this](const char* name, const QString& caption, const QRect& place) {
        auto* f = new QGroupBox(caption, this);
        f->setObjectName(name);
        Place(f, place);
        f->setAutoFillBackground(true);  // the frames lie over the foot of the picture and hide it
        return f;
    };
    Frame1 = frame("Frame1", "View and Setup", design.Frame1);
    Frame2 = frame("Frame2", "Sort Engines", design.Frame2);

    online = new QPushButton("&Online", this);
    online->setToolTip("Transfer to active race screen");
    Place(online, design.online);
    Exitbox = new QPushButton("&Exit", this);
    Exitbox->setToolTip("Exit Race Management Software");
    Place(Exitbox, design.Exitbox);

    Label8 = MakeLabel(this, kMakerName, 8.25, false, true, red);
    Label8->setObjectName("Label8");
    Place(Label8, design.Label8);
    Label13 = MakeLabel(this, kMakerWebAddress, 8.25, false, true, red);
    Label13->setObjectName("Label13");
    Place(Label13, design.Label13);

    // Positions are relative to the frame, so FitToScreen can move the two frames and leave their
    // buttons alone.
    auto menuButton = [](QGroupBox* frame, const char* name, const QString& caption, int left,
                         int top, int width, const QString& tip) {
        auto* b = new QPushButton(caption, frame);
        b->setObjectName(name);
        b->setFont(PointFont(kTimesFamily, 9.75));
        b->setToolTip(tip);
        PlaceTwips(b, left, top, width, 350);
        return b;
    };
    // The first button stands below the frame's line.
    Timesort = menuButton(Frame2, "Timesort", "&Timesort", 2520, 300, 1215, "Sort results in time order");
    racesort = menuButton(Frame2, "racesort", "&Position", 2520, 720, 1215, "Sort results in race position order");
    // Member names and captions differ here: points reads League, while League reads Class.
    points = menuButton(Frame2, "points", "&League ", 2520, 1200, 1215, "Sort results in points order");
    League = menuButton(Frame2, "League", "&Class", 2520, 1680, 1215, "Sort points by race class");
    Carbox = menuButton(Frame2, "Carbox", "Tea&m", 2520, 2160, 1215, "Sort results by Team order");
    Lapbox = menuButton(Frame2, "Lapbox", "L&apsort", 2520, 2640, 1215, "Sort results by most laps");
    total_com = menuButton(Frame2, "total_com", "Total T&ime", 2520, 3120, 1215, "Sort results by total race time");
    view = menuButton(Frame1, "view", "&Records", 240, 600, 1215, "View and Edit Stored Results");
    setup = menuButton(Frame1, "setup", "&Setup", 1800, 600, 1215, "Setup all offline parameters");
    Perfbox = menuButton(Frame1, "Perfbox", "Per&formance", 240, 1440, 1215, "View Performance Data");
    Alllaps = menuButton(Frame1, "Alllaps", "All Laps", 1920, 1440, 1215, "View all lap timings");
    Enhseq = menuButton(Frame1, "Enhseq", "A&uto", 480, 2280, 855,
                        "Setup Drivers Sequence using the Enhanced Sequence Editor");
    Manseq = menuButton(Frame1, "Manseq", "Ma&nual", 2040, 2280, 855,
                        "Setup Drivers Sequence using the Manual Sequence Editor");
    Drvbox = menuButton(Frame1, "Drvbox", "&Drv Stats", 960, 3120, 1215, "Review individual driver statistics");
    online->setObjectName("online");
    Exitbox->setObjectName("Exitbox");

    auto frameLabel = [](QGroupBox* frame, const QString& text, int left, int top) {
        QLabel* l = MakeLabel(frame, text, 9.75, false, false, QColor());
        l->setAlignment(Qt::AlignCenter);
        l->move(TwipsToPixels(left), TwipsToPixels(top));
        l->adjustSize();
        return l;
    };
    // Each sort's name stands level with its button.
    const std::pair<QLabel*, QPushButton*> rows[] = {
        {frameLabel(Frame2, "Best / Average Time Sort", 135, 360), Timesort},
        {frameLabel(Frame2, "Race Position Sort", 600, 800), racesort},
        {frameLabel(Frame2, "Driver's League Table", 360, 1200), points},
        {frameLabel(Frame2, "Driver's Race Class Sort", 120, 1680), League},
        {frameLabel(Frame2, "Constructor's League Table", 120, 2160), Carbox},
        {frameLabel(Frame2, "Driver's Lapcount Table", 270, 2640), Lapbox},
        {frameLabel(Frame2, "Total RaceTime Sort", 390, 3120), total_com},
    };
    // Label and button share Frame2 as parent, so their coordinates compare directly. The tops
    // given above are replaced here and only the lefts remain: with a button centred at y 31 and a
    // label 15 high, the label goes to 31 - 7 = 24.
    for (auto [label, button] : rows)
        label->move(label->x(), button->geometry().center().y() - label->height() / 2);
    frameLabel(Frame1, "Viewer / Editor", 240, 360);
    frameLabel(Frame1, "Offline Setup", 1920, 360);
    frameLabel(Frame1, "Full Statistics", 1125, 1080);
    frameLabel(Frame1, "Sequence Editors", 795, 1920);
    frameLabel(Frame1, "Driver's Statistics", 840, 2760);
}

// ClearHoverBold reaches only the buttons listed here, so a new menu button has to be added;
// helpbox, which shows an icon and no text, is left out.
QList<QPushButton*> Main::HoverButtons() const
{
    return {Exitbox, racesort, Timesort, points, League, view, setup, Carbox,
            online, Drvbox, Lapbox, total_com, Enhseq, Manseq, Perfbox, Alllaps};
}

void Main::ClearHoverBold()
{
    for (QPushButton* b : HoverButtons()) {
        QFont f = b->font();
        if (f.bold()) {
            f.setBold(false);
            b->setFont(f);
        }
    }
}

// The order of the steps matters: paths are built before files are looked for, defaults are set
// before the settings file is read, and the date order is detected before the caption and the date
// defaults use it. Each step is wrapped on its own, so a failure ends only that step and the later
// ones run with the values then in place.
void Main::Main_Load()
{
    // A second call would reset the shared data and repeat the show. The flag is set before the
    // steps, so a call arriving while the show runs is turned away too.
    if (loaded_)
        return;
    loaded_ = true;
    // 1. Start-up values. (The system version flags are constants on this platform:
    //    see session_clock.h.)
    InterfaceBusy = kFalse;
    SequenceNameSlots = 119;
    LastLapTimesPath = QStringLiteral(" ");
    // From here on a step that fails is passed over without a message.
    // 2. The data folders.
    PassOverFailure([&] { CreateDataFolders(programFolder_); });
    // 3. The data-file paths and the program folder.
    PassOverFailure([&] { BuildDataPaths(programFolder_); });
    // 4. The built-in defaults.
    PassOverFailure([] {
        SetBuiltInDefaults();
        ResetSequenceModel();
    });
    // 5. The regional date order and decimal separator.
    PassOverFailure([] { DetectRegionalFormats(); });
    // 6. The caption, with the release date in the regional order.
    PassOverFailure([&] { setWindowTitle(MainCaption(DateOrder)); });
    // 7. The date defaults (now that the date order is known), and the results file
    //    that the sorts read.
    PassOverFailure([] {
        SetDateDefaults();
        ActiveResultsPath = MasterResultsPath;
    });
    // 8. Whether an interrupted sequence's results file exists.
    PassOverFailure([] {
        // Only a readable regular file counts: opening a FIFO here would wait for ever.
        const QFileInfo info(TempRacePath);
        TempRaceFileExists = info.isFile() && info.isReadable() ? kTrue : kFalse;
    });
    // 9. The settings file.
    PassOverFailure([] { ReadOnlineSettings(); });
    // 10. The picture show.
    PassOverFailure([this] {
        if (ShowIntroduction) {
            // The constructor already starts the sound and the timer, so exec follows directly.
            // The dialog does not stop the sound when it closes, so it is stopped here, also after
            // a show that a key ended early.
            anipic show(this);
            show.exec();
            MMControl1().Command("stop");
        }
    });
    // 11. The class names.
    PassOverFailure([&] { LoadClassNames(); });
    // 12. Fit the window to the screen.
    PassOverFailure([&] { FitToScreen(); });
    // 13. Block task switching.
    PassOverFailure([&] { DisableTaskSwitching(); });
}

void Main::LoadClassNames()
{
    // On failure the names are cleared after the message, so nothing from a partly read file stays
    // in use.
    if (!ReadClassNames(ClassNamesPath)) {
        PlayAlertSound();
        // Centred on the screen like the settings message: this window is not yet
        // shown nor fitted to the screen.
        ShowMessage("Class Name File Not Found", "Error Detected", MsgButtons::Ok,
                    MsgIcon::Information);
        ClearClassNames();
    }
}

// Starts from the design places, except for the title. Its top comes from the live widget and is
// moved down by the fit on an accepted screen, so a second call would lower it again; Main_Load
// runs this once.
void Main::FitToScreen()
{
    const QSize screen = ScreenSizeTwips();
    // Main_Activate later reads FullScreenLayout to decide whether the program may stay open.
    ApplyScreenFlags(ScreenFlagsFor(screen));
    MainPlaces current = MainDesignPlaces();
    current.Label11 = ToTwips(Label11->geometry());  // sized to its text
    const MainPlaces fitted = FitMainToScreen(current, screen);
    Place(this, fitted.window);
    for (auto [widget, place] : {std::pair{static_cast<QWidget*>(Label11), fitted.Label11},
                                 {Image1, fitted.Image1}, {helpbox, fitted.helpbox},
                                 {Frame1, fitted.Frame1}, {Frame2, fitted.Frame2},
                                 {online, fitted.online}, {Exitbox, fitted.Exitbox},
                                 {Label8, fitted.Label8}, {Label13, fitted.Label13}})
        Place(widget, place);
}

// Each way out has to undo this: Main_Activate, Exitbox_Click and closeEvent call
// EnableTaskSwitching before EndProgram.
void Main::DisableTaskSwitching()
{
    SetTaskSwitchingBlocked(true);
}

void Main::EnableTaskSwitching()
{
    SetTaskSwitchingBlocked(false);
}

bool Main::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Main_Activate();
    if (e->type() == QEvent::Show && !firstShowChecked_) {
        // Some desktops never activate a window on its own; check once after showing.
        firstShowChecked_ = true;
        // A zero timer fires from the event loop, so the refusal message is not opened from inside
        // the show event.
        QTimer::singleShot(0, this, &Main::Main_Activate);
    }
    return QWidget::event(e);
}

void Main::Main_Activate()
{
    if (FullScreenLayout || refusing_ || !loaded_)
        return;
    // Set before the message opens, because this window can be activated again, or the queued
    // first check can arrive, while the message waits for its answer; either would bring up a
    // second one.
    refusing_ = true;
    PlayAlertSound();
    ShowMessage("Lapvane Program requires at least 800 * 600 screen resolution",
                "Cannot Load Program", MsgButtons::Ok, MsgIcon::Information, this);
    EnableTaskSwitching();
    EndProgram();
}

bool Main::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(e);
        // A dialog opened from the menu is a window of its own, so its Esc and Enter are left to
        // it. Returning true below ends the handling, and the focused control does not act on the
        // same key again.
        if (w && w->window() == this) {
            if (key->key() == Qt::Key_Escape) {
                helpbox->click();  // the window's cancel button
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter clicks the button that has the focus, else the default button.
                auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
                (focused && focused->window() == this ? focused : total_com)->click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

void Main::Timer1_Timer()
{
    // Only records the timeout. The timer is not single-shot, so it keeps firing until something
    // stops it.
    PauseTimerFired = -1;
}

void Main::helpbox_Click()
{
    ShowHelp(0);  // the help document's contents
}

void Main::online_Click()
{
    RunOnline(this);
}

void Main::StopAndCloseSound()
{
    // The picture show and the farewell clip share one player, so the old file is stopped and
    // closed before another is opened.
    MMControl1().Command("stop");
    MMControl1().Command("close");
}

void Main::StartFarewellClip()
{
    WavePlayer& player = MMControl1();
    player.SetFileName(AppFolder + kFarewellClip);
    player.Command("open");
    player.Command("pLAY");
}

void Main::Exitbox_Click()
{
    EnableTaskSwitching();
    StopAndCloseSound();
    if (SoundMode == 2) {
        StartFarewellClip();
        // The clip plays while this handler waits twice, and queued events are handled before each
        // wait so that the window can repaint. Ending at once would cut the clip short.
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::processEvents();
            Pause(2000);
        }
        Timer1->stop();
        EnableTaskSwitching();
        StopAndCloseSound();
    }
    EndProgram();
}

// A close from the window frame or the desktop comes here and not to Exitbox_Click, so task
// switching and the sound are released here as well.
void Main::closeEvent(QCloseEvent* e)
{
    EnableTaskSwitching();
    StopAndCloseSound();
    if (SoundMode == 2) {
        StartFarewellClip();
        Timer1->setInterval(2000);
        Timer1->start();
    }
    e->accept();
    EndProgram();
}

// Menu buttons: each opens its window modally; the menu takes over again when it closes.
void Main::Timesort_Click()
{
    // The dialog is a temporary that lives until exec returns, so each click builds a new one and
    // its members carry nothing over to the next.
    time_sort(this).exec();
}

void Main::racesort_Click()
{
    pos_sort(this).exec();
}

void Main::points_Click()
{
    p_sort(this).exec();
}

void Main::League_Click()
{
    L_sort(this).exec();
}

void Main::Carbox_Click()
{
    C_sort(this).exec();
}

void Main::Lapbox_Click()
{
    Lapsort(this).exec();
}

void Main::total_com_Click()
{
    // Enter also leads here when no button of this window has the focus, since eventFilter takes
    // total_com as the default.
    Time_Total(this).exec();
}

void Main::view_Click()
{
    v_sort(this).exec();
}

void Main::setup_Click()
{
    Set_up window(this);
    window.exec();
}

void Main::Perfbox_Click()
{
    // Cleared ahead of the call because the flag is shared and can still hold a value from earlier
    // use.
    PerformanceViewLive = kFalse;
    OpenPerformanceGraph(this);
}

void Main::Alllaps_Click()
{
    LapTimesFileWritten = kFalse;
    OpenLapHistory(this);
}

void Main::Enhseq_Click()
{
    SequencePending = kTrue;
    Seqenhanced editor(this);
    editor.exec();
}

void Main::Manseq_Click()
{
    // Both sequence editors are entered with this flag raised, and neither click handler lowers it
    // after the editor closes.
    SequencePending = kTrue;
    Manualseq(this).exec();
}

void Main::Drvbox_Click()
{
    Stats(this).exec();
}
