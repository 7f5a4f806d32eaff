// Alt plus an underlined letter acts at once only when one control of the window has
// that letter: each window is opened and its captions' access keys compared.
#include "app/main_window.h"
#include "core/shared.h"
#include "support/window_openers.h"
#include "support/window_test_kit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QtTest>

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

}  // namespace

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
};

QTEST_MAIN(AccessKeysTest)
#include "access_keys_test.moc"
