// The print surface: one print job per printout, positions in twips from the top-left
// corner of the printable area, as the printouts are laid out. It prints to the
// default printer when one is set up, else into a new PDF file in the print folder
// (the program folder) and tells the operator where the file went. With the
// environment variable KESTRUN_NO_PRINTER set (tests), jobs always go to a PDF file.
// Tests install a factory that hands out a recording surface
// (tests/support/recording_print_surface.h).
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

enum class PageOrientation { Portrait, Landscape };
enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Invisible, InsideSolid };

struct PrintFont {
    QString name = QStringLiteral("Times New Roman");  // mapped to its metric twin
    double points = 12;                                // true point size on paper
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// The drawing state a job starts with, which the Set calls change.
struct PrintState {
    PrintFont font;
    QColor colour = Qt::black;      // text, lines and filled boxes
    QColor backColour = Qt::white;  // behind opaque text
    bool transparent = true;
    bool monochrome = false;
    int penWidth = 1;               // printer dots
    PenStyle penStyle = PenStyle::Solid;
};

class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    // Starts the job with the first page's orientation; false when printing cannot start.
    virtual bool Begin(PageOrientation orientation) = 0;
    // Ends the page and starts the next one with its own orientation.
    virtual void NewPage(PageOrientation orientation) = 0;
    // Ends the document; false when it could not be printed or written.
    virtual bool End() = 0;
    // Where the job went: the printer's name or the PDF file's path (after End).
    virtual QString Destination() const = 0;

    // Printable width and height of the current page in twips.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;

    virtual void SetFont(const PrintFont& font) = 0;
    virtual void SetColour(const QColor& colour) = 0;     // text and lines (default black)
    virtual void SetMonochrome(bool monochrome) = 0;      // colours and pictures in grey
    // Transparent text (the default) leaves what is under it; opaque text first
    // fills its rectangle with the back colour.
    virtual void SetTransparent(bool transparent) = 0;
    virtual void SetBackColour(const QColor& colour) = 0;  // default white
    // Line width in printer dots (one dot is 1/600 inch, 2.4 twips; 0 counts as 1).
    virtual void SetPen(int widthPixels, PenStyle style) = 0;

    // Text with its top-left corner at x, y (twips).
    virtual void Text(int x, int y, const QString& text) = 0;
    // Size of a text in the current font, in twips.
    virtual int TextWidth(const QString& text) const = 0;
    virtual int TextHeight(const QString& text) const = 0;
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    // A rectangle between two corners, outlined or filled with the current colour.
    virtual void Box(int x1, int y1, int x2, int y2, bool filled = false) = 0;
    // A picture stretched to the rectangle.
    virtual void Picture(const QImage& image, int x, int y, int width, int height) = 0;
};

using PrintSurfaceFactory = std::function<std::unique_ptr<PrintSurface>(const QString& jobName)>;

// A new print job named after the printout ("Complete Record", ...). Never null.
std::unique_ptr<PrintSurface> OpenPrintJob(const QString& jobName);
// Replaces where jobs go (tests); an empty function restores the printer.
void SetPrintSurfaceFactory(PrintSurfaceFactory factory);

// The alert sound, then why the last print job failed, titled "Error Detected": when
// no printer is set up and its PDF file could not be written, that, and the folder or
// file; otherwise "Printer Not Available".
void ReportPrinterNotAvailable(QWidget* parent = nullptr);

// The room left between a column's text and the rule at its right edge, in twips.
inline constexpr int kColumnTextGap = 40;

// The longest start of text that is at most width twips wide in the surface's font
// (the empty text when not even its first character fits).
QString TextCutToWidth(const PrintSurface& surface, const QString& text, int width);

// Text at x, y cut where it would reach the column's right edge (right, in twips) less
// kColumnTextGap: a long name never runs over the next column or off the page.
void ColumnText(PrintSurface& surface, int x, int y, const QString& text, int right);

// The text whole when it is at most width twips wide in the surface's font, else its
// longest start that fits with "…" after it.
QString TextShortenedToWidth(const PrintSurface& surface, const QString& text, int width);

// A name at x, y in a column whose right rule is at right: whole where the column holds
// it, else shortened with "…" before the column's gap.
void NameText(PrintSurface& surface, int x, int y, const QString& text, int right);

// Room kept between a table's outer rule and the edge of the printable area, for the
// pen of the rule drawn there.
inline constexpr int kTableEdgeRoom = 20;

// The right edge of a column that starts its texts at x, for a text `width` twips wide
// in it: right where the column holds it, else as far right as the text and its gap
// need, up to the printable width less kTableEdgeRoom. Never left of right.
int RightEdgeFor(const PrintSurface& surface, int x, int width, int right);

// Where a position of a layout prints when the layout's positions from first to last
// must lie within limit: the same position when last already does, else moved towards
// first in proportion, so that last lands on limit. A page wide (or tall) enough for
// the layout prints it as laid out; a narrower one narrows it from its first rule.
int FitWithin(int position, int first, int last, int limit);

// The driver table of a session's record: a captions' column, then one column a lane
// whose texts stand `inset` right of its left rule and its lane's name `nameInset`.
// As laid out the captions' column is 2100 twips wide and the lanes 1400 apart, the
// table from `left` (its left rule 50 right of it) to its last lane's right rule
// 30 + 1400 per lane right of the captions' rule.
struct RecordTable {
    int left = 0;
    int labels = 2100;          // from left to the captions' right rule
    int laneGap = 30;           // from the captions' right rule to lane 1's column
    int inset = 70;             // from a lane column's left rule to its texts
    int nameInset = 270;        // from a lane column's left rule to its lane's name
    std::vector<int> widths;    // each lane column's, from its left rule to its right
    // From left to lane i's left rule (i from 0; i = lanes gives the last right rule).
    int LaneRule(int i) const;
};

// The record table for lanes whose widest texts (driver, car, ..., in every font the
// column prints them) and lane names are that wide, and captions up to captionsWidth,
// on the surface's page: each lane column grows for its widest text, the table moving
// left to keep on the page; where that is not enough, the captions' column gives up
// its blank and the texts and the lane's name stand nearer their left rule, the name
// as near as the texts (a column that holds a driver whole holds a lane name as wide
// whole too), and lane 1's column starts at the captions' rule; where the page still
// cannot hold every lane's texts, the lanes share its width, a lane that needs less
// than its share keeping only what it needs (never less than 1400).
RecordTable PlanRecordTable(const PrintSurface& surface, int left, const std::vector<int>& widest,
                            const std::vector<int>& widestLaneName, int captionsWidth);

// A whole printout: opens the job, begins it with the first page's orientation, lets
// draw fill the pages, ends it, with the hourglass pointer meanwhile. A job that
// cannot begin or end gets ReportPrinterNotAvailable. True when it was printed.
bool RunPrintJob(const QString& jobName, PageOrientation firstPage,
                 const std::function<void(PrintSurface&)>& draw, QWidget* parent = nullptr);

// The installed font a printout's font name prints in: the metric twins of the
// fonts the printouts name ("Times New Roman" -> "Liberation Serif", "Arial" and
// "MS Sans Serif" -> "Liberation Sans", "Courier New" -> "Liberation Mono");
// any other name is kept.
QString PrintFontFamily(const QString& name);

// The folder where PDF printouts go when no printer is set up: the program folder
// (set with the data paths); empty: the program's own folder.
void SetPrintFolder(const QString& folder);
QString PrintFolder();
