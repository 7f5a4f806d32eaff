// Writing the program's text files safely, and the keyed line form they share.
//
// Every rewrite goes through ReplaceFile: the new contents go into a temporary file
// beside the target, are flushed to the disk, and the temporary file is then renamed
// over the target, so a failure at any step leaves the old file whole. Appends go
// through AppendToFile, which writes a whole record at once and cuts the file back
// to its old length when the write fails. Both report failure; the caller shows its
// own message.
//
// Files are written in UTF-8 with CRLF line ends.
//
// Keyed text files (sequence, results, totals, back-up files) hold one key and its
// value per line:
//     KeyedLineWriter out;
//     out.AddNumber("TRK", 4);          // "TRK 4 "   (blank for the sign, trailing blank)
//     out.AddFlag("FIN ", true);        // "FIN 1"
//     out.AddText("DRV1 ", "Ann");      // "DRV1 Ann"
//     if (!out.WriteTo(path)) { ...report "Unable to Create File"... }
// Texts lose any double quote, comma and line break, so a name can never split the
// items of a line for the readers (files/text_items.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Replaces the file at path by bytes through a flushed temporary file beside it.
// False (with a reason in *error when given) when any step fails; the old file is
// then unchanged and no temporary file is left behind.
bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Appends bytes to the file at path (creating it), flushed to the disk. On failure
// the file is cut back to its old length and false is returned.
bool AppendToFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// A whole number as the keyed files write it: a blank in place of a plus sign (a
// minus sign when negative), the digits, one trailing blank. 4 gives " 4 ", -3 "-3 ".
QString NumberForm(int64_t value);
// "1" for a true flag (any non-zero value), "0" for false.
QString FlagText(int64_t flag);
// The text without double quotes, commas, carriage returns and line feeds.
QString SafeFileText(const QString& text);
// The text between double quotes, made safe first: the quoted item form.
QString QuotedItem(const QString& text);

class KeyedLineWriter {
public:
    // One line as given (a line break inside is removed); CRLF is added.
    void AddLine(const QString& line);
    // key + NumberForm(value).
    void AddNumber(const QString& key, int64_t value);
    // key + FlagText(flag).
    void AddFlag(const QString& key, int64_t flag);
    // key + the text made safe.
    void AddText(const QString& key, const QString& text);

    const QByteArray& Bytes() const { return bytes_; }
    int LineCount() const { return lines_; }

    // Replaces the file with the lines added (ReplaceFile).
    bool WriteTo(const QString& path, QString* error = nullptr) const;
    // Appends the lines added as one record (AppendToFile).
    bool AppendTo(const QString& path, QString* error = nullptr) const;

private:
    QByteArray bytes_;
    int lines_ = 0;
};
