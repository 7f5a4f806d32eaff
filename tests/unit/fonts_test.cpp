// The font stand-ins: the Windows families the windows name resolve to their metric
// twins (gtest_main installs the substitutes, as main() does), styles kept.
#include "platform/fonts.h"

#include <gtest/gtest.h>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace {
// Asks Qt which font it really picks for a Windows family name and compares that with the expected
// Liberation family. The parameterized suite covers four families in plain, bold, italic and bold
// italic, while the single tests cover repeated installation and fixed pitch. They rely on the
// substitutes being in place before any font is resolved.
struct StandInCase {
    const char* family;
    const char* resolved;
};

class FontStandIn : public ::testing::TestWithParam<StandInCase> {};

TEST_P(FontStandIn, ResolvesToItsLiberationTwinInEveryStyle)
{
    for (const bool bold : {false, true}) {
        for (const bool italic : {false, true}) {
            const QFont font = PointFont(GetParam().family, 12, bold, italic);
            const QFontInfo info(font);
            EXPECT_EQ(info.family(), GetParam().resolved) << bold << italic;
            EXPECT_EQ(info.bold(), bold);
            EXPECT_EQ(info.italic(), italic);
            // At 96 dots per inch, 12 points are 12 * 96 / 72 = 16 pixels, so this holds only at
            // that screen resolution.
            EXPECT_EQ(info.pixelSize(), 16);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, FontStandIn,
                         ::testing::Values(StandInCase{"Times New Roman", "Liberation Serif"},
                                           StandInCase{"Arial", "Liberation Sans"},
                                           StandInCase{"Courier New", "Liberation Mono"},
                                           StandInCase{"MS Sans Serif", "Liberation Sans"}));

TEST(FontStandIns, InstallingAgainChangesNothing)
{
    InstallFontSubstitutes();
    InstallFontSubstitutes();
    const QStringList list = QFont::substitutes("MS Sans Serif");
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first().compare("Liberation Sans", Qt::CaseInsensitive), 0);
    // Compared without regard to case, so an entry that differs only in capitals would also count
    // as a duplicate.
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const QString& f) {
                                return f.compare("Liberation Sans", Qt::CaseInsensitive) == 0;
                            }),
              1);
    EXPECT_EQ(QFontInfo(PointFont("MS Sans Serif", 8.25)).family(), "Liberation Sans");
}

TEST(FontStandIns, CourierNewKeepsItsFixedPitch)
{
    const QFontMetrics mono(PointFont("Courier New", 9));
    // Ten narrow and ten wide letters have equal width only when the font gives them the same
    // advance.
    EXPECT_EQ(mono.horizontalAdvance("iiiiiiiiii"), mono.horizontalAdvance("WWWWWWWWWW"));
}
}  // namespace
