#include "platform/LineFile.h"

#include "platform/TextStreams.h"

namespace platform {

namespace {

// CRLF when the file's first line end is one; LF otherwise (also for CR alone).
QByteArray lineEndOf(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    return end > 0 && bytes.at(end - 1) == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

} // namespace

FileRead::Status LineFile::read(const QString &path, qint64 limit)
{
    m_path = path;
    m_error.clear();
    const FileRead file = readWholeFile(path, limit);
    m_status = file.status;
    m_reason = file.reason;
    m_lines = file.isRead() ? nonEmptyLines(file.bytes) : QList<QByteArray>();
    m_lineEnd = file.isRead() ? lineEndOf(file.bytes) : QByteArray("\n");
    return m_status;
}

LineFile::SaveResult LineFile::save(const QList<QByteArray> &lines, LinkRule links)
{
    m_error.clear();
    if (!isRefused() && lines == m_lines)
        return SaveResult::Unchanged;
    if (!writeLineBytes(m_path, lines, &m_error, links, m_lineEnd))
        return SaveResult::Failed;
    m_lines = lines;
    m_status = FileRead::Status::Read;
    m_reason.clear();
    return SaveResult::Written;
}

} // namespace platform
