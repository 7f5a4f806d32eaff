/*
 * Turns drawing calls given in twips into painting on a QPrinter, and fits texts and tables to the
 * page. A job comes from the installed factory if that hands one out, else it prints on the
 * default printer or, without one, into a reserved PDF file. Begin comes first, then drawing and
 * NewPage, then End; drawing outside that span does nothing, while fonts, colours and text
 * measuring work at any time. Why a PDF job failed is kept in shared static text, which the report
 * to the operator reads later. The fitting functions measure through the surface interface alone,
 * so they serve a test's surface as well. The shared statics have no lock.
 */
#include "platform/print_surface.h"

#include "platform/fonts.h"

#include "platform/messagebox.h"
#include "platform/wall_clock.h"
#include "platform/window_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kPenDotsPerInch = 600.0;  // a pen width counts dots of this printer
constexpr double kPdfMarginMm = 6.35;      // a quarter inch, as a laser printer leaves

PrintSurfaceFactory& Factory()
{
    // Built at the first call, so it can be set even while other static objects are still being
    // constructed.
    static PrintSurfaceFactory factory;
    return factory;
}

// Why the last job opened failed, when its PDF file could not be written; empty
// otherwise (each new job clears it).
QString& FailureText()
{
    static QString text;
    return text;
}

// The message of a PDF printout that could not be written to where.
void NotePdfNotWritten(const QString& where)
{
    FailureText() = QStringLiteral("No printer is set up, and the printout could not be written as a "
                                   "PDF file to\n")
                    + QDir::toNativeSeparators(where);
}

QString& FolderSetting()
{
    static QString folder;
    return folder;
}

bool PrinterIgnored()
{
    // Unset, empty and exactly "0" leave the printer in use; any other value, even "no", ignores
    // it.
    const QByteArray v = qgetenv("KESTRUN_NO_PRINTER");
    return !v.isEmpty() && v != "0";
}

// A part of a file name from the job name: letters, digits, blanks, '-' and '_' only.
QString FileNamePart(const QString& jobName)
{
    QString part;
    // Goes by UTF-16 units: "Heat 1/2: A" becomes "Heat 1_2_ A", and a character outside the basic
    // plane becomes two underscores.
    for (const QChar c : jobName)
        part += (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_') ? c : u'_';
    part = part.trimmed();
    return part.isEmpty() ? QStringLiteral("Printout") : part.left(80);
}

// Reserves a new PDF file in the folder (created empty, never an existing name).
// Empty when the folder takes no new file.
QString ReservePdfFile(const QString& folder, const QString& jobName)
{
    // The time goes to the second, as in "Scores 2024-05-01 143005.pdf"; a second job of that name
    // within the same second gets " (2)".
    const QString base = folder + u'/' + FileNamePart(jobName) + u' '
                         + WallClockNow().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    for (int n = 1; n <= 9999; ++n) {
        const QString path =
            base + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QStringLiteral(".pdf");
        QFile file(path);
        // NewOnly makes the test and the creation one step, so two programs cannot reserve the
        // same name. The empty file stays behind when the QFile closes and holds the name until
        // the printer writes it.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // exists() follows links, so a link to a missing target counts as absent although its name
        // is taken; isSymLink catches that case, and the next number is tried.
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return {};  // not taken, yet not creatable: the folder refuses new files
    }
    return {};
}

Qt::PenStyle QtPenStyle(PenStyle style)
{
    switch (style) {
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Invisible: return Qt::NoPen;
    // InsideSolid has no Qt counterpart and is drawn as a plain solid line.
    case PenStyle::Solid:
    case PenStyle::InsideSolid: break;
    }
    return Qt::SolidLine;
}

QPageLayout::Orientation QtOrientation(PageOrientation o)
{
    return o == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A job on the default printer, or into a new PDF file when there is none.
class PagePrintSurface final : public PrintSurface {
public:
    // A null printer info is what selects the PDF file. toPdf_ is read while printer_ is being
    // made, so it must stay declared before it.
    PagePrintSurface(const QString& jobName, const QPrinterInfo& printer)
        : jobName_(jobName),
          toPdf_(printer.isNull()),
          printer_(toPdf_ ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                          : std::make_unique<QPrinter>(printer, QPrinter::HighResolution))
    {
        printer_->setDocName(jobName);
        printer_->setCreator(QStringLiteral("Kestrun"));
        // Puts the painter's origin at the corner of the printable area, not of the paper; the
        // twip positions count from there.
        printer_->setFullPage(false);
        if (toPdf_) {
            printer_->setOutputFormat(QPrinter::PdfFormat);
            const bool letter = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
            printer_->setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
            printer_->setPageMargins(QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm,
                                               kPdfMarginMm),
                                     QPageLayout::Millimeter);
        }
        // Fills font_ from the default state, so that measuring works before the caller sets a
        // font.
        SetFont(state_.font);
    }

    // A job dropped without End is abandoned: nothing printed, no file left.
    ~PagePrintSurface() override
    {
        if (painter_.isActive()) {
            // The abort must come before the painter ends, since ending it would finish the
            // document and send it.
            printer_->abort();
            painter_.end();
            Discard();
        }
    }

    bool Begin(PageOrientation orientation) override
    {
        // A surface serves one job: once End has run, even without success, it cannot begin again.
        if (painter_.isActive() || ended_)
            return false;
        if (toPdf_) {
            const QString folder = PrintFolder();
            pdfPath_ = ReservePdfFile(folder, jobName_);
            if (pdfPath_.isEmpty()) {
                NotePdfNotWritten(folder);
                return false;
            }
            printer_->setOutputFileName(pdfPath_);
        }
        // Both settings must be made before the painter starts. Monochrome reaches the printer's
        // own colour mode only if set by now; set later, it still greys the inks and pictures
        // drawn.
        printer_->setPageOrientation(QtOrientation(orientation));
        printer_->setColorMode(state_.monochrome ? QPrinter::GrayScale : QPrinter::Color);
        if (!painter_.begin(printer_.get())) {
            if (toPdf_)
                NotePdfNotWritten(pdfPath_);
            // Removes the empty file reserved above, which would otherwise stay in the folder.
            Discard();
            return false;
        }
        return true;
    }

    void NewPage(PageOrientation orientation) override
    {
        if (!painter_.isActive())
            return;
        // Set before newPage, because a changed layout takes effect with the next page started.
        printer_->setPageOrientation(QtOrientation(orientation));
        printer_->newPage();
    }

    bool End() override
    {
        if (!painter_.isActive())
            return false;
        ended_ = true;
        bool ok = painter_.end() && printer_->printerState() != QPrinter::Error;
        // The file was reserved empty, so a size of zero means that nothing was written, even if
        // the printer reports no error.
        if (toPdf_)
            ok = ok && QFileInfo(pdfPath_).size() > 0;
        if (!ok) {
            if (toPdf_)
                NotePdfNotWritten(pdfPath_);
            Discard();
            return false;
        }
        if (toPdf_)
            ShowMessage(QStringLiteral("No printer is set up: the printout was saved as\n")
                            + QDir::toNativeSeparators(pdfPath_),
                        jobName_, MsgButtons::Ok, MsgIcon::Information,
                        QApplication::activeWindow());
        return true;
    }

    // For a PDF job this is empty until Begin has reserved the file.
    QString Destination() const override { return toPdf_ ? pdfPath_ : printer_->printerName(); }

    int PageWidth() const override { return PageTwips().width(); }
    int PageHeight() const override { return PageTwips().height(); }

    void SetFont(const PrintFont& font) override
    {
        state_.font = font;
        font_ = QFont(PrintFontFamily(font.name));
        // Qt refuses a point size of zero or less, so such a size becomes 1 point.
        font_.setPointSizeF(font.points > 0 ? font.points : 1);
        font_.setBold(font.bold);
        font_.setItalic(font.italic);
        font_.setUnderline(font.underline);
    }
    void SetColour(const QColor& colour) override { state_.colour = colour; }
    void SetMonochrome(bool monochrome) override { state_.monochrome = monochrome; }
    void SetTransparent(bool transparent) override { state_.transparent = transparent; }
    void SetBackColour(const QColor& colour) override { state_.backColour = colour; }
    void SetPen(int widthPixels, PenStyle style) override
    {
        // At least 1, since Qt takes a width of 0 as a hairline that ignores the resolution.
        state_.penWidth = std::clamp(widthPixels, 1, 1000);
        state_.penStyle = style;
    }

    void Text(int x, int y, const QString& text) override
    {
        if (!painter_.isActive())
            return;
        painter_.setFont(font_);
        // Measured for the printer, not the screen, so the size is in the same dots as Dots gives.
        const QFontMetricsF fm(font_, printer_.get());
        const QPointF topLeft(Dots(x), Dots(y));
        if (!state_.transparent)
            painter_.fillRect(QRectF(topLeft, QSizeF(fm.horizontalAdvance(text), fm.height())),
                              Ink(state_.backColour));
        painter_.setPen(QPen(Ink(state_.colour)));
        // drawText wants the baseline, which lies the ascent below the text's top edge.
        painter_.drawText(topLeft + QPointF(0, fm.ascent()), text);
    }

    int TextWidth(const QString& text) const override
    {
        return Twips(QFontMetricsF(font_, printer_.get()).horizontalAdvance(text));
    }
    int TextHeight(const QString& text) const override
    {
        // Each line break adds a line, a trailing one too: "a\nb\n" counts as three.
        const int lines = 1 + static_cast<int>(text.count(u'\n'));
        return Twips(QFontMetricsF(font_, printer_.get()).height() * lines);
    }

    void Line(int x1, int y1, int x2, int y2) override
    {
        if (!painter_.isActive())
            return;
        painter_.setPen(LinePen());
        painter_.drawLine(QPointF(Dots(x1), Dots(y1)), QPointF(Dots(x2), Dots(y2)));
    }

    void Box(int x1, int y1, int x2, int y2, bool filled) override
    {
        if (!painter_.isActive())
            return;
        // Normalized, so the two corners may come in either order.
        const QRectF rect =
            QRectF(QPointF(Dots(x1), Dots(y1)), QPointF(Dots(x2), Dots(y2))).normalized();
        if (filled) {
            painter_.fillRect(rect, Ink(state_.colour));
            return;
        }
        painter_.setPen(LinePen());
        // Without this a brush could fill the rectangle and cover what is under the outline.
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(rect);
    }

    void Picture(const QImage& image, int x, int y, int width, int height) override
    {
        if (!painter_.isActive() || image.isNull())
            return;
        const QRectF target(Dots(x), Dots(y), Dots(width), Dots(height));
        const QImage printed =
            state_.monochrome ? image.convertToFormat(QImage::Format_Grayscale8) : image;
        painter_.drawImage(target.normalized(), printed);
    }

private:
    // At least 1, because Twips divides by it.
    double Resolution() const { return std::max(1, printer_->resolution()); }
    // At 600 dots per inch, 720 twips (half an inch) give 300 dots.
    double Dots(int twips) const { return twips * Resolution() / kTwipsPerInch; }
    int Twips(double dots) const
    {
        // Rounds to the nearest twip: one dot at 600 per inch is 2.4 twips and gives 2.
        return static_cast<int>(std::nearbyint(dots * kTwipsPerInch / Resolution()));
    }
    QSize PageTwips() const
    {
        // Read from the current layout at each call, so it follows the orientation. A point is 20
        // twips: a portrait Letter PDF page is 612 points wide, less 18 for each margin leaves
        // 576, or 11520 twips.
        const QRectF points = printer_->pageLayout().paintRect(QPageLayout::Point);
        return {static_cast<int>(std::nearbyint(points.width() * 20)),
                static_cast<int>(std::nearbyint(points.height() * 20))};
    }
    QColor Ink(const QColor& colour) const
    {
        if (!state_.monochrome)
            return colour;
        const int grey = qGray(colour.rgb());
        return QColor(grey, grey, grey);
    }
    QPen LinePen() const
    {
        // Scales the width to the real resolution, so a line is equally thick on every printer: 5
        // dots become 10 at 1200 per inch.
        QPen pen(Ink(state_.colour), state_.penWidth * Resolution() / kPenDotsPerInch,
                 QtPenStyle(state_.penStyle));
        // Square caps reach half the pen's width past each end, so rules that meet at a corner
        // close it without a notch.
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }
    // A failed PDF job leaves no file behind.
    void Discard()
    {
        if (toPdf_ && !pdfPath_.isEmpty())
            QFile::remove(pdfPath_);
    }

    QString jobName_;
    bool toPdf_;
    std::unique_ptr<QPrinter> printer_;
    // Declared after printer_, so it is destroyed first and never outlives the device it paints
    // on.
    QPainter painter_;
    QString pdfPath_;
    bool ended_ = false;
    PrintState state_;
    QFont font_;  // state_.font in its installed twin
};

}  // namespace

std::unique_ptr<PrintSurface> OpenPrintJob(const QString& jobName)
{
    // Cleared before the factory is asked, so an earlier job's failure is not reported for this
    // one.
    FailureText().clear();
    if (Factory()) {
        // A factory may decline a job by returning null; the job then goes to the printer or PDF
        // file.
        if (auto surface = Factory()(jobName))
            return surface;
    }
    return std::make_unique<PagePrintSurface>(
        jobName, PrinterIgnored() ? QPrinterInfo() : QPrinterInfo::defaultPrinter());
}

void SetPrintSurfaceFactory(PrintSurfaceFactory factory) { Factory() = std::move(factory); }

void ReportPrinterNotAvailable(QWidget* parent)
{
    PlayAlertSoundHook();
    const QString failure = FailureText();
    ShowMessage(failure.isEmpty() ? QStringLiteral("Printer Not Available") : failure,
                QStringLiteral("Error Detected"), MsgButtons::Ok, MsgIcon::Information, parent);
}

QString TextCutToWidth(const PrintSurface& surface, const QString& text, int width)
{
    if (surface.TextWidth(text) <= width)
        return text;
    // The widths of a text's starts grow with their length: the longest start that
    // fits is found by halving.
    qsizetype fits = 0, wider = text.size();
    // The start of length fits is known to fit, the one of length wider is known not to. With ten
    // characters of 100 twips and a width of 450, mid runs 5, 2, 3, 4 and fits ends at 4. For an
    // empty text, a single character or a negative width, fits stays 0.
    while (wider - fits > 1) {
        const qsizetype mid = fits + (wider - fits) / 2;
        if (surface.TextWidth(text.left(mid)) <= width)
            fits = mid;
        else
            wider = mid;
    }
    // A cut between the two halves of a surrogate pair would leave an unpaired half, so the whole
    // character goes.
    if (fits > 0 && text[fits - 1].isHighSurrogate())
        --fits;  // never half a character
    return text.left(fits);
}

void ColumnText(PrintSurface& surface, int x, int y, const QString& text, int right)
{
    surface.Text(x, y, TextCutToWidth(surface, text, right - kColumnTextGap - x));
}

QString TextShortenedToWidth(const PrintSurface& surface, const QString& text, int width)
{
    if (surface.TextWidth(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // The ellipsis gets its room first. If that leaves no character of the text, the next line
    // cuts without an ellipsis, so a very narrow column shows a letter or two rather than the sign
    // alone.
    const QString start = TextCutToWidth(surface, text, width - surface.TextWidth(ellipsis));
    return start.isEmpty() ? TextCutToWidth(surface, text, width) : start + ellipsis;
}

void NameText(PrintSurface& surface, int x, int y, const QString& text, int right)
{
    surface.Text(x, y, TextShortenedToWidth(surface, text, right - kColumnTextGap - x));
}

int RightEdgeFor(const PrintSurface& surface, int x, int width, int right)
{
    // With x 1000, a width of 800 and right at 1500, the edge moves to 1840; on a page 1800 wide
    // it stops at 1780.
    return std::max(right, std::min(x + width + kColumnTextGap, surface.PageWidth() - kTableEdgeRoom));
}

int RecordTable::LaneRule(int i) const
{
    // With the default measures and lanes of 1400, lane 0 starts at 2130 and the right rule of two
    // lanes is at 4930. An i beyond the lanes gives the last rule.
    int x = labels + laneGap;
    for (int k = 0; k < i && k < int(widths.size()); ++k)
        x += widths[size_t(k)];
    return x;
}

// Tries the roomy layout, then a tighter one, and shares the page out only if both are too wide.
// widestLaneName must have an entry for each one in widest.
RecordTable PlanRecordTable(const PrintSurface& surface, int left, const std::vector<int>& widest,
                            const std::vector<int>& widestLaneName, int captionsWidth)
{
    RecordTable t;
    t.left = left;
    const size_t lanes = widest.size();
    if (lanes == 0)
        return t;
    const int limit = surface.PageWidth() - kTableEdgeRoom;
    std::vector<int> needs(lanes);
    // Gives each lane what it needs under the current insets, moves the table left if it passes
    // the limit, and tells whether it now fits. The outer rule is 50 right of left, so the lowest
    // left, -30, puts that rule at 20, just inside the edge.
    const auto place = [&] {
        for (size_t k = 0; k < lanes; ++k)
            needs[k] = std::max({1400, t.nameInset + widestLaneName[k] + kColumnTextGap, t.inset + widest[k] + kColumnTextGap});
        t.widths = needs;
        const int width = t.LaneRule(int(lanes));
        if (t.left + width > limit)
            t.left = std::max(kTableEdgeRoom - 50, limit - width);
        return t.left + width <= limit;
    };
    if (place())
        return t;
    // Only ever narrows the captions' column: captions 1000 wide bring it from 2100 to 1240, while
    // long ones leave it at 2100. The table already stands at its leftmost place after the failed
    // try and stays there.
    t.labels = std::min(t.labels, 200 + captionsWidth + kColumnTextGap);
    t.laneGap = 0;
    t.inset = kColumnTextGap;
    t.nameInset = kColumnTextGap;
    if (place())
        return t;
    // The lanes share the room: those needing less than an even share keep their need,
    // the others share what is left evenly.
    int room = limit - t.left - t.labels - t.laneGap;
    std::vector<bool> shared(lanes, true);
    // Each pass settles the lanes that need no more than the even share, which can only raise the
    // share of the rest, so it repeats until none settles. With room 6000 and needs of 1400, 2500
    // and 3000, the share is 2000 and the first lane settles; 4600 remain, the share is 2300, and
    // the other two get 2300 each.
    for (bool settled = false; !settled;) {
        settled = true;
        const int sharing = int(std::count(shared.begin(), shared.end(), true));
        // Guards the division below once every lane has settled.
        if (sharing == 0)
            break;
        const int share = room / sharing;
        for (size_t k = 0; k < lanes; ++k) {
            if (shared[k] && needs[k] <= share) {
                shared[k] = false;
                t.widths[k] = needs[k];
                room -= needs[k];
                settled = false;
            }
        }
    }
    const int sharing = int(std::count(shared.begin(), shared.end(), true));
    for (size_t k = 0; k < lanes; ++k)
        if (shared[k])
            t.widths[k] = std::max(1400, room / std::max(1, sharing));
    return t;
}

int FitWithin(int position, int first, int last, int limit)
{
    // Besides a layout that fits already, this leaves alone an empty span, which would divide by
    // zero, and a limit at or before first, which would fold the layout over.
    if (last <= limit || last <= first || limit <= first)
        return position;
    // With first 100, last 1100 and limit 600, position 600 moves to 350 and last lands on 600.
    return first + int(std::lround(double(position - first) * (limit - first) / (last - first)));
}

bool RunPrintJob(const QString& jobName, PageOrientation firstPage,
                 const std::function<void(PrintSurface&)>& draw, QWidget* parent)
{
    std::unique_ptr<PrintSurface> job = OpenPrintJob(jobName);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool begun = job->Begin(firstPage);
    if (begun && draw)
        draw(*job);
    // The pointer is restored before End, which may show a message box that waits for the
    // operator.
    QApplication::restoreOverrideCursor();
    // End is called only for a job that began; either failure leads to the same report.
    const bool printed = begun && job->End();
    if (!printed)
        ReportPrinterNotAvailable(parent);
    return printed;
}

QString PrintFontFamily(const QString& name) { return MetricTwin(name); }

void SetPrintFolder(const QString& folder) { FolderSetting() = folder; }

QString PrintFolder()
{
    QString folder = FolderSetting();
    // Looked up at each call and not stored, so a folder set later still takes effect.
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    // Trailing slashes go because file names are joined with one; a lone "/" stays, as it is the
    // root folder.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}
