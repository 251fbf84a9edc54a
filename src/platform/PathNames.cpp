#include "platform/PathNames.h"

#include <QFile>

namespace platform {

namespace {

constexpr char16_t kRawByteBase = 0xDC00;

bool isRawByte(QChar c)
{
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

// The length of the valid UTF-8 sequence at `i` (1 to 4), or 0 when the byte there starts none.
int sequenceLength(const QByteArray &bytes, qsizetype i)
{
    const auto at = [&bytes](qsizetype k) { return static_cast<unsigned char>(bytes.at(k)); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    char32_t min = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (at(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not UTF-8.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

QString decodePath(const QByteArray &bytes)
{
    QString text = QFile::decodeName(bytes);
    if (!text.contains(QChar::ReplacementCharacter) || QFile::encodeName(text) == bytes)
        return text;
    text.clear();
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = sequenceLength(bytes, i);
        if (length == 0) {
            text += QChar(char16_t(kRawByteBase + static_cast<unsigned char>(bytes.at(i))));
            ++i;
        } else {
            text += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return text;
}

QByteArray encodePath(const QString &path)
{
    if (!hasRawBytes(path))
        return QFile::encodeName(path);
    QByteArray bytes;
    qsizetype from = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isRawByte(path.at(i)) || (i > 0 && path.at(i - 1).isHighSurrogate()))
            continue;
        bytes += path.mid(from, i - from).toUtf8();
        bytes += static_cast<char>(path.at(i).unicode() - kRawByteBase);
        from = i + 1;
    }
    bytes += path.mid(from).toUtf8();
    return bytes;
}

bool hasRawBytes(const QString &path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isRawByte(path.at(i)) && !(i > 0 && path.at(i - 1).isHighSurrogate()))
            return true;
    }
    return false;
}

QString readablePath(const QString &path)
{
    if (!hasRawBytes(path))
        return path;
    QString text = path;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isRawByte(text.at(i)) && !(i > 0 && text.at(i - 1).isHighSurrogate()))
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace platform
