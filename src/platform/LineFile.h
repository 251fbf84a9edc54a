#pragma once

#include "platform/WholeFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// The one keeper for the program's files of lines (favourite folders, sites, phrases, group
// files, window data). It reads the file through the guarded reader and gives its non-empty
// lines as their bytes, in file order. A save writes only when the lines differ from what was
// read, so a file nobody edited stays byte for byte (its line ends, blank lines, extra fields and
// bytes that are not UTF-8). When it writes, each line goes out as the bytes it is given: the
// bytes a line was read from for a row the user did not edit, UTF-8 for an edited or new one
// (lineBytes() in TextStreams.h answers which), each ended as the file ended its lines (CRLF when
// the file used CRLF, else LF).
class LineFile
{
public:
    enum class SaveResult { Unchanged, Written, Failed };

    LineFile() = default;
    explicit LineFile(const QString &path, qint64 limit = kLineFileLimit) { read(path, limit); }

    // Reads the file (again): Read, Missing, or Refused with reason().
    FileRead::Status read(const QString &path, qint64 limit = kLineFileLimit);
    QString path() const { return m_path; }
    FileRead::Status status() const { return m_status; }
    bool isRead() const { return m_status == FileRead::Status::Read; }
    bool isMissing() const { return m_status == FileRead::Status::Missing; }
    // Something is at the path that could not be read: save over it only when the user said so.
    bool isRefused() const { return m_status == FileRead::Status::Refused; }
    QString reason() const { return m_reason; }

    // The non-empty lines' bytes, without line ends; empty when the file was not read.
    const QList<QByteArray> &lines() const { return m_lines; }

    // Writes `lines` when they differ from lines() (a refused file is always written: the caller
    // asked to replace it). After a write, lines() are the new lines and the file counts as read.
    // `links` says what to do when the path is a link to something that is not a regular file
    // (ReplaceLink when the user accepted replacing it). Failed keeps the old file; errorString()
    // gives the system's reason.
    SaveResult save(const QList<QByteArray> &lines, LinkRule links = LinkRule::Refuse);
    QString errorString() const { return m_error; }

private:
    QString m_path;
    FileRead::Status m_status = FileRead::Status::Missing;
    QString m_reason;
    QList<QByteArray> m_lines;
    QByteArray m_lineEnd = "\n";
    QString m_error;
};

} // namespace platform
