/*
 * Maps four Windows font families to their Liberation twins from one table, which serves both Qt's
 * program-wide substitution list and the direct lookup by name, and builds fonts of a given point
 * size.
 */
#include "platform/fonts.h"

#include "platform/twips.h"

#include <QFont>
#include <QStringList>

namespace {
struct StandIn {
    const char* family;
    const char* standIn;
};

constexpr StandIn kStandIns[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"MS Sans Serif", "Liberation Sans"},
};
}  // namespace

void InstallFontSubstitutes()
{
    for (const StandIn& s : kStandIns) {
        const QString family = QString::fromLatin1(s.family);
        const QString standIn = QString::fromLatin1(s.standIn);
        // First in the list, ahead of whatever the desktop's configuration offers.
        QStringList list = QFont::substitutes(family);
        list.removeAll(standIn);
        list.prepend(standIn);
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, list);
    }
}

QString MetricTwin(const QString& family)
{
    const QString trimmed = family.trimmed();
    for (const StandIn& s : kStandIns) {
        if (trimmed.compare(QLatin1String(s.family), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.standIn);
    }
    return trimmed;
}

QFont PointFont(const QString& family, double points, bool bold, bool italic)
{
    QFont font(family);
    SetFontPoints(font, points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
