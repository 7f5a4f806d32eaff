/*
 * Computes the main window's layout as plain rectangles in twips, 15 to the pixel. FitMainToScreen
 * asks ScreenFlagsFor whether the screen is large enough, then either centres the unchanged design
 * or spreads it over the screen. ApplyScreenFlags alone writes shared state, and the caller has to
 * run it separately.
 */
#include "app/main_layout.h"

#include "core/rounding.h"

namespace {
constexpr int kMinWidthTwips = 800 * 15;
constexpr int kMinHeightTwips = 600 * 15;

int Half(double value)
{
    return int(RoundToInt(value / 2.0));
}

void CentreHorizontally(QRect& r, int width)
{
    r.moveLeft(Half(width - r.width()));
}
}  // namespace

QString MainCaption(int dateOrder)
{
    return QStringLiteral("Race Management Software Version 3.0d (USB/PCI) ")
           + (dateOrder == 1 ? QStringLiteral("05/25/2010") : QStringLiteral("25/05/2010"));
}

ScreenFlags ScreenFlagsFor(QSize screen)
{
    ScreenFlags f;
    if (screen.width() < kMinWidthTwips || screen.height() < kMinHeightTwips)
        return f;
    f.FullScreenLayout = kTrue;
    const int w = screen.width();
    if (w >= 15360)
        f.ScreenAtLeast1024 = kTrue;
    if (w >= 17280)
        f.ScreenAtLeast1152 = kTrue;
    if (w >= 19200)
        f.ScreenAtLeast1280 = kTrue;
    if (w >= 21600) {
        // The 1440 flag replaces the 1280 one, while 1024 and 1152 stay set: 1920 pixels is 28800
        // twips and raises those three.
        f.ScreenAtLeast1440 = kTrue;
        f.ScreenAtLeast1280 = kFalse;
    }
    return f;
}

void ApplyScreenFlags(const ScreenFlags& f)
{
    FullScreenLayout = f.FullScreenLayout;
    ScreenAtLeast1024 = f.ScreenAtLeast1024;
    ScreenAtLeast1152 = f.ScreenAtLeast1152;
    ScreenAtLeast1280 = f.ScreenAtLeast1280;
    ScreenAtLeast1440 = f.ScreenAtLeast1440;
}

MainPlaces MainDesignPlaces()
{
    MainPlaces p;
    p.window = QRect(0, 0, 11880, 8595);
    p.Label11 = QRect(1800, 0, 6705, 465);
    p.Image1 = QRect(840, 480, 6975, 4185);
    p.helpbox = QRect(10800, 120, 795, 375);
    p.Frame1 = QRect(360, 4320, 3375, 3615);
    p.Frame2 = QRect(4560, 4320, 4335, 3615);
    p.online = QRect(10560, 7320, 1095, 375);
    p.Exitbox = QRect(10560, 7920, 1095, 375);
    p.Label8 = QRect(4320, 8160, 1575, 210);
    p.Label13 = QRect(6000, 8160, 1830, 210);
    return p;
}

MainPlaces FitMainToScreen(const MainPlaces& design, QSize screen)
{
    MainPlaces p = design;
    const int w0 = design.window.width();
    const int h0 = design.window.height();
    if (!ScreenFlagsFor(screen).FullScreenLayout) {
        // This can be negative: a 640-pixel screen is 9600 twips wide, so left is (9600 - 11880) /
        // 2 = -1140.
        p.window.moveTo(Half(screen.width() - w0), Half(screen.height() - h0));
        return p;
    }
    p.window = QRect(0, 0, screen.width(), screen.height());
    const int width = screen.width();
    const int dx = width - w0;
    const int dy = Half(screen.height() - h0);

    CentreHorizontally(p.Label11, width);
    CentreHorizontally(p.Image1, width);
    CentreHorizontally(p.Label8, width);
    CentreHorizontally(p.Label13, width);

    // The two frames as one block, centred.
    const int block = p.Frame2.left() + p.Frame2.width() - p.Frame1.left();
    // Frame2 moves first because its offset is measured from Frame1's old left edge; the 4200
    // twips between their left edges are kept.
    p.Frame2.moveLeft(p.Frame2.left() - p.Frame1.left() + Half(width - block));
    p.Frame1.moveLeft(Half(width - block));

    for (QRect* r : {&p.Label11, &p.Image1, &p.Frame1, &p.Frame2, &p.Label8})
        r->translate(0, dy);
    // Twice the half is the whole extra height, so these keep their distance from the bottom, give
    // or take rounding.
    for (QRect* r : {&p.Label13, &p.online, &p.Exitbox})
        r->translate(0, 2 * dy);
    // At 28800 twips dx is 16920, so helpbox goes from 10800 to 27720 and stays 285 from the right
    // edge.
    for (QRect* r : {&p.helpbox, &p.online, &p.Exitbox})
        r->translate(dx, 0);
    return p;
}
