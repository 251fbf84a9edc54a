/*
 * Turns file-name bytes into text and back so that bytes outside valid UTF-8 survive the round
 * trip. Decoding walks the bytes and turns each one that is not part of a complete, valid sequence
 * into a surrogate escape. Encoding turns each escape back into its byte and writes everything
 * else as UTF-8.
 */
#include "platform/FileNames.h"

#include "platform/MacRoman.h"

#include <QFile>

namespace platform {

namespace {

// The length of the UTF-8 sequence a lead byte starts (1 for a byte that starts none).
int sequenceLength(uchar lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // Lead bytes 0xF5..0xFF start no sequence and give 1, as do 0x80..0xC1.
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

constexpr char16_t kEscapeBase = 0xDC00;

} // namespace

QString decodeFileName(const QByteArray &native)
{
    // A name that is valid UTF-8 throughout takes Qt's decoding; only otherwise is it walked byte
    // by byte.
    if (isValidUtf8(native))
        return QFile::decodeName(native);
    QString name;
    qsizetype i = 0;
    while (i < native.size()) {
        const uchar lead = uchar(native.at(i));
        if (lead < 0x80) {
            name += QLatin1Char(char(lead));
            ++i;
            continue;
        }
        const int length = sequenceLength(lead);
        const QByteArray sequence = native.mid(i, length);
        // A lead counts only with all its bytes present and valid together: with E2 82 at the end,
        // 0xE2 gets 2 of 3 bytes and becomes U+DCE2, then 0x82 becomes U+DC82.
        if (length > 1 && sequence.size() == length && isValidUtf8(sequence)) {
            name += QString::fromUtf8(sequence);
            i += length;
        } else {
            name += QChar(char16_t(kEscapeBase + lead));
            ++i;
        }
    }
    return name;
}

QByteArray encodeFileName(const QString &name)
{
    QByteArray native;
    native.reserve(name.size());
    qsizetype runStart = 0;
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name.at(i).unicode();
        // The pair is skipped whole so its low half is never taken for an escape; it stays in the
        // run and is encoded with it.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            ++i; // a pair: one character beyond the Basic Multilingual Plane
            continue;
        }
        // An escape flushes the pending run as UTF-8, then adds its own byte: U+DCE9 gives 0xE9.
        if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            native += name.mid(runStart, i - runStart).toUtf8();
            native += char(unit - kEscapeBase);
            runStart = i + 1;
        }
    }
    native += name.mid(runStart).toUtf8();
    return native;
}

} // namespace platform
