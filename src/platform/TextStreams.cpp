/*
 * Reads a text file whole into memory and hands it out line by line, and writes text either
 * through a writer that puts a new file in place only on commit or by appending to an existing
 * regular file. TextInputStream keeps the file's bytes and a position that starts past a UTF-8
 * byte order mark; lines end at CR, LF or CRLF, and each is decoded as UTF-8 or Mac Roman.
 * TextOutputStream keeps the first write error, writes nothing after it, and reports it at
 * close(), which then cancels a created file instead of committing it.
 */
#include "platform/TextStreams.h"

#include "platform/FileNames.h"
#include "platform/MacRoman.h"
#include "platform/WholeFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// ---- TextInputStream ----

namespace {

// Where the text starts: a UTF-8 byte order mark is no part of the first line.
qsizetype textStart(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// The line that starts at `pos`; `pos` moves past its line end.
QByteArray nextLine(const QByteArray &data, qsizetype &pos)
{
    qsizetype end = pos;
    const qsizetype size = data.size();
    // Stops at the first CR or LF: for "ab\r\ncd" from 0, the line is "ab" and the position moves
    // to 4.
    while (end < size && data[end] != '\r' && data[end] != '\n')
        ++end;
    const QByteArray line = data.mid(pos, end - pos);
    pos = end;
    // A last line with no line end leaves the position at the end of the data.
    if (pos < size) {
        // CRLF is one line end; "\n\r" is two, so an empty line lies between them.
        if (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n')
            pos += 2;
        else
            pos += 1;
    }
    return line;
}

} // namespace

QString decodeLine(const QByteArray &bytes)
{
    return decodeUtf8OrMacRoman(bytes);
}

QByteArray lineBytes(const QString &text, const QByteArray &readFrom)
{
    // A line that decodes to the same text is written back in its own bytes, so an unchanged Mac
    // Roman line stays Mac Roman; any other text goes out as UTF-8.
    if (!readFrom.isEmpty() && decodeLine(readFrom) == text)
        return readFrom;
    return text.toUtf8();
}

bool TextInputStream::open(const QString &path, qint64 limit)
{
    // Reopening drops the earlier data; the status and reason are kept even when the read fails.
    close();
    FileRead file = readWholeFile(path, limit);
    m_status = file.status;
    m_reason = file.reason;
    if (!file.isRead())
        return false;
    m_data = std::move(file.bytes);
    m_pos = textStart(m_data);
    m_open = true;
    return true;
}

void TextInputStream::openBytes(const QByteArray &bytes)
{
    close();
    m_status = FileRead::Status::Read;
    m_reason.clear();
    m_data = bytes;
    m_pos = textStart(m_data);
    m_open = true;
}

QString TextInputStream::readLine()
{
    return decodeLine(readLineBytes());
}

QByteArray TextInputStream::readLineBytes()
{
    // At the end this answers an empty array, just as an empty line does; eof() tells them apart.
    if (!m_open || m_pos >= m_data.size())
        return QByteArray();
    return nextLine(m_data, m_pos);
}

QString TextInputStream::readAll()
{
    if (!m_open || m_pos >= m_data.size())
        return QString();
    const QByteArray rest = m_data.mid(m_pos);
    m_pos = m_data.size();
    return decodeUtf8OrMacRoman(rest);
}

bool TextInputStream::eof() const
{
    return !m_open || m_pos >= m_data.size();
}

void TextInputStream::close()
{
    m_data.clear();
    m_pos = 0;
    m_open = false;
}

// ---- TextOutputStream ----

TextOutputStream::~TextOutputStream()
{
    // Never a commit: a writer that returned early or threw leaves the old file.
    cancel();
}

bool TextOutputStream::open(const QString &path, Mode mode, LinkRule links)
{
    // Drops any earlier target, and any temporary file, before the new one is opened.
    cancel();
    m_failed = false;
    m_error.clear();
    if (mode == Mode::Create) {
        if (!m_writer.open(path, links)) {
            m_error = m_writer.errorString();
            return false;
        }
        return true;
    }

    // Opened without blocking, so a named pipe in the file's place is refused, not waited on.
    const QByteArray native = encodeFileName(path);
    int fd;
    // Retried while a signal interrupts the call.
    do
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_error = systemErrorText(errno);
        return false;
    }
    struct stat info;
    // Directories, pipes and devices are refused, whichever kind was opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        m_error = QStringLiteral("not a regular file");
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_error = file->errorString();
        return false;
    }
    // Keep the appended line apart from a last line that has no line end.
    const qint64 size = file->size();
    bool needsLineEnd = false;
    // Reads the last byte only to learn whether the file ends with a line end.
    if (size > 0 && file->seek(size - 1)) {
        char last = 0;
        if (file->getChar(&last))
            needsLineEnd = last != '\n' && last != '\r';
    }
    if (!file->seek(size)) {
        m_error = file->errorString();
        return false;
    }
    m_append = std::move(file);
    // A failure of this write shows only at close(), like any other write.
    if (needsLineEnd)
        write(QStringLiteral("\n"));
    return true;
}

bool TextOutputStream::isOpen() const
{
    return m_writer.isOpen() || m_append;
}

void TextOutputStream::write(const QString &text)
{
    writeBytes(text.toUtf8());
}

void TextOutputStream::writeBytes(const QByteArray &bytes)
{
    if (m_writer.isOpen()) {
        // Only the first failed write sets the error; later writes are skipped.
        if (!m_failed && !m_writer.write(bytes)) {
            m_error = m_writer.errorString();
            m_failed = true;
        }
        return;
    }
    // With no target open a write only marks failure; close() then supplies the message.
    if (!m_append) {
        m_failed = true;
        return;
    }
    if (!m_failed && !writeAll(*m_append, bytes, &m_error))
        m_failed = true;
}

void TextOutputStream::writeLine(const QString &line)
{
    write(line + QLatin1Char('\n'));
}

void TextOutputStream::writeLineBytes(const QByteArray &line)
{
    writeBytes(line + '\n');
}

bool TextOutputStream::close()
{
    bool ok = !m_failed;
    if (m_writer.isOpen()) {
        // A failed write is never put in place: the old file stays.
        if (!ok)
            m_writer.cancel();
        else if (!m_writer.commit()) {
            m_error = m_writer.errorString();
            ok = false;
        }
    } else if (m_append) {
        if (!m_append->flush())
            ok = false;
        m_append->close();
        if (m_append->error() != QFileDevice::NoError)
            ok = false;
        // An error from an earlier failed write is kept rather than overwritten.
        if (!ok && m_error.isEmpty())
            m_error = m_append->errorString();
        m_append.reset();
    } else {
        ok = false;
        if (m_error.isEmpty())
            m_error = QStringLiteral("the file was not open");
    }
    // Cleared so that the stream can be opened and used again.
    m_failed = false;
    return ok;
}

void TextOutputStream::cancel()
{
    m_writer.cancel(); // removes the temporary file
    if (m_append) {
        m_append->close();
        m_append.reset();
    }
    m_failed = false;
}

QList<QByteArray> nonEmptyLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    // Empty lines are dropped: "a\r\n\r\nb" gives "a" and "b".
    qsizetype pos = textStart(bytes);
    while (pos < bytes.size()) {
        QByteArray line = nextLine(bytes, pos);
        if (!line.isEmpty())
            lines << std::move(line);
    }
    return lines;
}

bool writeLineBytes(const QString &path, const QList<QByteArray> &lines, QString *error, LinkRule links,
                    const QByteArray &lineEnd)
{
    TextOutputStream out;
    if (!out.open(path, TextOutputStream::Mode::Create, links)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    for (const QByteArray &line : lines)
        out.writeBytes(line + lineEnd);
    const bool ok = out.close();
    if (!ok && error)
        *error = out.errorString();
    return ok;
}

bool writeLines(const QString &path, const QStringList &lines, QString *error)
{
    QList<QByteArray> bytes;
    bytes.reserve(lines.size());
    // Every line is encoded as UTF-8, with no check against the bytes it was read from.
    for (const QString &line : lines)
        bytes << line.toUtf8();
    return writeLineBytes(path, bytes, error);
}

} // namespace platform
