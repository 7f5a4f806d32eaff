// The picture panel on a desktop scaled to 150 %: a drawn text is as sharp as the
// controls' own texts, drawn at the screen's pixels rather than enlarged from a
// picture of the panel's unscaled size (which shows every glyph blurred, as a double).
#include "platform/picture_panel.h"
#include "ui/ui_test.h"

#include <QPainter>
#include <QtTest>

class PicturePanelScaledTest : public QObject {
    Q_OBJECT
public:
    // Before the application starts: the whole process sees the desktop at 150 %.
    static void initMain() { qputenv("QT_SCALE_FACTOR", "1.5"); }

private slots:
    // The panel shows a drawn text pixel for pixel as a painter draws it at the
    // screen's pixels; a picture enlarged by 1.5 doubles every other row and column.
    void drawnTextIsDrawnAtTheScreensPixels()
    {
        PicturePanel panel;
        panel.resize(200, 40);
        panel.SetBackColor(Qt::white);
        panel.SetForeColor(Qt::black);
        QFont f = panel.font();
        f.setPixelSize(16);
        f.setStyleStrategy(QFont::NoAntialias);
        panel.setFont(f);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.devicePixelRatioF(), 1.5);

        const QRect r = panel.DrawText(4, 4, "Completed", QSize());
        const QImage shown = panel.grab(r).toImage();
        QCOMPARE(shown.width(), qRound(r.width() * 1.5));
        QImage drawn(shown.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(1.5);
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QPoint(0, QFontMetrics(f).ascent()), "Completed");
        }
        QVERIFY(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied) == drawn);
    }
};

KESTRUN_UI_TEST(PicturePanelScaledTest)
#include "picture_panel_scaled_test.moc"
