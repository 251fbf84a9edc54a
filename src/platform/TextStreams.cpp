#include "platform/TextStreams.h"

#include "platform/MacRoman.h"
#include "platform/WholeFile.h"

namespace platform {

// ---- TextInputStream ----

bool TextInputStream::open(const QString &path)
{
    close();
    if (!readWholeFile(path, m_data))
        return false;
    // A UTF-8 byte order mark is no part of the first line.
    if (m_data.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
    m_open = true;
    return true;
}

QString TextInputStream::readLine()
{
    if (!m_open || m_pos >= m_data.size())
        return QString();
    qsizetype end = m_pos;
    const qsizetype size = m_data.size();
    while (end < size && m_data[end] != '\r' && m_data[end] != '\n')
        ++end;
    const QByteArray line = m_data.mid(m_pos, end - m_pos);
    m_pos = end;
    if (m_pos < size) {
        if (m_data[m_pos] == '\r' && m_pos + 1 < size && m_data[m_pos + 1] == '\n')
            m_pos += 2;
        else
            m_pos += 1;
    }
    return decodeUtf8OrMacRoman(line);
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

bool TextOutputStream::open(const QString &path, Mode mode)
{
    cancel();
    m_failed = false;
    if (mode == Mode::Create) {
        auto save = std::make_unique<QSaveFile>(path);
        if (!save->open(QIODevice::WriteOnly))
            return false;
        m_save = std::move(save);
        return true;
    }

    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadWrite))
        return false;
    // Keep the appended line apart from a last line that has no line end.
    const qint64 size = file->size();
    bool needsLineEnd = false;
    if (size > 0 && file->seek(size - 1)) {
        char last = 0;
        if (file->getChar(&last))
            needsLineEnd = last != '\n' && last != '\r';
    }
    if (!file->seek(size))
        return false;
    m_append = std::move(file);
    if (needsLineEnd)
        write(QStringLiteral("\n"));
    return true;
}

bool TextOutputStream::isOpen() const
{
    return m_save || m_append;
}

void TextOutputStream::write(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QIODevice *device = m_save ? static_cast<QIODevice *>(m_save.get()) : m_append.get();
    if (!device) {
        m_failed = true;
        return;
    }
    if (device->write(bytes) != bytes.size())
        m_failed = true;
}

void TextOutputStream::writeLine(const QString &line)
{
    write(line + QLatin1Char('\n'));
}

bool TextOutputStream::close()
{
    bool ok = !m_failed;
    if (m_save) {
        // A failed write is never put in place: the old file stays.
        ok = finishSaveFile(m_save, ok);
    } else if (m_append) {
        if (!m_append->flush())
            ok = false;
        m_append->close();
        if (m_append->error() != QFileDevice::NoError)
            ok = false;
        m_append.reset();
    } else {
        ok = false;
    }
    m_failed = false;
    return ok;
}

void TextOutputStream::cancel()
{
    if (m_save) {
        m_save->cancelWriting();
        m_save.reset(); // removes the temporary file
    }
    if (m_append) {
        m_append->close();
        m_append.reset();
    }
    m_failed = false;
}

std::optional<QStringList> readNonEmptyLines(const QString &path)
{
    TextInputStream in;
    if (!in.open(path))
        return std::nullopt;
    QStringList lines;
    while (!in.eof()) {
        const QString line = in.readLine();
        if (!line.isEmpty())
            lines << line;
    }
    in.close();
    return lines;
}

bool writeLines(const QString &path, const QStringList &lines)
{
    TextOutputStream out;
    if (!out.open(path))
        return false;
    for (const QString &line : lines)
        out.writeLine(line);
    return out.close();
}

} // namespace platform
