// The help window: opens the help document at a context's section; no document, no window.
#include "platform/window_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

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
    }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
