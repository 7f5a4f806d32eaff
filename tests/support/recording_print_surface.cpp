/*
 * Records print output in memory so tests can examine the layout without a printer. The surface
 * keeps the current font, colours, pen and orientation, and each drawing or setting call appends
 * an entry with a copy of them to a job record it shares with the recorder. The job's queries then
 * search those entries for texts and lines off the page, collisions, and the room around a text.
 * They rely on the page size and word extents stored when the call was made, so later changes of
 * font or orientation do not affect them. While a recorder lives, its factory supplies the
 * surfaces.
 */
#include "support/recording_print_surface.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

QList<PrintCall> RecordedPrintJob::Calls(PrintCallKind kind) const
{
    QList<PrintCall> found;
    for (const PrintCall& c : calls) {
        if (c.kind == kind)
            found.append(c);
    }
    return found;
}

// A page of 0 or less takes the texts of the whole job, in the order they were drawn.
QStringList RecordedPrintJob::Texts(int page) const
{
    QStringList texts;
    for (const PrintCall& c : calls) {
        if (c.kind == PrintCallKind::Text && (page <= 0 || c.page == page))
            texts.append(c.text);
    }
    return texts;
}

// Takes the first exact match. The pointer leads into the call list, so it is good only until
// another call is recorded or the job goes away.
const PrintCall* RecordedPrintJob::FindText(const QString& text) const
{
    for (const PrintCall& c : calls) {
        if (c.kind == PrintCallKind::Text && c.text == text)
            return &c;
    }
    return nullptr;
}

QList<PageOrientation> RecordedPrintJob::Orientations() const
{
    QList<PageOrientation> pagesSeen;
    for (const PrintCall& c : calls) {
        if (c.kind == PrintCallKind::Begin || c.kind == PrintCallKind::NewPage) {
            // An entry counts only when its page number is new: Begin on page 1 finds an empty
            // list and NewPage on page 2 finds one entry. A second Begin, or a NewPage after End,
            // repeats the current number and adds nothing.
            if (c.page > pagesSeen.size())
                pagesSeen.append(c.orientation);
        }
    }
    return pagesSeen;
}

RecordingPrintSurface::RecordingPrintSurface(std::shared_ptr<RecordedPrintJob> record,
                                             QSize portraitPage, bool failBegin, bool failEnd)
    : record_(std::move(record)), portraitPage_(portraitPage), failBegin_(failBegin),
      failEnd_(failEnd)
{
}

QList<PrintCall> RecordedPrintJob::TextsOffThePage() const
{
    QList<PrintCall> off;
    for (const PrintCall& c : calls) {
        if (c.kind != PrintCallKind::Text || c.text.isEmpty())
            continue;
        // Ending exactly on the edge is still on the page: on a page 1000 wide, x 100 with width
        // 900 passes and width 901 does not.
        if (c.x < 0 || c.y < 0 || c.x + c.width > c.pageSize.width() || c.y + c.height > c.pageSize.height())
            off.append(c);
    }
    return off;
}

QList<PrintCall> RecordedPrintJob::LinesOffThePage() const
{
    QList<PrintCall> off;
    const auto outside = [](const PrintCall& c, int x, int y) {
        return x < 0 || y < 0 || x > c.pageSize.width() || y > c.pageSize.height();
    };
    for (const PrintCall& c : calls) {
        if (c.kind != PrintCallKind::Line && c.kind != PrintCallKind::Box)
            continue;
        if (outside(c, c.x, c.y) || outside(c, c.x2, c.y2))
            off.append(c);
    }
    return off;
}

QList<PrintCall> RecordedPrintJob::TextsOverRules(int gap) const
{
    QList<PrintCall> over;
    for (const PrintCall& t : calls) {
        if (t.kind != PrintCallKind::Text)
            continue;
        // Only upright lines count as rules here; box sides do not. Words are tested rather than
        // the whole text, so a rule may stand in the space between two words.
        for (const PrintCall& l : calls) {
            if (l.kind != PrintCallKind::Line || l.page != t.page || l.x != l.x2)
                continue;
            const int top = std::min(l.y, l.y2), bottom = std::max(l.y, l.y2);
            // The rule must start no lower than the text's top and reach at least its middle, so
            // one that merely touches the top of the text is ignored.
            const bool alongside = top <= t.y && bottom >= t.y + t.height / 2;
            const bool crossed = std::any_of(t.words.begin(), t.words.end(), [&](const auto& w) {
                // With gap 10 and a rule at 500, a word ending at 490 is clear and one ending at
                // 491 is over it.
                return w.first < l.x + gap && w.second > l.x - gap;
            });
            if (alongside && crossed) {
                over.append(t);
                break;
            }
        }
    }
    return over;
}

QList<PrintCall> RecordedPrintJob::TextsOverTexts() const
{
    QList<PrintCall> over;
    const QList<PrintCall> texts = Calls(PrintCallKind::Text);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const PrintCall& t = texts[i];
        // Comparing with earlier texts only tests each pair once and reports the later text of the
        // two.
        for (qsizetype j = 0; j < i; ++j) {
            const PrintCall& e = texts[j];
            // Two texts share a line when their tops differ by less than half the smaller height:
            // for heights 200 and 240, 99 apart is the same line and 100 is not.
            if (e.page != t.page || std::abs(e.y - t.y) * 2 >= std::min(e.height, t.height))
                continue;
            const bool overlaps = std::any_of(t.words.begin(), t.words.end(), [&](const auto& w) {
                return std::any_of(e.words.begin(), e.words.end(),
                                   [&](const auto& v) { return w.first < v.second && v.first < w.second; });
            });
            if (overlaps) {
                over.append(t);
                break;
            }
        }
    }
    return over;
}

namespace {
// The font at one twip a pixel, so its metrics come out in twips.
QFontMetricsF TwipMetrics(const PrintFont& f)
{
    QFont font(PrintFontFamily(f.name));
    // A point is 20 twips, so a 10 point font becomes 200 pixels. Qt takes only pixel sizes above
    // zero, hence the minimum of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::nearbyint(f.points * 20))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return QFontMetricsF(font);
}
}  // namespace

// Finds how far the text could spread sideways before meeting a rule, picture or other text. For a
// text at 1000 between rules at 400 and 3000, a word at 1800 to 2200 on its line gives {400,
// 1800}; a further word at 500 to 700 moves the left limit to 1000.
std::pair<int, int> RecordedPrintJob::RoomOf(const PrintCall& t) const
{
    // The text may be a copy from a query, so it is recognised by its values, not its address; an
    // identical text drawn twice is skipped too.
    const auto same = [&t](const PrintCall& c) {
        return c.kind == t.kind && c.page == t.page && c.x == t.x && c.y == t.y && c.text == t.text;
    };
    const int middle = t.y + t.height / 2;
    // -1 means no rule was found, so a rule at 0 still counts.
    int leftRule = -1;
    int right = t.pageSize.width();
    const auto rule = [&](int x, int y1, int y2) {
        if (std::min(y1, y2) > middle || std::max(y1, y2) < middle)
            return;
        if (x <= t.x)
            leftRule = std::max(leftRule, x);
        else
            right = std::min(right, x);
    };
    for (const PrintCall& c : calls) {
        if (c.page != t.page || same(c))
            continue;
        if (c.kind == PrintCallKind::Line && c.x == c.x2) {
            rule(c.x, c.y, c.y2);
        } else if (c.kind == PrintCallKind::Box) {
            rule(c.x, c.y, c.y2);
            rule(c.x2, c.y, c.y2);
        } else if (c.kind == PrintCallKind::Picture && c.y <= middle && c.y2 >= middle && c.x > t.x) {
            right = std::min(right, c.x);
        }
    }
    // Without a rule on the left there is no known column edge, and the room starts at the text
    // itself.
    int left = leftRule >= 0 ? leftRule : t.x;
    for (const PrintCall& c : calls) {
        if (c.kind != PrintCallKind::Text || c.page != t.page || same(c) ||
            std::abs(c.y - t.y) * 2 >= std::min(c.height, t.height))
            continue;
        for (const auto& w : c.words) {
            if (w.first > t.x)
                right = std::min(right, w.first);
            else if (w.second > left)
                left = t.x;  // a text of an earlier column on the line: the text keeps its place
        }
    }
    return {left, right};
}

// Rounds as the surface's own TextWidth does, so a test's expected width equals the recorded one.
int RecordedTextWidth(const PrintFont& font, const QString& text)
{
    return static_cast<int>(std::nearbyint(TwipMetrics(font).horizontalAdvance(text)));
}

PrintCall& RecordingPrintSurface::Add(PrintCallKind kind)
{
    // Callers update the state first, so the entry shows the new setting. The returned reference
    // holds only until the next Add, which may move the list.
    PrintCall call = state_;
    call.kind = kind;
    call.page = record_->pages;
    call.x = call.y = call.x2 = call.y2 = 0;
    call.text.clear();
    call.width = call.height = 0;
    call.words.clear();
    call.filled = false;
    call.imageSize = {};
    call.pageSize = {PageWidth(), PageHeight()};
    record_->calls.append(call);
    return record_->calls.last();
}

bool RecordingPrintSurface::Begin(PageOrientation orientation)
{
    // A refused Begin is still recorded but leaves the job as it was.
    if (failBegin_ || record_->begun) {
        Add(PrintCallKind::Begin);
        return false;
    }
    record_->begun = true;
    record_->pages = 1;
    state_.orientation = orientation;
    Add(PrintCallKind::Begin);
    return true;
}

void RecordingPrintSurface::NewPage(PageOrientation orientation)
{
    // Outside a begun, unfinished job the call is only recorded; page count and orientation stay.
    if (record_->begun && !record_->ended) {
        ++record_->pages;
        state_.orientation = orientation;
    }
    Add(PrintCallKind::NewPage);
}

bool RecordingPrintSurface::End()
{
    Add(PrintCallKind::End);
    // A forced failure leaves the job open, so a later NewPage still counts.
    if (failEnd_ || !record_->begun || record_->ended)
        return false;
    record_->ended = true;
    return true;
}

QString RecordingPrintSurface::Destination() const { return QStringLiteral("recorder"); }

int RecordingPrintSurface::PageWidth() const
{
    return state_.orientation == PageOrientation::Landscape ? portraitPage_.height()
                                                            : portraitPage_.width();
}

int RecordingPrintSurface::PageHeight() const
{
    return state_.orientation == PageOrientation::Landscape ? portraitPage_.width()
                                                            : portraitPage_.height();
}

void RecordingPrintSurface::SetFont(const PrintFont& font)
{
    state_.font = font;
    Add(PrintCallKind::SetFont);
}

void RecordingPrintSurface::SetColour(const QColor& colour)
{
    state_.colour = colour;
    Add(PrintCallKind::SetColour);
}

void RecordingPrintSurface::SetMonochrome(bool monochrome)
{
    state_.monochrome = monochrome;
    Add(PrintCallKind::SetMonochrome);
}

void RecordingPrintSurface::SetTransparent(bool transparent)
{
    state_.transparent = transparent;
    Add(PrintCallKind::SetTransparent);
}

void RecordingPrintSurface::SetBackColour(const QColor& colour)
{
    state_.backColour = colour;
    Add(PrintCallKind::SetBackColour);
}

void RecordingPrintSurface::SetPen(int widthPixels, PenStyle style)
{
    state_.penWidth = widthPixels;
    state_.penStyle = style;
    Add(PrintCallKind::SetPen);
}

void RecordingPrintSurface::Text(int x, int y, const QString& text)
{
    PrintCall& c = Add(PrintCallKind::Text);
    c.x = x;
    c.y = y;
    c.text = text;
    c.width = TextWidth(text);
    c.height = TextHeight(text);
    for (qsizetype i = 0; i < text.size();) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        // Measuring from the start of the text includes the spaces before a word: in "Lap 12" the
        // second word runs from the width of "Lap " to that of "Lap 12". A blank text gets no
        // words and so cannot collide.
        c.words.append({x + TextWidth(text.left(i)), x + TextWidth(text.left(end))});
        i = end;
    }
}


int RecordingPrintSurface::TextWidth(const QString& text) const
{
    return static_cast<int>(std::nearbyint(TwipMetrics(state_.font).horizontalAdvance(text)));
}

int RecordingPrintSurface::TextHeight(const QString& text) const
{
    const int lines = 1 + static_cast<int>(text.count(u'\n'));
    // Rounding comes after multiplying: two lines of 230.4 give 461, not 460. An empty text has
    // the height of one line.
    return static_cast<int>(std::nearbyint(TwipMetrics(state_.font).height() * lines));
}

void RecordingPrintSurface::Line(int x1, int y1, int x2, int y2)
{
    PrintCall& c = Add(PrintCallKind::Line);
    c.x = x1;
    c.y = y1;
    c.x2 = x2;
    c.y2 = y2;
}

void RecordingPrintSurface::Box(int x1, int y1, int x2, int y2, bool filled)
{
    PrintCall& c = Add(PrintCallKind::Box);
    c.x = x1;
    c.y = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.filled = filled;
}

void RecordingPrintSurface::Picture(const QImage& image, int x, int y, int width, int height)
{
    PrintCall& c = Add(PrintCallKind::Picture);
    c.x = x;
    c.y = y;
    // The far corner is stored, as for boxes, while imageSize keeps the image's own pixels rather
    // than its printed size.
    c.x2 = x + width;
    c.y2 = y + height;
    c.imageSize = image.size();
}

PrintRecorder::PrintRecorder()
{
    // The page size and failure switches are read when a surface is made, so a test may change
    // them between jobs. Sharing the record keeps it readable after the surface is gone.
    SetPrintSurfaceFactory([this](const QString& jobName) -> std::unique_ptr<PrintSurface> {
        auto record = std::make_shared<RecordedPrintJob>();
        record->name = jobName;
        jobs.push_back(record);
        return std::make_unique<RecordingPrintSurface>(record, portraitPage, failBegin, failEnd);
    });
}

// The factory holds a pointer to this recorder, so it must be withdrawn before the recorder goes.
PrintRecorder::~PrintRecorder() { SetPrintSurfaceFactory({}); }
