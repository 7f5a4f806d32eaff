// Alt plus an underlined letter acts at once only when one control of the window has
// that letter: each window is opened and its captions' access keys compared.
#include "app/main_window.h"
#include "core/shared.h"
#include "displays/laps_display.h"
#include "displays/league_displays.h"
#include "displays/position_display.h"
#include "displays/stats_display.h"
#include "displays/time_display.h"
#include "sequences/specify.h"
#include "setup/adv_setup.h"
#include "setup/class_set.h"
#include "setup/conversions.h"
#include "setup/fuel_set.h"
#include "setup/handcap.h"
#include "setup/onsetup.h"
#include "setup/perform.h"
#include "setup/pwr_set.h"
#include "setup/screen_control.h"
#include "setup/set_up.h"
#include "setup/track_handicap.h"
#include "sorts/sort_windows.h"
#include "support/message_recorder.h"
#include "support/recording_wave_player.h"
#include "support/temp_program_folder.h"
#include "viewer/disp_view.h"
#include "viewer/laps/all_laps.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The access key of a caption: the letter after a single '&' ("&&" is a plain '&').
QChar AccessKey(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

QString Caption(const QWidget* w)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(w))
        return frame->title();
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->textFormat() == Qt::RichText ? QString() : label->text();
    return {};
}

// Every access key that two or more shown controls of the window share, with their captions.
QStringList SharedAccessKeys(QWidget* window)
{
    QMap<QChar, QStringList> owners;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        const QString caption = Caption(w);
        const QChar key = AccessKey(caption);
        if (!key.isNull())
            owners[key] << QStringLiteral("\"%1\" (%2)").arg(caption, w->objectName());
    }
    QStringList found;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        if (it.value().size() > 1)
            found << QStringLiteral("%1: Alt+%2 on %3")
                         .arg(window->windowTitle(), QString(it.key()), it.value().join(", "));
    return found;
}

using Opener = std::function<std::unique_ptr<QWidget>(const QString& folder)>;

template <typename W>
Opener Plain()
{
    return [](const QString&) { return std::make_unique<W>(); };
}

}  // namespace

Q_DECLARE_METATYPE(Opener)

class AccessKeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<RecordingWavePlayer> player;

private slots:
    void init()
    {
        folder = std::make_unique<TempProgramFolder>();
        messages = std::make_unique<MessageRecorder>();
        player = std::make_unique<RecordingWavePlayer>();
    }
    void cleanup()
    {
        player.reset();
        messages.reset();
        folder.reset();
    }

    void noTwoControlsShareAnAccessKey_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("main menu") << Opener([](const QString& folder) {
            return std::unique_ptr<QWidget>(std::make_unique<Main>(folder));
        });
        QTest::newRow("offline parameter setup") << Plain<Set_up>();
        QTest::newRow("online setup") << Plain<ONSETUP>();
        QTest::newRow("power control setup") << Plain<Pwr_set>();
        QTest::newRow("performance parameters") << Plain<Perform>();
        QTest::newRow("auto timer") << Plain<Autotimer>();
        QTest::newRow("advanced setups") << Plain<adv_setup>();
        QTest::newRow("screen control") << Plain<Screen_control>();
        QTest::newRow("fuel management") << Plain<FUEL_SET>();
        QTest::newRow("class name setup") << Plain<Class_set>();
        QTest::newRow("driver handicaps") << Plain<Handcap>();
        QTest::newRow("lane handicap compensation") << Plain<Track_Handicap>();
        QTest::newRow("metric conversion") << Plain<M_Conversion>();
        QTest::newRow("imperial conversion") << Plain<I_conversion>();
        QTest::newRow("pieces conversion") << Plain<P_conversion>();
        QTest::newRow("HO conversion") << Plain<HO_conversion>();
        QTest::newRow("specify drivers") << Plain<SPECIFY>();
        QTest::newRow("league points sort") << Plain<p_sort>();
        QTest::newRow("time sort") << Plain<time_sort>();
        QTest::newRow("race position sort") << Plain<pos_sort>();
        QTest::newRow("league sort") << Plain<L_sort>();
        QTest::newRow("class sort") << Plain<C_sort>();
        QTest::newRow("drivers statistics") << Plain<Stats>();
        QTest::newRow("drivers lap sort") << Plain<Lapsort>();
        QTest::newRow("total race time sort") << Plain<Time_Total>();
        QTest::newRow("handicap sort") << Plain<auto_sort>();
        QTest::newRow("viewer filter") << Plain<v_sort>();
        QTest::newRow("offline viewer") << Plain<disp_view>();
        QTest::newRow("view all lap timing") << Plain<all_laps>();
        QTest::newRow("time display") << Plain<disp_time>();
        QTest::newRow("position display") << Plain<R_sort>();
        QTest::newRow("points display") << Plain<disp_points>();
        QTest::newRow("league display") << Plain<disp_league>();
        QTest::newRow("constructors display") << Plain<disp_cars>();
        QTest::newRow("laps display") << Plain<disp_laps>();
        QTest::newRow("statistics display") << Plain<disp_Stats>();
    }

    void noTwoControlsShareAnAccessKey()
    {
        QFETCH(Opener, open);
        const std::unique_ptr<QWidget> window = open(folder->path());
        const QStringList shared = SharedAccessKeys(window.get());
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join("\n")));
    }
};

QTEST_MAIN(AccessKeysTest)
#include "access_keys_test.moc"
