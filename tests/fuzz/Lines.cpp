/*
 * Makes and reads back the run's line formats: tokens whose four-character check ties writer,
 * number and padding to the seed, families named by copy and pool number, and a file's bytes split
 * into lines. summarize sorts a group's lines into the setup writer's first lines, counted by
 * number, and everything else, kept in order; a Summary crosses between processes as JSON.
 */
#include "fuzz/Lines.h"

#include <QRegularExpression>

#include <cctype>

namespace fuzz::lines {

namespace {

QByteArray checkOf(quint64 seed, int writer, int number, int padding)
{
    // FNV-1a over the parts, then four letters or digits.
    quint64 hash = 14695981039346656037ull;
    // Each value goes in as eight bytes, lowest first, so the check depends on every byte of the
    // four parts.
    const auto mix = [&hash](quint64 value) {
        for (int i = 0; i < 8; ++i) {
            hash ^= (value >> (8 * i)) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    mix(seed);
    mix(quint64(writer));
    mix(quint64(number));
    mix(quint64(padding));
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QByteArray check;
    for (int i = 0; i < 4; ++i) {
        check += kDigits[hash % 62];
        hash /= 62;
    }
    return check;
}

} // namespace

QByteArray token(quint64 seed, int writer, int number, int padding)
{
    // Example: writer 2, number 153 gives "w2-000153-" and the check; with padding 3, "-xxx"
    // follows.
    QByteArray line = "w" + QByteArray::number(writer) + '-' + QByteArray::number(number).rightJustified(6, '0') + '-'
        + checkOf(seed, writer, number, padding);
    if (padding > 0)
        line += '-' + QByteArray(padding, 'x');
    return line;
}

std::optional<Token> parseToken(quint64 seed, const QByteArray &line)
{
    // "w", one to three digits, "-", six digits, "-", four letters or digits, maybe "-" and x's.
    const qsizetype size = line.size();
    // Fourteen bytes is the shortest whole token: w, one writer digit, a dash, six digits, a dash
    // and four check characters.
    if (size < 14 || line.at(0) != 'w')
        return std::nullopt;
    qsizetype at = 1;
    int writer = 0;
    while (at < size && at <= 3 && std::isdigit(uchar(line.at(at))))
        writer = writer * 10 + (line.at(at++) - '0');
    // There must be at least one writer digit, then 12 bytes from here for the dash, six digits, a
    // dash and the check; a fourth writer digit sits here and fails the dash test.
    if (at == 1 || at + 12 > size || line.at(at) != '-')
        return std::nullopt;
    ++at;
    int number = 0;
    for (int i = 0; i < 6; ++i, ++at) {
        if (!std::isdigit(uchar(line.at(at))))
            return std::nullopt;
        number = number * 10 + (line.at(at) - '0');
    }
    if (line.at(at++) != '-')
        return std::nullopt;
    const QByteArray check = line.mid(at, 4);
    at += 4;
    int padding = 0;
    if (at < size) {
        // Anything after the check must be a dash and at least one x; the count of x's is the
        // padding the check is made with.
        if (line.at(at++) != '-' || at == size)
            return std::nullopt;
        for (; at < size; ++at, ++padding) {
            if (line.at(at) != 'x')
                return std::nullopt;
        }
    }
    // A token of another seed, or one with changed digits or padding, fails here unless its check
    // happens to match.
    if (check != checkOf(seed, writer, number, padding))
        return std::nullopt;
    return Token{writer, number};
}

QByteArray family(int copy, int number)
{
    return "Fam c" + QByteArray::number(copy) + ' ' + QByteArray::number(number).rightJustified(4, '0');
}

std::optional<std::pair<int, int>> parseFamily(const QByteArray &line, int copies, int poolSize)
{
    static const QRegularExpression pattern(QStringLiteral("^Fam c(\\d) (\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return std::nullopt;
    const int copy = match.captured(1).toInt();
    const int number = match.captured(2).toInt();
    // The pattern takes a one-digit copy only, so copies above 9 never parse; numbers at or past
    // poolSize belong to no pool.
    if (copy < 1 || copy > copies || number >= poolSize)
        return std::nullopt;
    return std::make_pair(copy, number);
}

QList<QByteArray> split(const QByteArray &bytes, bool *complete)
{
    // Example: "a\nb\n" splits into a, b and an empty piece, which is dropped, with complete true;
    // "a\nb" gives a and b with complete false; empty bytes give no lines.
    QList<QByteArray> lines = bytes.split('\n');
    if (complete)
        *complete = bytes.isEmpty() || bytes.endsWith('\n');
    // Only the last empty piece goes, so blank lines inside the file, and the first of two final
    // line ends, stay as empty lines.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace fuzz::lines

#include <QJsonArray>
#include <QSet>

namespace fuzz::lines {

Summary summarize(quint64 seed, int first, int count, const QList<QByteArray> &lines)
{
    Summary summary;
    QSet<int> held;
    for (const QByteArray &line : lines) {
        const auto parsed = parseToken(seed, line);
        // Example: first 1, count 3 and the lines w0 #1, w0 #1, w0 #3 and a family give firstHeld
        // 2, the second #1 in firstRepeated, 2 in firstMissing, and only the family in lines.
        if (parsed && parsed->writer == kSetupWriter && parsed->number >= first && parsed->number < first + count) {
            if (held.contains(parsed->number))
                summary.firstRepeated << line;
            else
                held.insert(parsed->number);
            continue;
        }
        summary.lines << line;
    }
    summary.firstHeld = int(held.size());
    if (summary.firstHeld < count) {
        for (int number = first; number < first + count; ++number) {
            if (!held.contains(number))
                summary.firstMissing << number;
        }
    }
    return summary;
}

Summary missingGroup()
{
    Summary summary;
    summary.exists = false;
    return summary;
}

QJsonObject Summary::toJson() const
{
    QJsonObject json;
    json[QStringLiteral("exists")] = exists;
    if (!exists)
        return json;
    json[QStringLiteral("size")] = size;
    if (!complete)
        json[QStringLiteral("cut")] = true;
    QJsonArray text;
    for (const QByteArray &line : lines)
        text << QString::fromLatin1(line);
    json[QStringLiteral("lines")] = text;
    json[QStringLiteral("firstHeld")] = firstHeld;
    if (!firstMissing.isEmpty()) {
        QJsonArray missing;
        for (int number : firstMissing)
            missing << number;
        json[QStringLiteral("firstMissing")] = missing;
    }
    if (!firstRepeated.isEmpty()) {
        QJsonArray repeated;
        for (const QByteArray &line : firstRepeated)
            repeated << QString::fromLatin1(line);
        json[QStringLiteral("firstRepeated")] = repeated;
    }
    return json;
}

Summary Summary::fromJson(const QJsonObject &json)
{
    Summary summary;
    // Absent keys read back as the defaults toJson leaves out: exists true, and complete true
    // unless "cut" is present.
    summary.exists = json.value(QStringLiteral("exists")).toBool(true);
    summary.size = qint64(json.value(QStringLiteral("size")).toDouble());
    summary.complete = !json.value(QStringLiteral("cut")).toBool();
    for (const QJsonValue &line : json.value(QStringLiteral("lines")).toArray())
        summary.lines << line.toString().toLatin1();
    summary.firstHeld = json.value(QStringLiteral("firstHeld")).toInt();
    for (const QJsonValue &number : json.value(QStringLiteral("firstMissing")).toArray())
        summary.firstMissing << number.toInt();
    for (const QJsonValue &line : json.value(QStringLiteral("firstRepeated")).toArray())
        summary.firstRepeated << line.toString().toLatin1();
    return summary;
}

} // namespace fuzz::lines
