/*
 * Turns path bytes into text and back through the file-name routines, and finds or masks
 * characters that stand for bytes that are not UTF-8.
 */
#include "platform/PathNames.h"

#include "platform/FileNames.h"

namespace platform {

namespace {

bool isRawByte(QChar c)
{
    // Lone low surrogates in this range stand for bytes kept from non-UTF-8 names.
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

} // namespace

// One way of keeping a name's bytes for file names and whole paths alike.
QString decodePath(const QByteArray &bytes)
{
    return decodeFileName(bytes);
}

QByteArray encodePath(const QString &path)
{
    return encodeFileName(path);
}

bool hasRawBytes(const QString &path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        // After a high surrogate it is the second half of a valid pair, a real character.
        if (isRawByte(path.at(i)) && !(i > 0 && path.at(i - 1).isHighSurrogate()))
            return true;
    }
    return false;
}

QString readablePath(const QString &path)
{
    if (!hasRawBytes(path))
        return path;
    // Copied only when something needs replacing.
    QString text = path;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isRawByte(text.at(i)) && !(i > 0 && text.at(i - 1).isHighSurrogate()))
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace platform
