// Every window of the program, found by enumeration: the window classes in the
// program's sources are each opened by the window registry (or listed below as no
// window of their own, with the reason), and every window of the registry, filled
// with ten-character names in wide letters on eight lanes, shows each driver, car,
// team, class and lane name whole at the screens a club's laptop has.
#include "app/main_layout.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "support/caption_fit.h"
#include "support/window_registry.h"
#include "support/window_test_kit.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QtTest>

#include <memory>

namespace {

// Classes in the sources that derive from a widget class but are no window of their
// own, each with the reason.
const QMap<QString, QString> kNotWindows = {
    {"OneRowList", "a control: the one-row list the editors and sort windows hold"},
    {"PicturePanel", "a control: the picture box the race window and the graphs draw on"},
    {"PicturePanel::Overlay", "a part of the picture panel, laid over it"},
};

// The folders of the program's own sources (the tests, benchmarks and build folders
// hold no window of the program).
bool IsProgramSource(const QString& relative)
{
    static const QRegularExpression skipped("^(tests|bench|build[^/]*|\\.git|resources|scripts|udev)/");
    return !skipped.match(relative).hasMatch();
}

// Every class of the sources that derives, directly or through another class of the
// sources, from QDialog, QWidget or QMainWindow, less the classes others derive from
// (a shared base is reached through the windows built on it).
QStringList WindowClassesInSources(const QString& top)
{
    static const QRegularExpression declaration(
        "\\b(?:class|struct)\\s+([A-Za-z_][\\w:]*)\\s*(?:final\\s*)?:\\s*([^{;]*)\\{");
    static const QRegularExpression base("(?:public|protected|private)?\\s*([A-Za-z_][\\w:]*)");
    QMap<QString, QStringList> bases;
    QDirIterator files(top, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!IsProgramSource(QDir(top).relativeFilePath(path)))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = declaration.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch d = m.next();
            for (const QString& part : d.captured(2).split(QLatin1Char(','))) {
                const QRegularExpressionMatch b = base.match(part.trimmed());
                if (b.hasMatch())
                    bases[d.captured(1)] << b.captured(1);
            }
        }
    }
    QSet<QString> widgets = {"QDialog", "QWidget", "QMainWindow"};
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = bases.cbegin(); it != bases.cend(); ++it)
            for (const QString& b : it.value())
                if (widgets.contains(b) && !widgets.contains(it.key())) {
                    widgets << it.key();
                    grew = true;
                }
    }
    QStringList windows;
    for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
        if (!widgets.contains(it.key()))
            continue;
        bool sharedBase = false;
        for (auto other = bases.cbegin(); other != bases.cend(); ++other)
            sharedBase = sharedBase || other.value().contains(it.key());
        if (!sharedBase)
            windows << it.key();
    }
    windows.sort();
    return windows;
}

struct ScreenSize {
    const char* name;
    QSize size;  // in device-independent pixels, as the program sees it
};

// The screens of the walk; 1920x1080 at 150 % shows the program 1280x720 in
// device-independent pixels, fonts and twips scaled alike.
const ScreenSize kScreens[] = {
    {"800x600", {800, 600}},
    {"1366x768", {1366, 768}},
    {"1920x1080", {1920, 1080}},
    {"1920x1080 at 150 %", {1280, 720}},
};

void UseScreen(QSize screen)
{
    SetScreenSizeForTest(screen);
    ApplyScreenFlags(ScreenFlagsFor(screen * kTwipsPerPixel));
}

constexpr QChar kEllipsis(0x2026);

// A text shown in place of a name: the name cut short, or shortened with "…" without
// the whole name under the pointer. Texts of fewer than five letters are headings.
QString CutName(const QString& shown, const QString& tip, const QStringList& names)
{
    const QString text = shown.trimmed();
    const bool elided = text.endsWith(kEllipsis);
    const QString start = elided ? text.chopped(1) : text;
    if (start.size() < 5)
        return {};
    for (const QString& name : names) {
        if (start.compare(name, Qt::CaseInsensitive) == 0 || !name.startsWith(start, Qt::CaseInsensitive))
            continue;
        if (!elided)
            return QStringLiteral("\"%1\" cut to \"%2\"").arg(name, text);
        if (tip.trimmed().compare(name, Qt::CaseInsensitive) != 0)
            return QStringLiteral("\"%1\" shown as \"%2\" with \"%3\" under the pointer").arg(name, text, tip);
    }
    return {};
}

// Names that the window's grids, labels, lists and boxes show cut.
QStringList NamesCut(QWidget* window, const QStringList& names)
{
    QStringList found;
    auto check = [&](const QString& where, const QString& shown, const QString& tip) {
        if (const QString cut = CutName(shown, tip, names); !cut.isEmpty())
            found << QStringLiteral("%1: %2").arg(where, cut);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        const QString where = QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                                          w->objectName());
        const QString tip = w->toolTip().isEmpty() && w->parentWidget() ? w->parentWidget()->toolTip() : w->toolTip();
        if (auto* grid = qobject_cast<Grid*>(w)) {
            for (int r = 0; r < grid->Rows(); ++r)
                for (int c = 0; c < grid->Cols(); ++c)
                    check(QStringLiteral("%1 cell %2,%3").arg(where).arg(r).arg(c), grid->TextMatrix(r, c),
                          grid->CellToolTip(r, c));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            check(where, label->text(), tip);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            check(where, combo->currentText(), tip);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !qobject_cast<QComboBox*>(w->parentWidget())) {
            check(where, edit->text(), tip);
        }
    }
    return found;
}

// A window as wide as the screen has no room to grow into: there a grid may shorten a
// name with "…" (it shows it whole under the pointer) and a name's box may show its
// start.
bool FillsTheScreenWidth(const QWidget* window, QSize screen)
{
    constexpr int kSlack = 8;
    const int frame = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
    return window->width() + 2 * frame + kSlack >= screen.width();
}

// A finding of a box too narrow for a name it shows.
bool BoxShowsAName(const QString& finding, const QStringList& names)
{
    for (const QString& name : names)
        if (finding.contains(QStringLiteral(" shows \"%1\"").arg(name), Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

class WindowWalkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowTestKit> kit;

private slots:
    void init() { kit = std::make_unique<WindowTestKit>(); }
    void cleanup()
    {
        kit.reset();
        SetScreenSizeForTest({});
    }

    // The scan finds the program's windows, and with them a window added later: the
    // registry opens each of them.
    void everyWindowClassIsInTheRegistry()
    {
        const QStringList classes = WindowClassesInSources(QStringLiteral(KESTRUN_SOURCE_DIR));
        for (const char* known : {"Main", "Race", "Seqenhanced", "disp2_seq", "disp_points", "HO_conversion"})
            QVERIFY2(classes.contains(known), known);
        UseWidestNames(kit->folder.path());
        UseScreen({1024, 768});
        QSet<QString> reached;
        for (const auto& [title, open] : EveryWindowWithNames()) {
            const std::unique_ptr<QWidget> window = open();
            reached << QString::fromLatin1(window->metaObject()->className());
        }
        QStringList missing;
        for (const QString& name : classes)
            if (!reached.contains(name) && !kNotWindows.contains(name))
                missing << name;
        QVERIFY2(missing.isEmpty(),
                 qPrintable("window classes the registry does not open: " + missing.join(", ")));
        for (auto it = kNotWindows.cbegin(); it != kNotWindows.cend(); ++it)
            QVERIFY2(classes.contains(it.key()), qPrintable(it.key() + " is no longer in the sources"));
    }

    // Every window of the registry with the wide names in it: every name shows whole
    // (or, where nothing can grow, shortened with "…" and whole under the pointer),
    // every caption and grid cell fits, nothing is drawn over anything beside it, and
    // the window lies on the screen.
    void everyWindowShowsEveryNameWhole_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("screen");
        const auto& windows = EveryWindowWithNames();
        for (const ScreenSize& screen : kScreens)
            for (int i = 0; i < int(windows.size()); ++i)
                QTest::addRow("%s at %s", windows[size_t(i)].first, screen.name) << i << screen.size;
    }

    void everyWindowShowsEveryNameWhole()
    {
        QFETCH(int, index);
        QFETCH(QSize, screen);
        UseWidestNames(kit->folder.path());
        UseScreen(screen);
        const std::unique_ptr<QWidget> window = EveryWindowWithNames()[size_t(index)].second();
        window->show();
        const QStringList names = WidestNames();
        const bool full = FillsTheScreenWidth(window.get(), screen);
        QStringList found = NamesCut(window.get(), names);
        found += ClippedGridCells(window.get(), !full);
        found += GridCellsCutBelowOrAbove(window.get());
        // The records display lays its lane name boxes over the grid's heading row, each
        // inside its own column (checked in the display's own test).
        found += ClippedCaptions(window.get(), {.boldButtons = true})
                     .filter(QRegularExpression("^(?!QLabel Trackbox. .* runs into Grid disp_box$)"));
        found += LabelsOverFrameLines(window.get());
        // The sequence views lay their heading strip over the grid's heading row and their
        // heat scroll bar inside the grid below its rows (checked in their own test).
        static const QRegularExpression headingStrip(
            "^Grid dispbox at .* and (Grid topbox|QScrollBar HScroll1) at .* overlap$");
        for (const QString& crowded : CrowdedControls(window.get()))
            if ((!full || !BoxShowsAName(crowded, names)) && !headingStrip.match(crowded).hasMatch())
                found << crowded;
        // A window without a frame (the picture show) may cover the screen to its edges.
        if (!(window->windowFlags() & Qt::FramelessWindowHint))
            found += OffTheScreen(window.get(), screen);
        else if (!QRect(QPoint(0, 0), screen).contains(window->geometry()))
            found << QStringLiteral("the frameless window lies off the screen");
        found.removeDuplicates();
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }
};

QTEST_MAIN(WindowWalkTest)
#include "window_walk_test.moc"
