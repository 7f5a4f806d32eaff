/*
 * Holds one open results file for the windows that share it. Reader and path are set together once
 * an open has succeeded and dropped together on closing.
 */
#include "core/open_results_file.h"

#include "core/result_rows.h"
#include "files/text_items.h"

#include <QFileInfo>

#include <memory>

namespace {

std::unique_ptr<ItemReader> g_reader;
QString g_path;

bool IsReadableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

}  // namespace

bool OpenResultsFile(const QString& path)
{
    CloseResultsFile();
    if (!IsReadableFile(path))
        return false;
    auto reader = std::make_unique<ItemReader>();
    if (!reader->Open(path))
        return false;
    g_reader = std::move(reader);
    g_path = path;
    return true;
}

bool ResultsFileIsOpen()
{
    return g_reader != nullptr;
}

QString OpenResultsFilePath()
{
    return g_path;
}

// The pointer dies with the next open, reopen or close, so fetch it again afterwards.
ItemReader* ResultsFileReader()
{
    return g_reader.get();
}

bool SeekToRecordPosition()
{
    if (!g_reader)
        return false;
    g_reader->Seek(RecordPosition - 1);
    return true;
}

bool ReopenResultsFile()
{
    // A copy, because OpenResultsFile closes first and that empties g_path.
    const QString path = g_path;
    return !path.isEmpty() && OpenResultsFile(path);
}

void CloseResultsFile()
{
    g_reader.reset();
    g_path.clear();
}
