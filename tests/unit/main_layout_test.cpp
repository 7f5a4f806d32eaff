/*
 * Checks the layout arithmetic of the main window on plain values, without opening a window.
 * Screen sizes go in as twips, 15 to the pixel; what comes back is a caption text, a set of screen
 * flags or a set of rectangles. The fitting tests start from MainDesignPlaces, a design of 11880
 * by 8595 twips, and compare fitted positions with the design place or a worked number.
 */
#include "app/main_layout.h"

#include <gtest/gtest.h>

namespace {
QSize Twips(int w, int h)
{
    return QSize(w * 15, h * 15);
}
}  // namespace

// Order 2 gives the day first just as 0 does. The date is a fixed part of the caption, not
// today's.
TEST(MainLayout, CaptionFollowsTheDateOrder)
{
    EXPECT_EQ(MainCaption(1), "Race Management Software Version 3.0d (USB/PCI) 05/25/2010");
    EXPECT_EQ(MainCaption(0), "Race Management Software Version 3.0d (USB/PCI) 25/05/2010");
    EXPECT_EQ(MainCaption(2), "Race Management Software Version 3.0d (USB/PCI) 25/05/2010");
}

TEST(MainLayout, ScreenFlagsBySize)
{
    // -1 means on. Both 800 and 600 are needed, so 1600x599 sets nothing. The width flags add up,
    // except that 1440 switches the 1280 flag off.
    const struct {
        int w, h;
        Flag full, f1024, f1152, f1280, f1440;
    } table[] = {
        {640, 480, 0, 0, 0, 0, 0},
        {799, 600, 0, 0, 0, 0, 0},
        {800, 599, 0, 0, 0, 0, 0},
        {1600, 599, 0, 0, 0, 0, 0},
        {800, 600, -1, 0, 0, 0, 0},
        {1023, 768, -1, 0, 0, 0, 0},
        {1024, 768, -1, -1, 0, 0, 0},
        {1152, 864, -1, -1, -1, 0, 0},
        {1280, 1024, -1, -1, -1, -1, 0},
        {1439, 900, -1, -1, -1, -1, 0},
        {1440, 900, -1, -1, -1, 0, -1},
        {1600, 1200, -1, -1, -1, 0, -1},
    };
    for (const auto& row : table) {
        const ScreenFlags f = ScreenFlagsFor(Twips(row.w, row.h));
        EXPECT_EQ(f.FullScreenLayout, row.full) << row.w << "x" << row.h;
        EXPECT_EQ(f.ScreenAtLeast1024, row.f1024) << row.w << "x" << row.h;
        EXPECT_EQ(f.ScreenAtLeast1152, row.f1152) << row.w << "x" << row.h;
        EXPECT_EQ(f.ScreenAtLeast1280, row.f1280) << row.w << "x" << row.h;
        EXPECT_EQ(f.ScreenAtLeast1440, row.f1440) << row.w << "x" << row.h;
    }
}

TEST(MainLayout, ExtraHeightMovesRowsDownByHalfAndTheBottomRowByAll)
{
    const MainPlaces d = MainDesignPlaces();
    // 1024 x 773 pixels: 15360 x 11595 twips, 3000 twips above the design height.
    const MainPlaces p = FitMainToScreen(d, QSize(15360, 8595 + 3000));
    EXPECT_EQ(p.window, QRect(0, 0, 15360, 11595));
    EXPECT_EQ(p.Label11.top(), d.Label11.top() + 1500);
    EXPECT_EQ(p.Image1.top(), d.Image1.top() + 1500);
    EXPECT_EQ(p.Frame1.top(), d.Frame1.top() + 1500);
    EXPECT_EQ(p.Frame2.top(), d.Frame2.top() + 1500);
    EXPECT_EQ(p.Label8.top(), d.Label8.top() + 1500);
    EXPECT_EQ(p.Label13.top(), d.Label13.top() + 3000);
    EXPECT_EQ(p.online.top(), d.online.top() + 3000);
    EXPECT_EQ(p.Exitbox.top(), d.Exitbox.top() + 3000);
    EXPECT_EQ(p.helpbox.top(), d.helpbox.top());
}

TEST(MainLayout, ExtraWidthCentresTheMiddleAndKeepsTheRightColumnAtTheEdge)
{
    const MainPlaces d = MainDesignPlaces();
    const MainPlaces p = FitMainToScreen(d, Twips(1024, 768));
    const int width = 15360, dx = width - 11880;
    // Halves round to the even neighbour: 4327.5 -> 4328, 4192.5 -> 4192.
    EXPECT_EQ(p.Label11.left(), 4328);
    EXPECT_EQ(p.Image1.left(), 4192);
    // The frames as one block: 360 .. 8895 is 8535 wide.
    EXPECT_EQ(p.Frame1.left(), 3412);   // 3412.5 rounds to the even 3412
    EXPECT_EQ(p.Frame2.left(), 7612);
    EXPECT_EQ(p.helpbox.left(), d.helpbox.left() + dx);
    EXPECT_EQ(p.online.left(), d.online.left() + dx);
    EXPECT_EQ(p.Exitbox.left(), d.Exitbox.left() + dx);
    // 768 pixels: 11520 twips, 2925 above the design: dy = 1462.5 rounds to 1462.
    EXPECT_EQ(p.Frame1.top(), d.Frame1.top() + 1462);
    // The bottom row moves by twice the rounded half, 2 * 1462 = 2924, and not by the full 2925.
    EXPECT_EQ(p.online.top(), d.online.top() + 2924);
}

TEST(MainLayout, RefusedScreenCentresTheWindowAtItsDesignSize)
{
    const MainPlaces d = MainDesignPlaces();
    // 640x480 is 9600x7200 twips, smaller than the design, so centring gives a negative corner:
    // (9600 - 11880) / 2 = -1140. The places inside the window stay as designed.
    const MainPlaces p = FitMainToScreen(d, Twips(640, 480));
    EXPECT_EQ(p.window, QRect(-1140, -698, 11880, 8595));  // -697.5 rounds to -698
    EXPECT_EQ(p.online, d.online);
}
