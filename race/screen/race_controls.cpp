// The race window's controls as its design lays them out: names, kinds, captions,
// places in twips, fonts and what is hidden at first. The load (race_load.cpp) then
// moves and sizes them for the screen.
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "platform/twips.h"
#include "platform/twips_rect.h"
#include "race/race.h"
#include "race/screen/start_light_pictures.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kWindowWidth = 11880;
constexpr int kWindowHeight = 8595;
constexpr int kHeadingWidth = 1800;
constexpr int kHeadingHeight = 255;
constexpr int kButtonHeight = 375;

void SetFace(QWidget* w, const char* family, double points, bool bold = false)
{
    QFont f = w->font();
    f.setFamily(family);
    SetFontPoints(f, points);
    f.setBold(bold);
    w->setFont(f);
}

template <typename T>
T* Named(T* w, const char* name, const TwipsRect& place)
{
    w->setObjectName(name);
    SetTwipsRect(w, place);
    return w;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int left,
                    int top, int width = 1215)
{
    auto* b = MakeCommandButton(parent, name, caption, QString(), left, top, width,
                                kButtonHeight);
    SetTwipsRect(b, {left, top, width, kButtonHeight});
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int left, int top,
              int width, int height = kHeadingHeight)
{
    auto* l = MakeNamedLabel(parent, name, text, left, top, width, height);
    SetTwipsRect(l, {left, top, width, height});
    return l;
}

// Grids whose rows lie one pixel of grid line apart beyond their heights, so texts
// drawn over them at a fixed pitch stay in their cells; the program sizes them, so
// they never scroll.
Grid* MakeGrid(QWidget* parent, const char* name, const TwipsRect& place, bool scrolls = false)
{
    Grid* g = Named(new Grid(parent), name, place);
    g->SetGridLineWidth(1);
    if (!scrolls) {
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    g->setFrameShape(QFrame::NoFrame);
    return g;
}

QLineEdit* TextBox(QWidget* parent, const char* name, const TwipsRect& place)
{
    auto* t = Named(new QLineEdit(parent), name, place);
    t->setMaxLength(11);
    return t;
}

QGroupBox* Frame(QWidget* parent, const char* name, const QString& caption,
                 const TwipsRect& place)
{
    auto* f = Named(new QGroupBox(caption, parent), name, place);
    return f;
}

QCheckBox* PowerBox(QWidget* parent, const char* name, const QString& caption, int top)
{
    auto* c = Named(new QCheckBox(caption, parent), name, {240, top, 1455, 255});
    c->setChecked(true);
    return c;
}

QTimer* MakeTimer(QObject* parent, const char* name, int intervalMs)
{
    auto* t = new QTimer(parent);
    t->setObjectName(name);
    t->setInterval(intervalMs);
    return t;
}
}  // namespace

void Race::CreateControls()
{
    setObjectName("Race");
    setWindowTitle("Online Control");
    SetFace(this, "Times New Roman", 12);
    SetTwipsRect(this, {0, 0, kWindowWidth, kWindowHeight});
    resize(TwipsToPixels(kWindowWidth), TwipsToPixels(kWindowHeight));

    // ---- Lane panel with the results grid, its overlay, name boxes, edit box ----
    Picture1 = Named(new PicturePanel(this), "Picture1", {1800, 0, 9870, 3630});
    SetFace(Picture1, "Courier New", 9);
    disp_box = MakeGrid(Picture1, "disp_box", {0, 0, 9870, 3630});
    dummy = MakeGrid(Picture1, "dummy", {0, 300, 1245, 3315});
    dummy->hide();
    // The lane columns and the overlay are values, not headings.
    disp_box->SetFixedCols(0);
    dummy->SetFixedCols(0);
    dummy->SetFixedRows(0);
    for (Grid* g : {disp_box, dummy})
        ShowFirstCells(g);
    QLineEdit** trackboxes[] = {&Trackbox1, &Trackbox2, &Trackbox3, &Trackbox4,
                                &Trackbox5, &Trackbox6, &Trackbox7, &Trackbox8};
    for (int i = 0; i < 8; ++i) {
        const QByteArray name = "Trackbox" + QByteArray::number(i + 1);
        QLineEdit* t = TextBox(Picture1, name.constData(), {0, 0, 1185, 255});
        t->setFrame(false);
        t->setAlignment(Qt::AlignCenter);
        t->setReadOnly(true);
        SetFace(t, "Courier New", 9, true);
        t->hide();
        *trackboxes[i] = t;
    }
    editbox = TextBox(Picture1, "editbox", {0, 0, 1185, 275});
    editbox->setStyleSheet("color: red;");
    editbox->setEnabled(false);
    editbox->hide();
    Marsh_box1 = MakeGrid(Picture1, "Marsh_box1", {0, 0, 1215, 735}, true);
    Marsh_box1->SetFixedCols(0);
    ShowFirstCells(Marsh_box1);

    // ---- Information panel, the other marshals grid, the large clock ----
    Picture2 = Named(new PicturePanel(this), "Picture2", {120, 6000, 3615, 2565});
    SetFace(Picture2, "Courier New", 8.25);
    Racegrid = MakeGrid(Picture2, "Racegrid", {0, 0, 3615, 2565});
    Marsh_box2 = MakeGrid(this, "Marsh_box2", {8160, 120, 1215, 735}, true);
    Marsh_box2->SetFixedCols(0);
    ShowFirstCells(Marsh_box2);
    Picture3 = Named(new PicturePanel(this), "Picture3", {2040, 4080, 3900, 1500});
    Picture3->SetBackColor(Qt::white);
    Picture3->hide();

    // ---- Row headings of the results grid ----
    Label15 = Label(this, "Label15", "Driver Information", 0, 0, kHeadingWidth);
    struct Heading {
        QLabel** label;
        const char* name;
        const char* text;
    };
    const Heading headings[] = {
        {&Label5, "Label5", "Driver"},
        {&Label11, "Label11", "Race Position"},
        {&Label12, "Label12", "Car / Team"},
        {&Label13, "Label13", "Laps Completed"},
        {&Lap_Lable, "Lap_Lable", "Last Lap Time"},
        {&speedav, "speedav", "Lap Speed (MPH)"},
        {&Label17, "Label17", "Best Time"},
        {&timebest, "timebest", "Best Speed (MPH)"},
        {&distlable, "distlable", "Distance (Miles)"},
        {&Label19, "Label19", "Elapsed Time"},
        {&Label14, "Label14", "Lag Time"},
        {&Label21, "Label21", "Lead Laps"},
        {&Label22, "Label22", "Reaction Time"},
        {&Label24, "Label24", "League Points"},
        {&Label27, "Label27", "Fuel Used"},
        {&Label28, "Label28", "Fuel Left"},
        {&Label29, "Label29", "Pit Stops"},
    };
    int top = 360;
    for (const Heading& h : headings) {
        *h.label = Label(this, h.name, h.text, 0, top, kHeadingWidth);
        SetFace(*h.label, "Times New Roman", 11.25);
        top += 312;
    }
    for (QLabel* hidden : {Label14, Label21, Label22, Label24, Label27, Label28, Label29})
        hidden->hide();
    Label18 = Label(this, "Label18", "Race Information", 960, 5760, 2400);
    SetFace(Label18, "Courier New", 9.75);

    // ---- Track Power ----
    Power_display = Frame(this, "Power_display", "Track Power", {3840, 5880, 3255, 2655});
    // The rows start below the frame's line; the frame's heights for fewer lanes
    // still hold the last lane shown.
    allpower = Named(new QCheckBox(" All", Power_display), "allpower", {240, 330, 1455, 255});
    allpower->setChecked(true);
    power1 = PowerBox(Power_display, "power1", "Lane 1", 570);
    Power2 = PowerBox(Power_display, "Power2", "Lane 2", 810);
    Power3 = PowerBox(Power_display, "Power3", "Lane 3", 1050);
    Power4 = PowerBox(Power_display, "Power4", "Lane 4", 1290);
    Power5 = PowerBox(Power_display, "Power5", "Lane 5", 1530);
    Power6 = PowerBox(Power_display, "Power6", "Lane 6", 1770);
    Power7 = PowerBox(Power_display, "Power7", "Lane 7", 2010);
    Power8 = PowerBox(Power_display, "Power8", "Lane 8", 2250);
    Homebox = Button(Power_display, "Homebox", "&Home", 1800, 360);

    // ---- Race Controls ----
    racecontrol = Frame(this, "racecontrol", "Race Controls", {7560, 5760, 3015, 2775});
    freebox = Button(racecontrol, "freebox", "&Free", 240, 360);
    timedbox = Button(racecontrol, "timedbox", "Ti&med", 240, 840);
    racebox = Button(racecontrol, "racebox", "&Race", 240, 1320);
    Seqbox = Button(racecontrol, "Seqbox", "&Transfer", 240, 1800);
    setupbox = Button(racecontrol, "setupbox", "&Setup", 1560, 360);
    storebox = Button(racecontrol, "storebox", "St&ore", 1560, 840);
    specifybox = Button(racecontrol, "specifybox", "&Driver's", 1560, 1320);

    // ---- Sequence Controls ----
    seqcontrols = Frame(this, "seqcontrols", "Sequence Controls", {6120, 480, 3015, 2775});
    Label25 = Label(seqcontrols, "Label25", "Run Sequence", 240, 300, 2535);
    Label25->setAlignment(Qt::AlignCenter);
    Mseq = Button(seqcontrols, "Mseq", "Ma&n", 240, 720);
    Enhseq = Button(seqcontrols, "Enhseq", "A&uto", 240, 1200);
    runbox = Button(seqcontrols, "runbox", "&Run", 240, 1680);
    rerunbox = Button(seqcontrols, "rerunbox", "R&erun", 240, 2160);
    abortbox = Button(seqcontrols, "abortbox", "A&bort", 1560, 720);
    storeallbox = Button(seqcontrols, "storeallbox", "&Store", 1560, 1200);
    Scores = Button(seqcontrols, "Scores", "Sc&ores", 1560, 1680);
    leavebox = Button(seqcontrols, "leavebox", "&Leave", 1560, 2160);

    // ---- Edit Controls ----
    Editcontrol = Frame(this, "Editcontrol", "Edit Controls", {6360, 3840, 2775, 1095});
    Updatebox = Button(Editcontrol, "Updatebox", "&Update", 240, 480, 1095);
    Cancelbox = Button(Editcontrol, "Cancelbox", "&Cancel", 1440, 480, 1095);

    // ---- Session Running ----
    // The session frame's buttons give way to the race or sequence controls (and the
    // window's Edit, Print and Exit) the moment one is taken: none of those shares an
    // access key with the button before it, so a key pressed twice (a bounce, a
    // repeat, a slow screen) never reaches the control that replaced it. Hence
    // "Ex&it" (beside "&Edit", "R&erun", "E&xit", "Ti&med", "&Transfer", "Op&tions")
    // and the sequence's "A&bort" (after the frame's "&Abort").
    RaceFrame = Frame(this, "RaceFrame", "Session Running", {1440, 720, 3495, 1095});
    Continue = Button(RaceFrame, "Continue", "&Continue", 120, 300, 975);
    Frame_Abort = Button(RaceFrame, "Frame_Abort", "&Abort", 1140, 300, 975);
    frame_exit = Button(RaceFrame, "frame_exit", "Ex&it", 2160, 300, 975);
    // The hint wraps inside the frame; the load sizes it and the frame for the
    // longest hint (FitSessionHint).
    Frame_start = Label(RaceFrame, "Frame_start", "Click Right Mouse  or P To Pause", 120, 720,
                        3060);
    Frame_start->setWordWrap(true);

    // ---- Bottom right ----
    Editcom = Button(this, "Editcom", "&Edit", 10920, 6960, 855);
    Printbox = Button(this, "Printbox", "&Print", 10920, 7560, 855);
    Exitbox = Button(this, "Exitbox", "E&xit", 10920, 8160, 855);

    // ---- Start lights ----
    t_light = Named(new QWidget(this), "t_light", {3720, 1560, 3135, 1695});
    Baseimage = Named(new QLabel(t_light), "Baseimage", {0, 0, 3135, 1695});
    Baseimage->setScaledContents(true);
    abort_lights = Button(this, "abort_lights", "Abort", 4920, 2880, 855);
    QLabel** images[] = {&Image0, &Image1, &Image2, &Image3, &Image4, &Image5};
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = "Image" + QByteArray::number(i);
        QLabel* image = Named(new QLabel(this), name.constData(), {4440, 2880, 3135, 1695});
        image->setPixmap(StartLightPicture(i));
        image->hide();
        *images[i] = image;
    }

    // ---- Timers ----
    Timer2 = MakeTimer(this, "Timer2", 0);
    Timer2->setSingleShot(true);
    Timer3 = MakeTimer(this, "Timer3", 100);
    Timer4 = MakeTimer(this, "Timer4", 1000);
}

QLineEdit* Race::TrackboxOf(int lane) const
{
    const std::array<QLineEdit*, 8> boxes{Trackbox1, Trackbox2, Trackbox3, Trackbox4,
                                          Trackbox5, Trackbox6, Trackbox7, Trackbox8};
    return lane >= 1 && lane <= 8 ? boxes[lane - 1] : nullptr;
}

QCheckBox* Race::PowerBoxOf(int lane) const
{
    const std::array<QCheckBox*, 8> boxes{power1, Power2, Power3, Power4,
                                          Power5, Power6, Power7, Power8};
    return lane >= 1 && lane <= 8 ? boxes[lane - 1] : nullptr;
}

QLabel* Race::LightImageOf(int lit) const
{
    const std::array<QLabel*, 6> images{Image0, Image1, Image2, Image3, Image4, Image5};
    return lit >= 0 && lit <= 5 ? images[lit] : nullptr;
}

QList<QPushButton*> Race::CommandButtons() const
{
    return {Exitbox,    Printbox,  specifybox, setupbox,     storebox,  Seqbox,   racebox,
            timedbox,   freebox,   storeallbox, abortbox,    rerunbox,  runbox,   leavebox,
            frame_exit, Frame_Abort, Continue,  abort_lights, Editcom,  Updatebox, Cancelbox,
            Scores,     Homebox,   Enhseq,     Mseq};
}

QList<QLabel*> Race::RowHeadings() const
{
    return {Label5,    Label11, Label12, Label13, Lap_Lable, speedav, Label17, timebest, distlable,
            Label19,   Label14, Label21, Label22, Label24,   Label27, Label28, Label29};
}
