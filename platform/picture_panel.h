// A picture box that texts are drawn on directly, as the race screen draws its live
// fields: each text paints its opaque background and its glyphs in the panel's
// current font and colours into an image that lies over the panel's child controls,
// at once. The drawn text reaches the screen through the event pump, never by a
// synchronous repaint: painting its rectangle paints the controls below it too, and
// under an X server a repaint waits for the server, which would hold the race's
// sensor reads back. While the run loop runs, the panels' updates are queued and the
// loop hands them to the window system one text at a time, each painted by its own
// short pump between two passes, so no paint holds a sensor read back by more than
// one text's paint, and a lap's texts all show within a few milliseconds.
// A drawn text stays until a later text covers it or the owner forgets its rectangle
// (a control below that it covered writes new contents there).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

// One text as drawn: what a recording test sees.
struct PanelText {
    QString text;
    int x = 0;
    int y = 0;
    QSize field;
    QFont font;
    QColor fore;
    QColor back;
};

class PicturePanel : public QWidget {
    Q_OBJECT
public:
    explicit PicturePanel(QWidget* parent = nullptr);

    // The panel's background, which is also each drawn text's background.
    void SetBackColor(const QColor& colour);
    QColor BackColor() const { return back_; }
    // The colour of drawn glyphs.
    void SetForeColor(const QColor& colour) { fore_ = colour; }
    QColor ForeColor() const { return fore_; }
    // The font of drawn texts is the widget's font(); these change one of its parts.
    void SetFontSizePoints(double points);
    void SetFontBold(bool bold);

    // Draws text with its top-left corner at x,y (pixels of the panel) into the field
    // of that size there and shows it before returning. The text's background covers
    // the whole field, and at least the text's own width (without the blanks at its
    // end, when a field width is given) and line height, so a shorter text leaves
    // nothing of a longer one it replaces; an empty text clears the field. An invalid
    // size is no field: the text covers its own width, blanks included. Returns the
    // rectangle it covered.
    QRect DrawText(int x, int y, const QString& text, const QSize& field);
    // Forgets what was drawn in a rectangle (pixels) or everywhere: the controls
    // below show through again.
    void Forget(const QRect& rect);
    void ForgetAll();
    // What is drawn now (transparent where nothing is).
    const QImage& Drawn() const { return image_; }

    // Tests: called with every text drawn.
    void SetTextRecorder(std::function<void(const PanelText&)> recorder);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Overlay;
    void KeepOverlayOnTop();
    void FitImage();

    QImage image_;
    QColor back_ = Qt::white;
    QColor fore_ = Qt::black;
    Overlay* overlay_ = nullptr;
    std::function<void(const PanelText&)> recorder_;
};

// While queued (the run loop), a drawn text's rectangle waits for
// ReleaseOnePanelUpdate instead of being marked for the next paint at once. Ending the
// queueing marks every waiting rectangle.
void QueuePanelUpdates(bool queue);
// Marks the oldest waiting rectangle for the next paint; false when none waits.
bool ReleaseOnePanelUpdate();
bool PanelUpdatesQueued();

// Lays out and draws the characters in a font on a scratch image as a panel draws
// its texts, so the font's glyphs are loaded before a time-critical text needs them.
// Nothing shown or drawn changes.
void PreparePanelGlyphs(const QFont& font, const QString& characters);
