// SkimmedItem answers from the raw bytes what the decoded item answers: checked as a
// property over generated files of plain ASCII items (blanks, quotes, commas, numbers,
// control characters, line ends of every kind), at every column of every item.
#include "core/names_numbers.h"
#include "core/skimmed_item.h"
#include "files/text_items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

QByteArray GeneratedAsciiFile(std::mt19937& rng)
{
    static const char* const kPieces[] = {"REC", "TYPE", "RACE", "CLAS", "DRV", " ", "  ", "\t", ",",
                                          "\"", "\r\n", "\n", "\r", "1", "42", "-", ".", "5.000",
                                          "1e300", "e", "+", "x", "Ann Lee", "0"};
    QByteArray bytes;
    if (rng() % 8 == 0)
        bytes += "\xEF\xBB\xBF";  // a byte order mark in front of the file
    const int pieces = 1 + int(rng() % 40);
    for (int i = 0; i < pieces; ++i) {
        if (rng() % 4 == 0)
            bytes += char(rng() % 0x80);  // any ASCII byte, controls and NUL too
        else
            bytes += kPieces[rng() % std::size(kPieces)];
    }
    return bytes;
}

std::string Latin1(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(SkimmedItem, AnswersForEveryColumnWhatTheDecodedItemAnswers)
{
    std::mt19937 rng(28018);
    int checked = 0;
    for (int file = 0; file < 3000; ++file) {
        const QByteArray bytes = GeneratedAsciiFile(rng);
        ItemReader reading(bytes);
        ItemReader skimming(bytes);
        TextItem item;
        ItemPlace place;
        while (reading.Read(item)) {
            ASSERT_TRUE(skimming.Skim(place));
            const QString& text = item.text;
            const int blank = int(text.indexOf(QLatin1Char(' ')));
            const std::string key = Latin1(blank < 0 ? text : text.left(blank));
            SCOPED_TRACE(testing::Message() << "file " << file << " item \"" << Latin1(text) << "\"");
            for (int column = 0; column <= text.size() + 3; ++column) {
                SkimmedItem skimmed(skimming, place);
                const QString own = FromColumn(text, column);
                EXPECT_EQ(skimmed.From(column), own) << "column " << column;
                EXPECT_TRUE(skimmed.TextIs(column, Latin1(own))) << "column " << column;
                EXPECT_FALSE(skimmed.TextIs(column, Latin1(own) + "x")) << "column " << column;
                if (!own.isEmpty()) {
                    EXPECT_FALSE(skimmed.TextIs(column, Latin1(own.chopped(1)))) << "column " << column;
                }
                if (column >= 1) {
                    EXPECT_TRUE(SameBits(skimmed.Val(column), ReadNumber(own))) << "column " << column;
                }
                ++checked;
            }
            if (!key.empty()) {
                EXPECT_TRUE(SkimmedItem(skimming, place).KeyIs(key));
            }
        }
        EXPECT_FALSE(skimming.Skim(place));
    }
    EXPECT_GT(checked, 10000);
}
