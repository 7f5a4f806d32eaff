// The start-up picture show: a borderless window over the whole screen shows
// "pic0.jpg" to "pic7.jpg" from the program folder, one every six seconds, while
// "opensd.wav" plays on the main window's wave player. Esc, Enter or a movement of
// the mouse ends it at once; a mouse button press stops the pictures, and the next
// key or movement ends it. A picture that is missing or unreadable leaves the
// previous one on the screen.
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

class anipic : public QDialog {
    Q_OBJECT
public:
    explicit anipic(QWidget* parent = nullptr);

    // Controls.
    QLabel* Image1;         // stretches its picture to its own size
    QTimer* Timer1;         // 6000 ms; started by the load
    QPushButton* Command1;  // "Escape": invisible

    // The show's state (-1/0 flags and the next step).
    int16_t ShowFirstActivation = 0;
    int16_t ShowStep = 0;
    int16_t ShowTick = 0;
    int16_t ShowStopRequested = 0;

    // Handlers; public so a test can step the timer by hand.
    void anipic_Load();
    void anipic_Activate();
    void Timer1_Timer();
    void Command1_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the pending step when a tick has come: steps 1 to 7 show their picture,
    // step 8 ends the show.
    void TakePendingStep();
    void LoadPicture(int number);
};
