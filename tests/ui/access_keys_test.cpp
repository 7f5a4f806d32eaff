// Alt plus an underlined letter acts at once only when one control of the window has
// that letter: each window is opened and its captions' access keys compared.
#include "app/main_layout.h"
#include "app/main_window.h"
#include "core/shared.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "support/access_keys.h"
#include "support/message_recorder.h"
#include "support/recording_wave_player.h"
#include "support/temp_program_folder.h"
#include "support/window_openers.h"
#include "support/window_test_kit.h"
#include "ui/ui_test.h"

#include <QSize>
#include <QtTest>

#include <memory>

class AccessKeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowTestKit> kit;

private slots:
    void init() { kit = std::make_unique<WindowTestKit>(); }
    void cleanup() { kit.reset(); }

    void noTwoControlsShareAnAccessKey_data()
    {
        QTest::addColumn<WindowOpener>("open");
        QTest::newRow("Main menu") << WindowOpener([this] { return std::make_unique<Main>(kit->folder.path()); });
        for (const auto& [name, open] : EveryWindow())
            QTest::newRow(name) << open;
    }

    void noTwoControlsShareAnAccessKey()
    {
        QFETCH(WindowOpener, open);
        const std::unique_ptr<QWidget> window = open();
        const QStringList shared = SharedAccessKeys(window.get());
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join("\n")));
    }

    // The race window in each of its screen layouts, on the normal and the big screen,
    // after a single race ("St&ore" beside the Edit button) and after a heat of a
    // sequence ("R&erun" and "Ma&n" beside it), its Edit button offering its options
    // or editing only.
    void raceWindowInEveryLayout_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("bigScreen");
        QTest::addColumn<bool>("sequence");
        QTest::addColumn<bool>("options");
        for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1152, 864), QSize(1280, 1024),
                                   QSize(1440, 900), QSize(1920, 1080), QSize(1280, 720), QSize(1366, 768)})
            for (const bool big : {false, true})
                for (const bool sequence : {false, true})
                    for (const bool options : {false, true})
                        QTest::addRow("%dx%d%s%s%s", screen.width(), screen.height(),
                                      big ? " big screen" : "", sequence ? " sequence" : " single race",
                                      options ? " options" : " edit")
                            << screen << big << sequence << options;
    }

    void raceWindowInEveryLayout()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, bigScreen);
        QFETCH(bool, sequence);
        QFETCH(bool, options);
        SetScreenSizeForTest(screen);
        ApplyScreenFlags(ScreenFlagsFor(screen * kTwipsPerPixel));
        const auto big = BigScreen;
        BigScreen = bigScreen ? kTrue : kFalse;
        const std::unique_ptr<QWidget> window = RaceWithEditButton(options, sequence);
        BigScreen = big;
        window->show();
        const QStringList shared = SharedAccessKeys(window.get());
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join("\n")));
    }
};

KESTRUN_UI_TEST(AccessKeysTest)
#include "access_keys_test.moc"
