// The help window: opens the help document at a context's section; no document, no window.
#include "platform/screen.h"
#include "platform/window_support.h"
#include "track/diag_texts.h"
#include "ui/ui_test.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {
// The block whose text carries the anchor, or an invalid block.
QTextBlock AnchorBlock(const QTextDocument* doc, const QString& anchor)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return block;
        }
    }
    return {};
}
}  // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void cleanup()
    {
        if (QWidget* w = HelpWindow())
            delete w;
        SetHelpDocumentPath({});
    }

    void missingDocumentOpensNothing()
    {
        SetHelpDocumentPath(dir.filePath("absent.html"));
        ShowHelp(0);
        QVERIFY(HelpWindow() == nullptr);
    }

    void opensAtTheContextSection()
    {
        const QString path = dir.filePath("kestrun_help.html");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><body><a name=\"contents\"></a><h1>Contents</h1>"
                "<a name=\"context-12\"></a><h1>Not found</h1></body></html>");
        f.close();
        SetHelpDocumentPath(path);
        ShowHelp(12);
        QVERIFY(HelpWindow() != nullptr);
        QVERIFY(HelpWindow()->isVisible());
        auto* browser = HelpWindow()->findChild<QTextBrowser*>();
        QVERIFY(browser);
        QCOMPARE(browser->source().fragment(), QString("context-12"));
        QVERIFY(browser->toPlainText().contains("Not found"));
        QWidget* first = HelpWindow();
        ShowHelp(0);
        QCOMPARE(HelpWindow(), first);  // the same window moves to the contents
        QCOMPARE(browser->source().fragment(), QString("contents"));
        // Esc closes it.
        QVERIFY(QTest::qWaitForWindowActive(first));
        QTest::keyClick(browser, Qt::Key_Escape);
        QTRY_VERIFY(HelpWindow() == nullptr);
    }

    // The help window lies whole on the screen, title bar and frame included, opened
    // from a window low on the right of the screen; on a screen too small for its
    // usual size it shrinks to the screen.
    void liesWholeOnTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("640x400") << QSize(640, 400);
    }

    void liesWholeOnTheScreen()
    {
        QFETCH(QSize, screen);
        SetScreenSizeForTest(screen);
        QWidget owner;
        owner.setGeometry(screen.width() - 300, screen.height() - 200, 280, 160);
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        SetHelpDocumentPath(QStringLiteral(KESTRUN_SOURCE_DIR "/resources/kestrun_help.html"));
        ShowHelp(0);
        SetScreenSizeForTest({});
        QWidget* help = HelpWindow();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        const int frame = help->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, help);
        const int title = help->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, help);
        const QRect outer(help->pos(), help->size() + QSize(2 * frame, title + 2 * frame));
        QVERIFY2(QRect(QPoint(0, 0), screen).contains(outer),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height())));
        QVERIFY(help->height() > screen.height() / 2);  // still a window to read in
    }

    // The shipped document: F1 in each landed window opens its own section, with the
    // section's heading at the top of the help window (or as near as the end allows).
    void shippedDocumentOpensAtEachWindowsSection_data()
    {
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("heading");
        QTest::newRow("contents") << 0 << "contents" << "Kestrun Help: Contents";
        QTest::newRow("Main") << 1 << "context-1" << "The main menu";
        QTest::newRow("HWnotfound") << 12 << "context-12" << "Online Monitor: interface not found";
        QTest::newRow("Change_add") << 31 << "context-31" << "Base Address";
        QTest::newRow("HWFound") << 39 << "context-39" << "Online Monitor: interface found";
        QTest::newRow("Diag") << 44 << "context-44" << "Track Diagnostics";
        QTest::newRow("SPECIFY") << 28 << "context-28" << "Specify Drivers";
        QTest::newRow("Seqenhanced") << 53 << "context-53" << "Automatic Sequence Editor";
    }

    void shippedDocumentOpensAtEachWindowsSection()
    {
        QFETCH(int, context);
        QFETCH(QString, anchor);
        QFETCH(QString, heading);
        SetHelpDocumentPath(QStringLiteral(KESTRUN_SOURCE_DIR "/resources/kestrun_help.html"));
        ShowHelp(context);
        QVERIFY(HelpWindow());
        auto* browser = HelpWindow()->findChild<QTextBrowser*>();
        QVERIFY(browser);
        QVERIFY(QTest::qWaitForWindowExposed(HelpWindow()));
        QCOMPARE(browser->source().fragment(), anchor);
        const QTextBlock block = AnchorBlock(browser->document(), anchor);
        QVERIFY2(block.isValid(), qPrintable(anchor));
        QCOMPARE(block.text(), heading);
        // The section has real text: the blocks up to the next heading.
        int sectionChars = 0;
        for (QTextBlock b = block.next(); b.isValid() && b.blockFormat().headingLevel() == 0; b = b.next())
            sectionChars += b.text().size();
        QVERIFY2(sectionChars > 300, qPrintable(QString::number(sectionChars)));
        // Scrolled to it: the heading is at the top, the last section's too.
        const int top = int(browser->document()->documentLayout()->blockBoundingRect(block).top());
        const QScrollBar* bar = browser->verticalScrollBar();
        QCOMPARE(bar->value(), top);
        if (context != 0)
            QVERIFY(bar->value() > 0);  // the section is not at the top of the document
    }

    // The priority notices send the director to a help section by its heading: the
    // shipped document has that section, with the steps in it, and the sections F1
    // opens where he meets the notices (the race window, the track diagnostics) link to it.
    void realTimeAdviceIsWhereTheNoticesSendTheDirector()
    {
        QFile file(QStringLiteral(KESTRUN_SOURCE_DIR "/resources/kestrun_help.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QTextDocument doc;
        doc.setHtml(html);
        const QTextBlock block = AnchorBlock(&doc, kRealTimeHelpAnchor);
        QVERIFY(block.isValid());
        QCOMPARE(block.text(), QString(kRealTimeHelpSection));
        QString section;
        for (QTextBlock b = block.next(); b.isValid() && b.blockFormat().headingLevel() == 0; b = b.next())
            section += b.text() + '\n';
        for (const char* step : {"95-kestrun.conf", "/etc/security/limits.d/", "rtprio", "rtkit",
                                 "Lap timing: real-time priority (system limits)"})
            QVERIFY2(section.contains(step), step);
        QVERIFY(RealTimeHelpPointer().contains(QStringLiteral("\"%1\"").arg(kRealTimeHelpSection)));
        const QString link = QStringLiteral("href=\"#%1\"").arg(kRealTimeHelpAnchor);
        for (const char* context : {"context-11", "context-30", "context-44"}) {
            const int from = html.indexOf(QStringLiteral("id=\"%1\"").arg(context));
            QVERIFY2(from >= 0, context);
            const int to = html.indexOf(QRegularExpression("<h[12][ >]"), from);
            QVERIFY2(html.mid(from, to - from).contains(link), context);
        }
    }
};

KESTRUN_UI_TEST(HelpWindowTest)
#include "help_window_test.moc"
