// Writing the program's text files safely, and the keyed line form they share.
//
// Every rewrite goes through ReplaceFile and every append through AppendToFile. Both
// write the whole new contents (for an append: the old bytes, then the new ones)
// into a temporary file beside the target, flush it and sync it to the disk, rename
// it over the target and sync the folder. A kill at any moment leaves the old file
// or the new one, never part of a record; a failure at any step leaves the old file
// whole and is reported, and the caller shows its own message.
//
// The temporary file is ".<name>.XXXXXX.kestrun-tmp" in the target's folder (see
// files/file_access.h). One left behind by a killed write is removed by the next
// write of that file, and no reader takes it for data.
//
// A path that is a symbolic link is written through: the file the link names is
// replaced and the link stays. A folder, FIFO or device at the path is refused.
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
// A text written unquoted (AddText, SafeFileText) loses any double quote, comma and
// line break, so a name can never split the items of a line for the readers
// (files/text_items.h). A text written between double quotes (QuotedItem) keeps its
// commas, which the item reader takes as text inside quotes; it loses only double
// quotes and line breaks.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// Replaces the file at path by bytes through a synced temporary file beside it.
// False (with a reason in *error when given) when any step fails; the old file is
// then unchanged and no temporary file is left behind.
bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Appends bytes to the file at path (creating it) the same way: the old contents and
// bytes together replace the file. On failure the old file is unchanged and false is
// returned; an old file that cannot be read is a failure, never taken as empty.
bool AppendToFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// What CreateNewFile did.
enum class NewFile {
    Written,      // the file is in place, whole
    AlreadyThere, // something stood at the path (a file, a link, even one to nothing, a
                  // folder): nothing was written
    Failed,       // a step failed: nothing is at the path, no temporary file is left
};
// Places a new file holding bytes at path only where nothing stands there yet, never
// over anything: the bytes go through a synced temporary file beside it, which takes
// the name only while the name is free, so a file that appears meanwhile stays too.
// A symbolic link at path is left as it is, not written through.
NewFile CreateNewFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The steps of a safe write, for the test seam below.
enum class WriteStep { Open, Write, Flush, Sync, Rename };
// For tests: every write fails at the given step, as the system call would, until
// the seam is set back to std::nullopt.
void SetWriteFaultForTests(std::optional<WriteStep> step);
// For tests: called before each step of every safe write with the file written (a
// test may end the process there, as a kill at that moment would); nullptr for none.
using WriteStepHook = void (*)(WriteStep step, const QString& target);
void SetWriteStepHookForTests(WriteStepHook hook);

// A whole number as the keyed files write it: a blank in place of a plus sign (a
// minus sign when negative), the digits, one trailing blank. 4 gives " 4 ", -3 "-3 ".
QString NumberForm(int64_t value);
// "1" for a true flag (any non-zero value), "0" for false.
QString FlagText(int64_t flag);
// The text without double quotes, commas, carriage returns and line feeds: the form
// of a text written without quotes.
QString SafeFileText(const QString& text);
// The text between double quotes, without the double quotes, carriage returns and
// line feeds it held; its commas stay. The quoted item form.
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
