// The openers of the sort displays: an opener set in place of the displays goes before
// the display windows, clearing it brings the windows back, and with no windows in
// place an opening returns at once.
#include "app/window_wiring.h"
#include "results/display_openers.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

class DisplayOpenersTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetSortDisplayOpener({});
        WireWindowOpeners();
    }

    SortDisplayOpener Recorder(const QString& who)
    {
        return [this, who](SortDisplay d, QWidget*) {
            opened.append(who + QString::number(int(d)));
        };
    }

    QStringList opened;
};

TEST_F(DisplayOpenersTest, AnOpenerSetGoesBeforeTheWindowsUntilItIsCleared)
{
    SetSortDisplayWindows(Recorder("windows "));
    OpenSortDisplay(SortDisplay::disp_time, nullptr);
    SetSortDisplayOpener(Recorder("opener "));
    OpenSortDisplay(SortDisplay::Summary, nullptr);
    SetSortDisplayOpener({});
    OpenSortDisplay(SortDisplay::disp_view, nullptr);
    EXPECT_EQ(opened, QStringList({"windows " + QString::number(int(SortDisplay::disp_time)),
                                   "opener " + QString::number(int(SortDisplay::Summary)),
                                   "windows " + QString::number(int(SortDisplay::disp_view))}));
}

TEST_F(DisplayOpenersTest, NoWindowsInPlaceReturnsAtOnce)
{
    SetSortDisplayWindows({});
    OpenSortDisplay(SortDisplay::disp_points, nullptr);
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
