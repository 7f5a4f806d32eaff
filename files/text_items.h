// The one item reader behind every text file of the program (settings, sequence,
// results, totals, names files).
//
// A file is a run of items. An item ends at a comma or at a line end (CRLF, LF or a
// lone CR). Blanks (spaces and tabs) in front of an item are dropped, and so are the
// blanks behind an item that is not quoted. An item that begins with a double quote
// is the text up to the next double quote (commas included) without the quotes;
// whatever stands between the closing quote and the next comma or line end is passed
// over, and a quote left open ends at the line end. An empty line, or a line of
// blanks, holds no item; an empty item exists only beside a comma ("a,,b", "a,").
// Each line is decoded as UTF-8 when its bytes are valid UTF-8 and as Windows-1252
// otherwise, so files written by older versions on Windows read right. A UTF-8 byte
// order mark at the start of the file is passed over.
//
// Every item carries the exact byte offsets where it stands in the file, for
// readers that later seek back or rewrite part of a file.
//
// Reading is linear in the size of the data, however long a line: the reader keeps
// the start of the current line as it goes (only Seek and Decode look back for it).
// Open reads only a regular file: a folder, FIFO, device, or the temporary file of an
// unfinished write (files/file_access.h) cannot be opened, as a missing file.
//
// Typical use:
//     ItemReader in;
//     if (!in.Open(path)) { ...report the file missing... }
//     while (!in.AtEnd()) {
//         const QString key = in.Read();
//         if (key.startsWith("DRV")) name = FromColumn(key, 7);
//     }
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

struct TextItem {
    QString text;            // the decoded item, without quotes and outer blanks
    int64_t start = 0;       // byte offset of the item's first byte (its opening quote if quoted)
    int64_t end = 0;         // byte offset just past the item (past the closing quote if quoted)
    int64_t lineStart = 0;   // byte offset of the first byte of the item's line
    bool quoted = false;     // the item was written between double quotes
    bool endsLine = false;   // the item was the last one of its line (or of the file)
};

// Where one item stands, found without decoding it (ItemReader::Skim): its text is
// the bytes [textStart, textEnd), decoded by the rule of the line that starts at
// lineStart; start, end, lineStart, quoted and endsLine are those of TextItem.
struct ItemPlace {
    int64_t start = 0;
    int64_t end = 0;
    int64_t lineStart = 0;
    int64_t textStart = 0;
    int64_t textEnd = 0;
    bool quoted = false;
    bool endsLine = false;
};

class ItemReader {
public:
    ItemReader() = default;
    // Reads items from bytes already in memory.
    explicit ItemReader(QByteArray bytes);

    // Loads the whole file; false when it is missing, is not a regular file or cannot
    // be read (the reader is then empty). Never waits: a FIFO is refused at once.
    bool Open(const QString& path);

    // True when no further item remains (only blanks and line ends are left).
    bool AtEnd() const;

    // Reads the next item; false (and an empty item) at the end of the data.
    bool Read(TextItem& item);
    // The next item's text; the empty text at the end of the data.
    QString Read();
    // Reads the next item as Read does, but only finds where it stands: readers that
    // look at most items by their first bytes decode just the ones they keep.
    bool Skim(ItemPlace& place);
    // The text of a skimmed item from its byte skip on (0: the whole text, as Read
    // gives it), decoded by the rule of its line.
    QString Text(const ItemPlace& place, int64_t skip = 0) const;

    // Reads the rest of the current line as one text, from the current position up to
    // its line end (the line end is consumed); false at the end of the data.
    bool ReadLine(QString& line);
    // Reads all items of the next line that holds any; empty at the end of the data.
    QList<TextItem> ReadLineItems();

    // Byte position of the next read, and a jump to a byte position (an item's start,
    // or a line start); a jump looks back once for the start of its line.
    int64_t Offset() const { return pos_; }
    void Seek(int64_t offset);

    const QByteArray& Bytes() const { return bytes_; }
    // The bytes [start, end) decoded by the rule of the line that holds start.
    QString Decode(int64_t start, int64_t end) const;

private:
    template <typename Place>
    bool Locate(Place& place, int64_t& textStart, int64_t& textEnd);
    int64_t LineStartOf(int64_t offset) const;
    int64_t LineEndOf(int64_t offset) const;
    bool LineIsUtf8(int64_t lineStart) const;
    QString DecodeInLine(int64_t lineStart, int64_t start, int64_t end) const;
    void SkipBlanks();
    bool AtLineEnd() const;
    void ConsumeLineEnd();

    QByteArray bytes_;
    int64_t pos_ = 0;
    int64_t lineStart_ = 0;    // first byte of the line that holds pos_
    bool afterComma_ = false;  // the previous item ended at a comma: an item follows
    mutable int64_t cachedLine_ = -1;
    mutable bool cachedUtf8_ = true;
};

// The text of item from its 1-based character column on (the empty text when the
// item is shorter). "DRV12 Ann" from column 7 gives "Ann".
QString FromColumn(const QString& item, int column);

// Decoding rules used by the reader, for other readers of raw bytes.
bool IsValidUtf8(const char* data, int64_t size);
QString DecodeWindows1252(const char* data, int64_t size);
// UTF-8 when valid, else Windows-1252.
QString DecodeTextBytes(const QByteArray& bytes);
