#pragma once

#include <QByteArray>
#include <QString>

#include "platform/WholeFile.h"

namespace platform {

// Pascal strings: one length byte, then that many bytes of text.
// Decoding: UTF-8 when valid, else Mac Roman (files of the earlier product).
QString decodePString(const QByteArray &bytes);
// Encoding: UTF-8, cut at a character boundary to at most 255 bytes, after the length byte.
QByteArray encodePString(const QString &text);

// A binary file opened read-only (a read-only file still loads), read whole through the guarded
// reader (a regular file, up to a limit).
// Reading at or past the end answers the empty text; a length byte that runs past the end
// answers the bytes that are there. Either way eof() is then true.
class BinaryInputStream
{
public:
    BinaryInputStream() = default;
    explicit BinaryInputStream(const QString &path) { open(path); }

    // Answers false when the file cannot be read: then status() tells a missing file from one
    // that was refused and reason() says why.
    bool open(const QString &path, qint64 limit = kLineFileLimit);
    bool isOpen() const { return m_open; }
    FileRead::Status status() const { return m_status; }
    QString reason() const { return m_reason; }

    QString readPString();
    QByteArray readPStringBytes();
    // Up to `count` bytes (fewer at the end).
    QByteArray read(qsizetype count);
    bool eof() const { return m_pos >= m_data.size(); }
    qsizetype position() const { return m_pos; }
    qsizetype length() const { return m_data.size(); }
    void close();

private:
    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_open = false;
    FileRead::Status m_status = FileRead::Status::Missing;
    QString m_reason;
};

// A binary file written whole through a WholeFileWriter: to a temporary file beside the target,
// renamed over it on close(), so a failed write keeps the old file. Only close() commits: a stream destroyed (or
// opened again) without it is dropped and the old file stays byte for byte. The Mac type and creator given to setMacTypeAndCreator()
// are set on the file after it is in place.
class BinaryOutputStream
{
public:
    BinaryOutputStream() = default;
    explicit BinaryOutputStream(const QString &path, LinkRule links = LinkRule::Refuse) { open(path, links); }
    ~BinaryOutputStream();
    BinaryOutputStream(const BinaryOutputStream &) = delete;
    BinaryOutputStream &operator=(const BinaryOutputStream &) = delete;

    bool open(const QString &path, LinkRule links = LinkRule::Refuse);
    bool isOpen() const;

    void writePString(const QString &text);
    void write(const QByteArray &bytes);
    void setMacTypeAndCreator(const QString &macType, const QString &macCreator);

    // Answers whether the file was written and put in place (a failed type/creator does not count).
    bool close();
    // Why the last open, write or close failed (the system's words).
    QString errorString() const { return m_error; }
    bool commit() { return close(); }
    void cancel();

private:
    WholeFileWriter m_writer;
    QString m_path;
    QString m_macType;
    QString m_macCreator;
    bool m_failed = false;
    QString m_error;
};

} // namespace platform
