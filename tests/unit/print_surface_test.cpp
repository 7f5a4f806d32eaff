/*
 * Runs print jobs two ways: into a recorder that keeps each drawing call with the state in effect,
 * and into real PDF files that the poppler tools read back. A job is opened, begun, drawn on and
 * ended; RunPrintJob does this around a drawing function, while some tests take the steps
 * themselves. The recorders, the alert counter and the fixed clock act through their lifetime, so
 * they are created before the job they are to catch. Positions and sizes are in twips, 20 to a
 * point.
 */
#include "platform/print_surface.h"
#include "platform/window_support.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/recording_print_surface.h"
#include "support/temp_program_folder.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {


// A page with one call of every kind.
void DrawEveryKind(PrintSurface& p)
{
    // The settings come before the first drawing call because a recorded call carries the state in
    // effect when it was made; a setting moved below the text would be missing from that text's
    // record.
    p.SetMonochrome(true);
    p.SetFont({"Arial", 16, true, false, true});
    p.SetColour(Qt::red);
    p.SetBackColour(Qt::yellow);
    p.SetTransparent(false);
    p.SetPen(2, PenStyle::Dash);
    p.Text(3300, 1630, "View Printed on");
    p.Line(3000, 2500, 8500, 2500);
    p.Box(100, 200, 300, 400, true);
    // The picture has 40 x 20 pixels but is drawn 4000 x 2000 twips large, so the pixel size and
    // the printed size can be told apart in the record.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    p.Picture(picture, 500, 600, 4000, 2000);
    p.NewPage(PageOrientation::Landscape);
    p.Text(7000, 1000, "Driver Information");
}

// Counts alert sounds while it lives. The hook holds this object's address, so the destructor
// takes the hook out, and a copy would not receive the counts.
struct AlertCounter {
    AlertCounter() { SetAlertSoundHook([this] { ++alerts; }); }
    ~AlertCounter() { SetAlertSoundHook({}); }
    int alerts = 0;
};

QString RunTool(const QString& program, const QStringList& args)
{
    // Only the standard output comes back. A tool that is not installed gives an empty text rather
    // than an error, and one still running after 30 s gives what it has written so far, so callers
    // have to check the content.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool HavePoppler()
{
    // Covers the two tools the PDF test cannot do without; pdffonts is looked up separately where
    // it is used.
    return !QStandardPaths::findExecutable("pdftotext").isEmpty()
           && !QStandardPaths::findExecutable("pdfinfo").isEmpty();
}

// The starting values mean "not found": real pages count from 1, so page 0 matches no expected
// place.
struct Word {
    double xMin = -1, yMin = -1;
    int page = 0;
};

// The first word of that text in pdftotext's box list, with its page (points from
// the page's top-left corner).
Word FindWord(const QString& bboxHtml, const QString& text)
{
    // One pattern matches both page starts and words, so the matches come in document order and
    // the pages can be counted along the way. Page starts leave the three captured groups empty.
    static const QRegularExpression pageOrWord(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
    Word w;
    int page = 0;
    for (auto it = pageOrWord.globalMatch(bboxHtml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        // The whole word must match, and pdftotext lists words one by one, so a text with a blank
        // in it would not be found. The first match wins, which is why the PDF test prints a
        // different word at each place.
        if (m.captured(3) == text) {
            w.xMin = m.captured(1).toDouble();
            w.yMin = m.captured(2).toDouble();
            w.page = page;
            return w;
        }
    }
    return w;
}

}  // namespace

TEST(RecordingPrintSurface, RecordsEveryKindOfCallWithTheStateInEffect)
{
    // The recorder has to exist before the job is opened, since it is what makes the job a
    // recorded one.
    PrintRecorder printer;
    ASSERT_TRUE(RunPrintJob("Complete Record", PageOrientation::Portrait, DrawEveryKind));
    ASSERT_EQ(printer.jobs.size(), 1u);
    const RecordedPrintJob& job = printer.Last();
    EXPECT_EQ(job.name, "Complete Record");
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(job.pages, 2);
    EXPECT_EQ(job.Orientations(),
              (QList<PageOrientation>{PageOrientation::Portrait, PageOrientation::Landscape}));

    const PrintCall* viewed = job.FindText("View Printed on");
    ASSERT_NE(viewed, nullptr);
    EXPECT_EQ(viewed->page, 1);
    EXPECT_EQ(viewed->x, 3300);
    EXPECT_EQ(viewed->y, 1630);
    EXPECT_EQ(viewed->font.name, "Arial");
    EXPECT_EQ(viewed->font.points, 16);
    EXPECT_TRUE(viewed->font.bold);
    EXPECT_TRUE(viewed->font.underline);
    EXPECT_FALSE(viewed->font.italic);
    EXPECT_EQ(viewed->colour, QColor(Qt::red));
    EXPECT_EQ(viewed->backColour, QColor(Qt::yellow));
    EXPECT_FALSE(viewed->transparent);
    EXPECT_TRUE(viewed->monochrome);

    const QList<PrintCall> lines = job.Calls(PrintCallKind::Line);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ((QList<int>{lines[0].x, lines[0].y, lines[0].x2, lines[0].y2}),
              (QList<int>{3000, 2500, 8500, 2500}));
    EXPECT_EQ(lines[0].penWidth, 2);
    EXPECT_EQ(lines[0].penStyle, PenStyle::Dash);

    const QList<PrintCall> boxes = job.Calls(PrintCallKind::Box);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].filled);
    EXPECT_EQ((QList<int>{boxes[0].x, boxes[0].y, boxes[0].x2, boxes[0].y2}),
              (QList<int>{100, 200, 300, 400}));

    const QList<PrintCall> pictures = job.Calls(PrintCallKind::Picture);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].imageSize, QSize(40, 20));
    // A picture is drawn by position and size but recorded by its two corners: 500 + 4000 = 4500
    // and 600 + 2000 = 2600. Lines and boxes already pass their second corner.
    EXPECT_EQ((QList<int>{pictures[0].x, pictures[0].y, pictures[0].x2, pictures[0].y2}),
              (QList<int>{500, 600, 4500, 2600}));

    const PrintCall* driver = job.FindText("Driver Information");
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->page, 2);
    EXPECT_EQ(driver->orientation, PageOrientation::Landscape);
    // The argument limits the texts to page 1, so the landscape page's text must not appear here.
    EXPECT_EQ(job.Texts(1), QStringList{"View Printed on"});
}

TEST(RecordingPrintSurface, PageSizeFollowsTheOrientation)
{
    PrintRecorder printer;
    // A size other than the default shows that the job takes its page from the recorder; landscape
    // swaps the two sides.
    printer.portraitPage = QSize(11520, 15120);
    auto job = OpenPrintJob("Sheet");
    ASSERT_TRUE(job->Begin(PageOrientation::Portrait));
    EXPECT_EQ(job->PageWidth(), 11520);
    EXPECT_EQ(job->PageHeight(), 15120);
    job->NewPage(PageOrientation::Landscape);
    EXPECT_EQ(job->PageWidth(), 15120);
    EXPECT_EQ(job->PageHeight(), 11520);
    job->SetFont({"Times New Roman", 12});
    const int narrow = job->TextWidth("ii");
    // In a proportional font four wide letters take far more than twice the room of two narrow
    // ones, so a measure that only counts characters would fail: it would give exactly twice.
    EXPECT_GT(job->TextWidth("WWWW"), 2 * narrow);
    EXPECT_GT(job->TextHeight("X"), 200);  // 12 points are 240 twips of type
    EXPECT_LT(job->TextHeight("X"), 400);
}

TEST(PrintFailure, BeginOrEndFailingGivesTheMessageAndTheWindowStaysUsable)
{
    // The first pass fails before anything is drawn, the second after the page is drawn; the
    // operator must see the same message either way.
    for (const bool atBegin : {true, false}) {
        PrintRecorder printer;
        printer.failBegin = atBegin;
        printer.failEnd = !atBegin;
        MessageRecorder messages;
        AlertCounter alert;

        QWidget window;
        // The button is declared after its parent window, so it is destroyed first and leaves the
        // window's child list. The other way round, the window would delete a button that lives on
        // the stack.
        QPushButton print("&Print", &window);
        int printed = 0;
        QObject::connect(&print, &QPushButton::clicked, [&] {
            if (RunPrintJob("Complete Record", PageOrientation::Portrait,
                            [](PrintSurface& p) { p.Text(0, 0, "x"); }, &window))
                ++printed;
        });
        window.show();
        // The click runs the whole job before it returns, so the results can be checked at once.
        print.click();

        ASSERT_EQ(messages.boxes.size(), 1) << "at begin " << atBegin;
        EXPECT_EQ(messages.boxes[0].text, "Printer Not Available");
        EXPECT_EQ(messages.boxes[0].title, "Error Detected");
        EXPECT_EQ(alert.alerts, 1);
        EXPECT_EQ(printed, 0);
        // A job that cannot begin never reaches its drawing function, while one that fails at the
        // end has already recorded its text.
        EXPECT_EQ(printer.Last().Texts().size(), atBegin ? 0 : 1);
        // The window is as it was: visible, enabled, the normal pointer back.
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(print.isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // The same window and button print again once the printer works, and the message count
        // stays at 1 because success shows no box here.
        printer.failBegin = printer.failEnd = false;
        print.click();
        EXPECT_EQ(printed, 1);
        EXPECT_EQ(messages.boxes.size(), 1);
        EXPECT_TRUE(printer.Last().ended);
    }
}

TEST(PdfPrintout, NoPrinterWritesACompleteRecordIntoTheProgramFolder)
{
    if (!HavePoppler())
        GTEST_SKIP() << "pdftotext/pdfinfo (poppler-utils) not installed";
    TempProgramFolder folder;
    // The fixed time makes the file name predictable: 14 March 2026, 19:05:07 becomes 2026-03-14
    // 190507.
    FixedWallClock clock(2026, 3, 14, 19, 5, 7);
    MessageRecorder messages;

    int portraitWidth = 0, landscapeWidth = 0, portraitHeight = 0;
    const bool printed = RunPrintJob("Complete Record", PageOrientation::Portrait,
                                     [&](PrintSurface& p) {
        // The page size is taken inside the drawing function because the surface is at hand only
        // while the job runs; it is read again after the turn to landscape.
        portraitWidth = p.PageWidth();
        portraitHeight = p.PageHeight();
        p.SetMonochrome(true);
        p.SetFont({"Times New Roman", 16});
        p.Text(3300, 1630, "Viewed");
        p.SetPen(2, PenStyle::Solid);
        p.Line(3000, 2500, 8500, 2500);
        p.Box(3000, 2500, 8500, 5200);
        p.NewPage(PageOrientation::Landscape);
        landscapeWidth = p.PageWidth();
        p.SetFont({"Times New Roman", 16, true});
        p.Text(7000, 1000, "Driver");
        p.SetFont({"Courier New", 11});
        p.Text(1900, 3000, "Lane");
    });
    ASSERT_TRUE(printed);
    EXPECT_LT(portraitWidth, portraitHeight);
    EXPECT_EQ(landscapeWidth, portraitHeight);
    // The recording surface's default page is the PDF printout's A4 page (US Letter
    // where the regional settings measure in inches).
    if (QLocale::system().measurementSystem() != QLocale::ImperialUSSystem) {
        EXPECT_EQ(portraitWidth, RecordingPrintSurface::kDefaultPageWidth);
        EXPECT_EQ(portraitHeight, RecordingPrintSurface::kDefaultPageHeight);
    }

    const QStringList pdfs = QDir(folder.path()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(pdfs[0], "Complete Record 2026-03-14 190507.pdf");
    const QString pdf = folder.file(pdfs[0]);
    // The operator is told where the printout went.
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(messages.boxes[0].text.contains(pdf)) << messages.boxes[0].text.toStdString();

    // With a page range, pdfinfo prints a size line for each page; without one it gives a single
    // size, and the turned second page could not be checked.
    const QString info = RunTool("pdfinfo", {"-f", "1", "-l", "2", pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+2\b)"))) << info.toStdString();
    const auto size = [&](int page) {
        // A page line that is missing gives a size of 0 x 0, which fails both the portrait and the
        // landscape comparison.
        const auto m = QRegularExpression(QString(R"(Page\s+%1 size:\s+([\d.]+) x ([\d.]+))")
                                              .arg(page)).match(info);
        return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    };
    EXPECT_LT(size(1).width(), size(1).height()) << "first page portrait";
    EXPECT_GT(size(2).width(), size(2).height()) << "second page landscape";

    // Texts at their places: twips / 20 points from the printable area's corner,
    // which lies a quarter inch (18 points) in from the paper's.
    const QString boxes = RunTool("pdftotext", {"-bbox", pdf, "-"});
    // For example, Viewed at 3300, 1630 is expected at 18 + 165 = 183 points across and 18 + 81.5
    // = 99.5 points down.
    const struct { const char* text; int page; int x, y; } places[] = {
        {"Viewed", 1, 3300, 1630}, {"Driver", 2, 7000, 1000}, {"Lane", 2, 1900, 3000}};
    for (const auto& place : places) {
        const Word w = FindWord(boxes, place.text);
        EXPECT_EQ(w.page, place.page) << place.text;
        EXPECT_NEAR(w.xMin, 18 + place.x / 20.0, 2.0) << place.text;
        // The word's box starts at the top of the type, within a few points of the
        // text's top-left corner.
        EXPECT_NEAR(w.yMin, 18 + place.y / 20.0, 4.0) << place.text;
    }
    // The printout's fonts print in their metric twins.
    const QString fonts = RunTool("pdffonts", {pdf});
    // Without pdffonts the list above is empty, so the font checks are left out instead of
    // failing. Names inside a PDF have no blanks and may carry a subset prefix, hence the search
    // for a part of the text.
    if (!QStandardPaths::findExecutable("pdffonts").isEmpty()) {
        EXPECT_TRUE(fonts.contains("LiberationSerif")) << fonts.toStdString();
        EXPECT_TRUE(fonts.contains("LiberationMono")) << fonts.toStdString();
    }
}

TEST(PdfPrintout, ANewJobNeverOverwritesAnEarlierFile)
{
    TempProgramFolder folder;
    // The clock stands still, so both jobs ask for the same file name and the second has to take
    // the number (2).
    FixedWallClock clock(2026, 3, 14, 19, 5, 7);
    MessageRecorder messages;
    QStringList destinations;
    for (const char* text : {"first", "second"}) {
        auto job = OpenPrintJob("Complete Record");
        ASSERT_TRUE(job->Begin(PageOrientation::Portrait));
        job->Text(0, 0, text);
        ASSERT_TRUE(job->End());
        // The destination is read after End, while the job still exists; the job itself goes at
        // the end of each pass.
        destinations.append(job->Destination());
    }
    EXPECT_EQ(destinations[0], folder.file("Complete Record 2026-03-14 190507.pdf"));
    EXPECT_EQ(destinations[1], folder.file("Complete Record 2026-03-14 190507 (2).pdf"));
    EXPECT_EQ(QDir(folder.path()).entryList({"*.pdf"}, QDir::Files).size(), 2);
    const QByteArray first = folder.read("Complete Record 2026-03-14 190507.pdf");
    EXPECT_TRUE(first.startsWith("%PDF"));
}

TEST(PdfPrintout, AJobDroppedWithoutEndLeavesNoFile)
{
    TempProgramFolder folder;
    {
        // The inner block destroys the job before the folder is checked, which is the moment an
        // unfinished printout has to be gone.
        auto job = OpenPrintJob("Complete Record");
        ASSERT_TRUE(job->Begin(PageOrientation::Portrait));
        job->Text(0, 0, "never ended");
    }
    // Files of any name are listed, not just PDFs, so a leftover under a temporary name would be
    // noticed too.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

// No printer and a folder that takes no PDF file (missing, or a file where the folder
// should be; a read-only folder refuses the same way): the message says that the PDF
// could not be written, and where, in place of "Printer Not Available".
TEST(PdfPrintout, AFolderThatTakesNoFileSaysThePdfCouldNotBeWrittenAndWhere)
{
    TempProgramFolder folder;
    // An ordinary file serves as the second bad folder: the path exists, but nothing can be
    // created below it.
    folder.write("plain file", "x");
    for (const QString& where : {folder.file("missing/folder"), folder.file("plain file")}) {
        SetPrintFolder(where);
        MessageRecorder messages;
        AlertCounter alert;
        EXPECT_FALSE(RunPrintJob("Complete Record", PageOrientation::Portrait,
                                 [](PrintSurface& p) { p.Text(0, 0, "x"); }));
        ASSERT_EQ(messages.boxes.size(), 1);
        EXPECT_EQ(messages.boxes[0].text,
                  "No printer is set up, and the printout could not be written as a PDF file to\n"
                      + QDir::toNativeSeparators(where));
        EXPECT_EQ(messages.boxes[0].title, "Error Detected");
        EXPECT_EQ(alert.alerts, 1);
        // A failed job must not create the missing folder on its way.
        EXPECT_FALSE(QDir(folder.file("missing")).exists());
    }
    // The next job starts afresh: a printer that fails is "Printer Not Available" again.
    PrintRecorder printer;
    printer.failBegin = true;
    MessageRecorder messages;
    // The drawing function can be left empty because a failing begin stops the job before it is
    // called.
    EXPECT_FALSE(RunPrintJob("Complete Record", PageOrientation::Portrait, {}));
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0].text, "Printer Not Available");
}

TEST(PrintFonts, NamedFontsPrintInTheirMetricTwins)
{
    // The name is matched without regard to case, and a font that has no twin in the table keeps
    // its own name, as DejaVu Sans does.
    const struct { const char* name; const char* twin; } table[] = {
        {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},      {"MS Sans Serif", "Liberation Sans"},
        {"times new roman", "Liberation Serif"}, {"DejaVu Sans", "DejaVu Sans"}};
    for (const auto& row : table)
        EXPECT_EQ(PrintFontFamily(row.name), row.twin) << row.name;
}

TEST(PrintFonts, TheRecordingSurfaceMeasuresTextsAsThePrinterDoes)
{
    TempProgramFolder folder;
    // Opened before any recorder exists, so this is the program's own printing surface and the
    // yardstick for the recorded one.
    auto real = OpenPrintJob("Measure");  // not begun: no file is made
    std::unique_ptr<PrintSurface> recorded;
    {
        PrintRecorder printer;
        // The surface is used after its recorder has gone, so measuring texts must not reach back
        // to the recorder.
        recorded = OpenPrintJob("Measure");
    }
    const PrintFont fonts[] = {{"Times New Roman", 11}, {"Arial", 16, true},
                               {"Courier New", 8.25, false, true}};
    for (const PrintFont& font : fonts) {
        real->SetFont(font);
        recorded->SetFont(font);
        for (const QString text : {"Driver Information", "1234567890", "W"}) {
            const int width = real->TextWidth(text);
            EXPECT_GT(width, 0);
            // The allowance is 4 twips plus a fiftieth of the width: a text 1000 twips wide may
            // differ by 24.
            EXPECT_NEAR(recorded->TextWidth(text), width, 4 + width / 50)
                << font.name.toStdString() << " " << text.toStdString();
        }
        EXPECT_NEAR(recorded->TextHeight("X"), real->TextHeight("X"), 12)
            << font.name.toStdString();
    }
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}
