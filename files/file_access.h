// Reading a whole file the operator may have chosen, copying a file's contents into
// another, the names of the temporary files the safe writes (files/text_writer.h)
// leave beside their target, and the text of a message that names a file.
//
// Any path may name something that is not a file: a folder, a FIFO (opening it
// would wait for a writer for ever) or a device (/dev/zero never ends). The file is
// opened without waiting and looked at before a byte is read; only a regular file
// is read.
//
//     QByteArray bytes;
//     if (ReadRegularFile(path, bytes) != FileRead::Read) { ...the caller's "not found"... }
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <sys/types.h>

enum class FileRead {
    Read,      // the whole file is in bytes
    Missing,   // no such file (or a link to nothing)
    NotAFile,  // a folder, FIFO, device or socket; or a write's temporary file
    Failed,    // it exists but could not be opened or read
};

// Reads the whole regular file at path into bytes (emptied first). mode, when given,
// receives the file's permission bits.
FileRead ReadRegularFile(const QString& path, QByteArray& bytes, QString* error = nullptr,
                         mode_t* mode = nullptr);

// Opens the regular file at path for reading, with the same checks: fd receives an
// open descriptor (the caller closes it) only when Read is returned, else -1. mode
// and size, when given, receive the file's permission bits and its size then.
FileRead OpenRegularFile(const QString& path, int& fd, QString* error = nullptr,
                         mode_t* mode = nullptr, int64_t* size = nullptr);

// A message about a file: its text, then the file's full path on a line of its own
// (the text alone when no path was given).
QString NamingFile(const QString& text, const QString& path);

// Copies what is left of the file open at source onto the end of the file open at
// destination. The kernel copies file to file, the bytes never passing through this
// process; where it cannot (an older kernel, a file system or a source without the
// call, such as a pipe), they go through a buffer. False, with errno set, when a read
// or a write fails.
bool CopyRestOfFile(int source, int destination);

// The ending of every temporary file name a safe write makes: the temporary file of
// "results.txt" is ".results.txt.XXXXXX.kestrun-tmp" (six random characters) in the
// same folder, hidden from file dialogs.
inline constexpr const char* kWriteTemporarySuffix = ".kestrun-tmp";

// True for a name of that form: such a file is a write that never finished, and is
// never read as data.
bool IsWriteTemporaryName(const QString& fileName);
// True when fileName is a temporary file of a write of the file targetName.
bool IsWriteTemporaryOf(const QString& fileName, const QString& targetName);
