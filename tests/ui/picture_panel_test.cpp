// The picture panel: drawn texts lie over the panel's child controls, opaque, until
// their rectangle is forgotten; they reach the screen through the event pump, and
// while the updates are queued one text at a time.
#include "platform/picture_panel.h"
#include "ui/ui_test.h"

#include <QLabel>
#include <QPaintEvent>
#include <QtTest>

namespace {
// The rectangles painted on any widget inside the panel.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* panel)
    {
        for (QWidget* w : panel->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    QList<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects << static_cast<QPaintEvent*>(event)->rect();
        return false;
    }
};
}  // namespace

class PicturePanelTest : public QObject {
    Q_OBJECT
private slots:
    void textLiesOverTheChildrenUntilForgotten();
    void recorderSeesTheFontAndColours();
    void textReachesTheScreenThroughTheEventPump();
    void queuedTextsReachTheScreenOneAtATime();
};

void PicturePanelTest::textLiesOverTheChildrenUntilForgotten()
{
    PicturePanel panel;
    panel.resize(200, 60);
    panel.SetBackColor(QColor(255, 255, 0));
    panel.SetForeColor(Qt::black);
    auto* child = new QLabel(&panel);  // a control created after the overlay
    child->setGeometry(0, 0, 200, 60);
    child->setAutoFillBackground(true);
    QPalette p = child->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 255));
    child->setPalette(p);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    const QRect r = panel.DrawText(10, 10, "MMMM    ", QSize());
    QVERIFY(r.width() > 40);
    QImage shown = panel.grab().toImage();
    QCOMPARE(shown.pixelColor(r.right() - 2, r.center().y()), QColor(255, 255, 0));  // text background
    QCOMPARE(shown.pixelColor(150, 50), QColor(0, 0, 255));                          // the child

    panel.Forget(r);
    shown = panel.grab().toImage();
    QCOMPARE(shown.pixelColor(r.right() - 2, r.center().y()), QColor(0, 0, 255));

    panel.DrawText(10, 10, "x", QSize());
    panel.ForgetAll();
    QCOMPARE(panel.Drawn().pixelColor(12, 14).alpha(), 0);
}

void PicturePanelTest::recorderSeesTheFontAndColours()
{
    PicturePanel panel;
    panel.resize(100, 40);
    QList<PanelText> seen;
    panel.SetTextRecorder([&seen](const PanelText& t) { seen << t; });
    panel.SetFontSizePoints(12);
    panel.SetFontBold(true);
    panel.SetForeColor(QColor(0, 192, 0));
    panel.DrawText(3, 4, "Go", QSize());
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].text, QString("Go"));
    QCOMPARE(seen[0].x, 3);
    QCOMPARE(seen[0].y, 4);
    QCOMPARE(seen[0].font.pixelSize(), 16);
    QVERIFY(seen[0].font.bold());
    QCOMPARE(seen[0].fore, QColor(0, 192, 0));
    // Drawn before the panel was ever shown: kept.
    QCOMPARE(panel.Drawn().pixelColor(4, 5).alpha(), 255);
}

void PicturePanelTest::textReachesTheScreenThroughTheEventPump()
{
    PicturePanel panel;
    panel.resize(200, 60);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    PaintLog log(&panel);
    const QRect r = panel.DrawText(10, 10, "12.345  ", QSize());
    // Drawn into the picture at once, but nothing painted inside the call.
    QCOMPARE(panel.Drawn().pixelColor(r.topLeft()).alpha(), 255);
    QVERIFY(log.rects.isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(!log.rects.isEmpty());
}

void PicturePanelTest::queuedTextsReachTheScreenOneAtATime()
{
    PicturePanel panel;
    panel.resize(300, 60);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    PaintLog log(&panel);
    QueuePanelUpdates(true);
    const QRect first = panel.DrawText(0, 0, "1", QSize());
    const QRect second = panel.DrawText(100, 30, "2", QSize());
    panel.DrawText(0, 0, "3", QSize());  // the first field again, before it was shown
    QCoreApplication::processEvents();
    QVERIFY(log.rects.isEmpty());
    QVERIFY(PanelUpdatesQueued());

    QVERIFY(ReleaseOnePanelUpdate());
    QCoreApplication::processEvents();
    QVERIFY(!log.rects.isEmpty());
    for (const QRect& painted : log.rects)
        QVERIFY(!painted.intersects(second));
    log.rects.clear();
    QVERIFY(ReleaseOnePanelUpdate());
    QCoreApplication::processEvents();
    QVERIFY(!log.rects.isEmpty());
    for (const QRect& painted : log.rects)
        QVERIFY(!painted.intersects(first));
    QVERIFY(!ReleaseOnePanelUpdate());
    QVERIFY(!PanelUpdatesQueued());

    // Ending the queueing hands every waiting text over.
    panel.DrawText(200, 0, "4", QSize());
    QueuePanelUpdates(false);
    QVERIFY(!PanelUpdatesQueued());
}

KESTRUN_UI_TEST(PicturePanelTest)
#include "picture_panel_test.moc"
