/*
 * Splits the bytes of a text file into comma-separated items or whole lines and turns them into
 * strings. ItemReader keeps the raw bytes and moves a byte position through them; Locate finds the
 * next item, Read decodes it at once, and Skim records only its place for Text to decode later.
 * Each line is decoded as UTF-8 if all its bytes are valid, else as Windows-1252. The position,
 * the start of its line and the flag for a comma just passed have to stay in step, so the methods
 * that move to another line update them together.
 */
#include "files/text_items.h"

#include "files/file_access.h"

#include <algorithm>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineEndByte(char c)
{
    return c == '\r' || c == '\n';
}

// Unicode code points of the bytes 0x80..0x9F in Windows-1252. The five bytes the
// code page leaves undefined keep their own value, as Windows itself decodes them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

bool IsValidUtf8(const char* data, int64_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    int64_t i = 0;
    while (i < size) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // A continuation byte cannot start a character, 0xC0 and 0xC1 could only begin
            // overlong forms, and 0xF5 upwards would exceed U+10FFFF.
            return false;
        }
        // A sequence cut off by the end of the data is invalid, and the bytes beyond it are not
        // touched.
        if (i + extra >= size)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC,
            // the euro sign.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms (E0 80 80), surrogates (ED A0 80) and values past the Unicode
        // range, which the lead byte alone does not rule out.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString DecodeWindows1252(const char* data, int64_t size)
{
    QString out;
    out.reserve(size);
    for (int64_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        // Outside 0x80..0x9F a byte's value is its code point, so only this range needs the table.
        if (c >= 0x80 && c <= 0x9F)
            out.append(QChar(kCp1252High[c - 0x80]));
        else
            out.append(QChar(char16_t(c)));
    }
    return out;
}

// Makes one choice for the whole text, unlike ItemReader: a single invalid byte sends all of it
// through Windows-1252.
QString DecodeTextBytes(const QByteArray& bytes)
{
    if (IsValidUtf8(bytes.constData(), bytes.size()))
        return QString::fromUtf8(bytes);
    return DecodeWindows1252(bytes.constData(), bytes.size());
}

// Columns count from 1: column 3 of "ABCDE" gives "CDE", and column 6 gives an empty string.
QString FromColumn(const QString& item, int column)
{
    if (column < 1)
        column = 1;
    if (column > item.size())
        return {};
    return item.mid(column - 1);
}

ItemReader::ItemReader(QByteArray bytes) : bytes_(std::move(bytes))
{
    if (bytes_.startsWith("\xEF\xBB\xBF"))
        pos_ = 3;  // the line still starts at byte 0
}

bool ItemReader::Open(const QString& path)
{
    *this = ItemReader();
    QByteArray data;
    if (ReadRegularFile(path, data) != FileRead::Read)
        return false;
    *this = ItemReader(std::move(data));
    return true;
}

void ItemReader::Seek(int64_t offset)
{
    pos_ = std::clamp<int64_t>(offset, 0, bytes_.size());
    lineStart_ = LineStartOf(pos_);
    afterComma_ = false;
}

int64_t ItemReader::LineStartOf(int64_t offset) const
{
    int64_t i = offset;
    while (i > 0 && !IsLineEndByte(bytes_.constData()[i - 1]))
        --i;
    return i;
}

int64_t ItemReader::LineEndOf(int64_t offset) const
{
    int64_t i = offset;
    while (i < bytes_.size() && !IsLineEndByte(bytes_.constData()[i]))
        ++i;
    return i;
}

bool ItemReader::LineIsUtf8(int64_t lineStart) const
{
    // Remembers the verdict for the last line asked about, so reading its items one by one does
    // not scan the line again for each.
    if (lineStart != cachedLine_) {
        const int64_t lineEnd = LineEndOf(lineStart);
        cachedUtf8_ = IsValidUtf8(bytes_.constData() + lineStart, lineEnd - lineStart);
        cachedLine_ = lineStart;
    }
    return cachedUtf8_;
}

QString ItemReader::Decode(int64_t start, int64_t end) const
{
    start = std::clamp<int64_t>(start, 0, bytes_.size());
    end = std::clamp<int64_t>(end, start, bytes_.size());
    return DecodeInLine(LineStartOf(start), start, end);
}

QString ItemReader::DecodeInLine(int64_t lineStart, int64_t start, int64_t end) const
{
    const char* data = bytes_.constData() + start;
    if (LineIsUtf8(lineStart))
        return QString::fromUtf8(data, end - start);
    return DecodeWindows1252(data, end - start);
}

void ItemReader::SkipBlanks()
{
    while (pos_ < bytes_.size() && IsBlank(bytes_.constData()[pos_]))
        ++pos_;
}

bool ItemReader::AtLineEnd() const
{
    return pos_ >= bytes_.size() || IsLineEndByte(bytes_.constData()[pos_]);
}

void ItemReader::ConsumeLineEnd()
{
    if (pos_ >= bytes_.size())
        return;
    // CR, LF and CR LF each count as one line end; taking only the CR of a pair would leave an
    // empty line behind.
    if (bytes_.constData()[pos_] == '\r') {
        ++pos_;
        if (pos_ < bytes_.size() && bytes_.constData()[pos_] == '\n')
            ++pos_;
    } else if (bytes_.constData()[pos_] == '\n') {
        ++pos_;
    } else {
        return;
    }
    lineStart_ = pos_;
}

bool ItemReader::AtEnd() const
{
    // A comma promises one more item, even if nothing but blanks follows it.
    if (afterComma_)
        return false;
    for (int64_t i = pos_; i < bytes_.size(); ++i) {
        const char c = bytes_.constData()[i];
        if (!IsBlank(c) && !IsLineEndByte(c))
            return false;
    }
    return true;
}

// Finds the next item for Read (place a TextItem) and Skim (an ItemPlace): the
// item's text is [textStart, textEnd). Inlined into both, as Read is the hot loop
// of every file reader.
template <typename Place>
[[gnu::always_inline]] inline bool ItemReader::Locate(Place& place, int64_t& textStart, int64_t& textEnd)
{
    // Pass over blanks, and over empty lines unless a comma announced an item.
    for (;;) {
        SkipBlanks();
        // After a comma the line end is not skipped, so "5," followed by a line end yields "5" and
        // then an empty item, instead of taking the first item of the next line.
        if (afterComma_ || pos_ >= bytes_.size() || !IsLineEndByte(bytes_.constData()[pos_]))
            break;
        ConsumeLineEnd();
    }
    if (pos_ >= bytes_.size() && !afterComma_) {
        place.start = place.end = place.lineStart = textStart = textEnd = pos_;
        place.endsLine = true;
        return false;
    }
    afterComma_ = false;
    place.start = pos_;
    // Saved now because ConsumeLineEnd below may move lineStart_ to the next line, while the item
    // must be decoded by the line it stands in.
    place.lineStart = lineStart_;

    if (pos_ < bytes_.size() && bytes_.constData()[pos_] == '"') {
        place.quoted = true;
        textStart = pos_ + 1;
        int64_t i = textStart;
        // Commas inside quotes belong to the text: "Smith, J",12 gives Smith, J and then 12. A
        // missing closing quote ends the item at the line end, so it cannot swallow the following
        // lines.
        while (i < bytes_.size() && bytes_.constData()[i] != '"' && !IsLineEndByte(bytes_.constData()[i]))
            ++i;
        textEnd = i;
        if (i < bytes_.size() && bytes_.constData()[i] == '"')
            ++i;
        place.end = i;
        pos_ = i;
        // Whatever follows the closing quote up to the delimiter is passed over.
        while (pos_ < bytes_.size() && bytes_.constData()[pos_] != ',' && !IsLineEndByte(bytes_.constData()[pos_]))
            ++pos_;
    } else {
        int64_t i = pos_;
        while (i < bytes_.size() && bytes_.constData()[i] != ',' && !IsLineEndByte(bytes_.constData()[i]))
            ++i;
        // Trailing blanks are dropped from an unquoted item; a quoted one keeps its own.
        int64_t last = i;
        while (last > pos_ && IsBlank(bytes_.constData()[last - 1]))
            --last;
        textStart = pos_;
        textEnd = last;
        place.end = last;
        pos_ = i;
    }

    if (pos_ < bytes_.size() && bytes_.constData()[pos_] == ',') {
        ++pos_;
        afterComma_ = true;
    } else {
        ConsumeLineEnd();
        place.endsLine = true;
    }
    return true;
}

bool ItemReader::Read(TextItem& item)
{
    // Locate sets quoted and endsLine but does not clear them, so an item reused by the caller has
    // to start fresh.
    item = TextItem();
    int64_t textStart = 0;
    int64_t textEnd = 0;
    if (!Locate(item, textStart, textEnd))
        return false;
    item.text = DecodeInLine(item.lineStart, textStart, textEnd);
    return true;
}

bool ItemReader::Skim(ItemPlace& place)
{
    place = ItemPlace();
    return Locate(place, place.textStart, place.textEnd);
}

// Skip counts bytes of the text, not characters, and a skip past its end gives an empty string.
// The place must come from this reader's current bytes.
QString ItemReader::Text(const ItemPlace& place, int64_t skip) const
{
    const int64_t end = std::clamp<int64_t>(place.textEnd, 0, bytes_.size());
    const int64_t start = std::clamp<int64_t>(place.textStart + std::max<int64_t>(skip, 0), 0, end);
    return DecodeInLine(place.lineStart, start, end);
}

// Gives an empty string at the end of the data as well as for an empty item; AtEnd, asked
// beforehand, tells them apart.
QString ItemReader::Read()
{
    TextItem item;
    Read(item);
    return item.text;
}

// Returns the rest of the current line from the position on, undivided. Unlike Read it does not
// pass over empty lines: each comes back as an empty string with true.
bool ItemReader::ReadLine(QString& line)
{
    line.clear();
    afterComma_ = false;
    if (pos_ >= bytes_.size())
        return false;
    const int64_t end = LineEndOf(pos_);
    line = DecodeInLine(lineStart_, pos_, end);
    pos_ = end;
    ConsumeLineEnd();
    return true;
}

// Empty lines ahead of the items are passed over by Read, so an empty list means the end of the
// data, not a blank line.
QList<TextItem> ItemReader::ReadLineItems()
{
    QList<TextItem> items;
    TextItem item;
    while (Read(item)) {
        items.append(item);
        if (item.endsLine)
            break;
    }
    return items;
}
