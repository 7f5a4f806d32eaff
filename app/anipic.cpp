/*
 * Steps a picture label that fills the screen through a numbered series on a repeating timer.
 * Construction loads picture 0 and starts the sound and the timer; the first showEvent resets the
 * state and uses up step 0. After that a timeout raises ShowTick and TakePendingStep spends it, so
 * picture 7 comes about 42 seconds after the load and the close at 48. Key and mouse handlers can
 * cut this short.
 */
#include "app/anipic.h"

#include "core/shared.h"
#include "platform/screen.h"
#include "platform/wave_player.h"

#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

anipic::anipic(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint),
      Image1(new QLabel(this)),
      Timer1(new QTimer(this)),
      Command1(new QPushButton("Escape", this))
{
    setObjectName("anipic");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // Design size 9540 x 6270 twips; the load fits the window to the screen.
    resize(9540 / 15, 6270 / 15);
    setMouseTracking(true);

    Image1->setScaledContents(true);
    // Without tracking, a label reports movement only while a button is held, so a plain movement
    // would not end the show.
    Image1->setMouseTracking(true);
    Image1->installEventFilter(this);

    Timer1->setInterval(6000);
    connect(Timer1, &QTimer::timeout, this, &anipic::Timer1_Timer);

    Command1->setVisible(false);
    Command1->setDefault(true);
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &anipic::Command1_Click);

    anipic_Load();
}

void anipic::anipic_Load()
{
    const QSize screen = ScreenSizePixels();
    setGeometry(0, 0, screen.width(), screen.height());
    Image1->setGeometry(0, 0, screen.width(), screen.height());
    LoadPicture(0);
    StartSound(AppFolder + "opensd.wav");
    ShowFirstActivation = kTrue;
    Timer1->start();
}

void anipic::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    anipic_Activate();
}

void anipic::anipic_Activate()
{
    // Only the load raises this flag, so a later showEvent does not restart the steps.
    if (!ShowFirstActivation)
        return;
    ShowFirstActivation = kFalse;
    ShowStep = 0;
    ShowStopRequested = kFalse;
    ShowTick = kTrue;
    TakePendingStep();
}

void anipic::Timer1_Timer()
{
    ShowTick = kTrue;
    if (ShowStopRequested) {
        Timer1->stop();
        close();
        return;
    }
    TakePendingStep();
}

void anipic::Command1_Click()
{
    ShowStopRequested = kTrue;
}

void anipic::TakePendingStep()
{
    if (!ShowTick || !isVisible())
        return;
    // The tick is spent before the step runs, so one timeout cannot advance two steps. Step 0 only
    // counts, as its picture is there from the load.
    ShowTick = kFalse;
    const int step = ShowStep;
    ++ShowStep;
    if (step >= 1 && step <= 7) {
        LoadPicture(step);
    } else if (step >= 8) {
        Timer1->stop();
        close();
    }
}

void anipic::LoadPicture(int number)
{
    QImage picture;
    if (picture.load(AppFolder + QString("pic%1.jpg").arg(number)) && !picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(picture));
}

void anipic::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Timer1->stop();
        close();
        break;
    default:
        break;
    }
    event->accept();
}

void anipic::mouseMoveEvent(QMouseEvent* event)
{
    Timer1->stop();
    close();
    event->accept();
}

void anipic::mousePressEvent(QMouseEvent* event)
{
    ShowStopRequested = kTrue;
    Timer1->stop();
    event->accept();
}

bool anipic::eventFilter(QObject* watched, QEvent* event)
{
    // The picture covers the window: its mouse events are the window's.
    if (watched == Image1) {
        // The handlers read no coordinates, so the label's event can be passed on unchanged;
        // returning true keeps it from the label.
        if (event->type() == QEvent::MouseMove) {
            mouseMoveEvent(static_cast<QMouseEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            mousePressEvent(static_cast<QMouseEvent*>(event));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
