/*
 * Reads and writes binary files made of length-prefixed strings and raw bytes. The input stream
 * reads the whole file into memory at open and serves each read from a moving position in that
 * buffer. The output stream writes through a writer that replaces the file only when close()
 * commits, then sets the Mac type and creator if any were given. After a write fails, later writes
 * are skipped and close() cancels.
 */
#include "platform/BinaryStream.h"

#include "platform/FolderItem.h"
#include "platform/MacRoman.h"
#include "platform/WholeFile.h"

namespace platform {

QString decodePString(const QByteArray &bytes)
{
    return decodeUtf8OrMacRoman(bytes);
}

QByteArray encodePString(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // The length prefix is one byte, so text over 255 UTF-8 bytes is cut. For example, with a
    // two-byte character at bytes 254–255, byte 255 is a continuation byte, so cut falls back to
    // 254 and that character is dropped whole.
    if (bytes.size() > 255) {
        // Cut before a continuation byte never splits a character.
        qsizetype cut = 255;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    // The prefix is the byte count after any cut, so it is at most 255.
    bytes.prepend(static_cast<char>(bytes.size()));
    return bytes;
}

// ---- BinaryInputStream ----

bool BinaryInputStream::open(const QString &path, qint64 limit)
{
    close();
    FileRead file = readWholeFile(path, limit);
    m_status = file.status;
    m_reason = file.reason;
    if (!file.isRead())
        return false;
    m_data = std::move(file.bytes);
    m_open = true;
    return true;
}

QByteArray BinaryInputStream::readPStringBytes()
{
    if (eof())
        return QByteArray();
    // The length byte gives 0–255, and read() returns fewer bytes when the data ends early.
    const int length = static_cast<unsigned char>(m_data[m_pos]);
    ++m_pos;
    return read(length);
}

QString BinaryInputStream::readPString()
{
    return decodePString(readPStringBytes());
}

QByteArray BinaryInputStream::read(qsizetype count)
{
    if (count <= 0 || eof())
        return QByteArray();
    const QByteArray bytes = m_data.mid(m_pos, count);
    // The position moves by the bytes actually read, so a short tail leaves it at the end of the
    // data.
    m_pos += bytes.size();
    return bytes;
}

void BinaryInputStream::close()
{
    m_data.clear();
    m_pos = 0;
    m_open = false;
}

// ---- BinaryOutputStream ----

BinaryOutputStream::~BinaryOutputStream()
{
    // Never a commit: a writer that returned early or threw leaves the old file.
    cancel();
}

bool BinaryOutputStream::open(const QString &path, LinkRule links)
{
    // Reopening drops an earlier uncommitted file and the type, creator and error of the last one.
    cancel();
    m_failed = false;
    m_macType.clear();
    m_macCreator.clear();
    m_error.clear();
    if (!m_writer.open(path, links)) {
        m_error = m_writer.errorString();
        return false;
    }
    m_path = path;
    return true;
}

bool BinaryOutputStream::isOpen() const
{
    return m_writer.isOpen();
}

void BinaryOutputStream::writePString(const QString &text)
{
    write(encodePString(text));
}

void BinaryOutputStream::write(const QByteArray &bytes)
{
    if (!m_writer.isOpen()) {
        m_failed = true;
        return;
    }
    // Once a write has failed, later writes are skipped, so m_error keeps the first failure's
    // reason.
    if (!m_failed && !m_writer.write(bytes)) {
        m_error = m_writer.errorString();
        m_failed = true;
    }
}

void BinaryOutputStream::setMacTypeAndCreator(const QString &macType, const QString &macCreator)
{
    m_macType = macType;
    m_macCreator = macCreator;
}

bool BinaryOutputStream::close()
{
    if (!m_writer.isOpen()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the file was not open");
        return false;
    }
    // A failed write is never put in place: the old file stays.
    bool ok = !m_failed;
    if (!ok)
        m_writer.cancel();
    else if (!m_writer.commit()) {
        m_error = m_writer.errorString();
        ok = false;
    }
    if (ok && (!m_macType.isEmpty() || !m_macCreator.isEmpty()))
        FolderItem(m_path).setMacTypeAndCreator(m_macType, m_macCreator);
    m_failed = false;
    return ok;
}

void BinaryOutputStream::cancel()
{
    m_writer.cancel();
    m_failed = false;
}

} // namespace platform
