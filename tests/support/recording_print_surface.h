// A print surface that records every call instead of printing, and the installer
// that hands one out for every print job while a test runs:
//
//     PrintRecorder printer;                 // every OpenPrintJob records now
//     printer.failBegin = true;              // optional: the next jobs cannot start
//     ... run the printout ...
//     ASSERT_EQ(printer.jobs.size(), 1u);
//     const RecordedPrintJob& job = *printer.jobs[0];
//     EXPECT_EQ(job.pages, 2);
//     const PrintCall* t = job.FindText("Driver Information");
//     EXPECT_EQ(t->x, 7000); EXPECT_TRUE(t->font.bold);
//
// Every call records the state in effect after it (font, colours, pen, page,
// orientation), so a test checks a text's font or a line's pen on the call itself.
#pragma once

#include "platform/print_surface.h"

#include <QList>
#include <QSize>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

enum class PrintCallKind {
    Begin, NewPage, End,
    SetFont, SetColour, SetMonochrome, SetTransparent, SetBackColour, SetPen,
    Text, Line, Box, Picture
};

struct PrintCall : PrintState {  // the state in effect after the call
    PrintCallKind kind = PrintCallKind::Begin;
    int page = 0;                                   // 1 for the first page; 0 before Begin
    PageOrientation orientation = PageOrientation::Portrait;  // of that page
    int x = 0, y = 0;      // Text, Picture: top-left; Line, Box: the first point
    int x2 = 0, y2 = 0;    // Line, Box: the second point; Picture: x + width, y + height
    QString text;          // Text
    int width = 0;         // Text: its width and height in the font, in twips
    int height = 0;
    // Text: where each run of non-blank characters starts and ends, in twips from the
    // page's left.
    QList<std::pair<int, int>> words;
    bool filled = false;   // Box
    QSize imageSize;       // Picture: the picture's own size in pixels
    QSize pageSize;        // the printable size of the call's page, in twips
};

// One job's record; it outlives the surface, which the printout destroys.
struct RecordedPrintJob {
    QString name;
    QList<PrintCall> calls;
    int pages = 0;          // pages started (Begin counts the first)
    bool begun = false;     // Begin succeeded
    bool ended = false;     // End was called and succeeded

    // The calls of one kind, in order.
    QList<PrintCall> Calls(PrintCallKind kind) const;
    // The texts printed, in order (on one page when page > 0).
    QStringList Texts(int page = 0) const;
    // The first Text call printing exactly this text, or nullptr.
    const PrintCall* FindText(const QString& text) const;
    // The orientation of each page, first page first.
    QList<PageOrientation> Orientations() const;
    // The texts that do not lie whole within the printable area of their page.
    QList<PrintCall> TextsOffThePage() const;
    // The lines and boxes with an end outside the printable area of their page.
    QList<PrintCall> LinesOffThePage() const;
    // The texts with a word that reaches into the band from x - gap to x + gap of a
    // vertical line of their page that runs beside them: a text over a column's rule.
    QList<PrintCall> TextsOverRules(int gap = 0) const;
    // The texts with a word that overlaps a word of an earlier text on the same line of
    // their page (their tops less than half a text's height apart): a text run into
    // the next column.
    QList<PrintCall> TextsOverTexts() const;
    // The room a text had on its line, from left to right in twips: from the vertical
    // rule (a line or a box's side) nearest left of it that runs beside it, or from the
    // text itself where another text stands between that rule and it (or no rule
    // does), to the nearest thing right of it beside its line (a text, a rule, a
    // picture) or else the page's right edge.
    std::pair<int, int> RoomOf(const PrintCall& text) const;
};

// The width of text in twips in a font, as a recording surface measures it.
int RecordedTextWidth(const PrintFont& font, const QString& text);

class RecordingPrintSurface final : public PrintSurface {
public:
    // Portrait printable size in twips (landscape swaps them): by default A4 less a
    // quarter inch all round, as the PDF printouts have.
    static constexpr int kDefaultPageWidth = 11180;
    static constexpr int kDefaultPageHeight = 16120;

    explicit RecordingPrintSurface(std::shared_ptr<RecordedPrintJob> record,
                                   QSize portraitPage = {kDefaultPageWidth, kDefaultPageHeight},
                                   bool failBegin = false, bool failEnd = false);

    const RecordedPrintJob& Record() const { return *record_; }

    bool Begin(PageOrientation orientation) override;
    void NewPage(PageOrientation orientation) override;
    bool End() override;
    QString Destination() const override;
    int PageWidth() const override;
    int PageHeight() const override;
    void SetFont(const PrintFont& font) override;
    void SetColour(const QColor& colour) override;
    void SetMonochrome(bool monochrome) override;
    void SetTransparent(bool transparent) override;
    void SetBackColour(const QColor& colour) override;
    void SetPen(int widthPixels, PenStyle style) override;
    void Text(int x, int y, const QString& text) override;
    // Measured in the font's installed twin, as the real surface does.
    int TextWidth(const QString& text) const override;
    int TextHeight(const QString& text) const override;
    void Line(int x1, int y1, int x2, int y2) override;
    void Box(int x1, int y1, int x2, int y2, bool filled) override;
    void Picture(const QImage& image, int x, int y, int width, int height) override;

private:
    PrintCall& Add(PrintCallKind kind);

    std::shared_ptr<RecordedPrintJob> record_;
    QSize portraitPage_;
    bool failBegin_;
    bool failEnd_;
    PrintCall state_;  // the state every new call starts from
};

// Installs a factory that gives every new print job a recording surface, for the
// test's lifetime, and keeps the jobs' records in the order they were opened.
class PrintRecorder {
public:
    PrintRecorder();
    ~PrintRecorder();
    PrintRecorder(const PrintRecorder&) = delete;
    PrintRecorder& operator=(const PrintRecorder&) = delete;

    // The last job opened; there must be one.
    const RecordedPrintJob& Last() const { return *jobs.back(); }

    // Applied to the jobs opened after they are set.
    QSize portraitPage{RecordingPrintSurface::kDefaultPageWidth,
                       RecordingPrintSurface::kDefaultPageHeight};
    bool failBegin = false;  // Begin returns false
    bool failEnd = false;    // End returns false

    std::vector<std::shared_ptr<RecordedPrintJob>> jobs;
};
