/*
 * Gives string helpers that count positions from 1, and report "not found" as 0. They match
 * separators and search text ignoring case. `val` reads a number leniently from the start of a
 * text, and `valInt` and `str` build on it. `chr` and `asc` work on whole code points, and
 * `nameInLine` keeps a right-to-left name in its place inside left-to-right text. Each function
 * stands alone and keeps no state.
 */
#include "platform/Text.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace platform::text {

bool equals(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Empty text gives no fields, and an empty separator gives the whole text as one field.
// Neighbouring separators give an empty field: "a,,B" split on "," gives "a", "", "B".
QStringList fields(const QString &source, const QString &separator)
{
    QStringList result;
    if (source.isEmpty())
        return result;
    if (separator.isEmpty()) {
        result.append(source);
        return result;
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype at = source.indexOf(separator, from, Qt::CaseInsensitive);
        if (at < 0) {
            result.append(source.mid(from));
            break;
        }
        result.append(source.mid(from, at - from));
        from = at + separator.size();
    }
    return result;
}

// Gives the same count as `fields(...).size()` for the same arguments, without building the list.
// For example, "a,,B" counts 3.
int countFields(const QString &source, const QString &separator)
{
    if (source.isEmpty())
        return 0;
    if (separator.isEmpty())
        return 1;
    int count = 1;
    qsizetype from = 0;
    while ((from = source.indexOf(separator, from, Qt::CaseInsensitive)) >= 0) {
        ++count;
        from += separator.size();
    }
    return count;
}

// `n` counts from 1. A field past the last one gives an empty string, which looks the same as a
// field that is really empty.
QString nthField(const QString &source, const QString &separator, int n)
{
    if (n < 1 || source.isEmpty())
        return QString();
    if (separator.isEmpty())
        return n == 1 ? source : QString();
    qsizetype from = 0;
    for (int field = 1; field < n; ++field) {
        const qsizetype at = source.indexOf(separator, from, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        from = at + separator.size();
    }
    const qsizetype end = source.indexOf(separator, from, Qt::CaseInsensitive);
    return end < 0 ? source.mid(from) : source.mid(from, end - from);
}

// `start` and the result both count from 1, so `indexOf` is given `start - 1` and its answer plus
// 1. For example, inStr(2, "abAb", "ab") searches from index 1, finds "Ab" at 2, and answers 3.
int inStr(int start, const QString &source, const QString &find)
{
    if (find.isEmpty())
        return 0;
    if (start < 1)
        start = 1;
    if (start > source.size())
        return 0;
    const qsizetype at = source.indexOf(find, start - 1, Qt::CaseInsensitive);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

int inStr(const QString &source, const QString &find)
{
    return inStr(1, source, find);
}

QString replaceAll(const QString &source, const QString &find, const QString &replacement)
{
    if (find.isEmpty())
        return source;
    QString result = source;
    return result.replace(find, replacement, Qt::CaseInsensitive);
}

// Reads the longest number at the start of the text, after spaces and tabs, and ignores the rest:
// "  12.5kg" gives 12.5. Text with no digits there gives 0.
double val(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype begin = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    bool digits = false;
    while (isDigit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        qsizetype k = i + 1;
        bool fraction = false;
        while (isDigit(k)) {
            ++k;
            fraction = true;
        }
        // A dot counts only when a digit stands on at least one side of it, so ".5" and "5." are
        // read, but a lone "." or "-." gives 0.
        if (digits || fraction) {
            i = k;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    // An exponent is taken only when digits follow it: "3e" and "3e+" read as 3.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype k = i + 1;
        if (k < n && (text[k] == u'+' || text[k] == u'-'))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            i = k;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(QStringView(text).mid(begin, i - begin), &ok);
    if (!ok) {
        // Beyond the range of a double: the nearest end; too small: 0.
        if (std::isinf(value))
            return value < 0 ? -std::numeric_limits<double>::max()
                             : std::numeric_limits<double>::max();
        return 0.0;
    }
    return value;
}

int valInt(const QString &text)
{
    // Truncates toward zero and then clamps to the int range. For example, "-2.7" gives -2, and
    // "1e12" gives the largest int.
    const double value = std::trunc(val(text));
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

QString str(int number)
{
    return QString::number(number);
}

QString str(qint64 number)
{
    return QString::number(number);
}

QString str(double number)
{
    // Whole numbers below 1e15 in size are written as plain integers, so 3.0 becomes "3", not
    // "3.0". Anything else is written with 15 significant digits.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', 15);
}

QString left(const QString &source, int count)
{
    return count <= 0 ? QString() : source.left(count);
}

QString right(const QString &source, int count)
{
    return count <= 0 ? QString() : source.right(count);
}

// A start below 1 is read as 1, so mid("abc", 0) gives "abc".
QString mid(const QString &source, int start)
{
    if (start < 1)
        start = 1;
    return source.mid(start - 1);
}

QString mid(const QString &source, int start, int count)
{
    if (count <= 0)
        return QString();
    if (start < 1)
        start = 1;
    return source.mid(start - 1, count);
}

int len(const QString &source)
{
    return static_cast<int>(source.size());
}

QString trim(const QString &source)
{
    return source.trimmed();
}

// Values outside the Unicode range give an empty string.
QString chr(int code)
{
    if (code < 0 || code > 0x10FFFF)
        return QString();
    const char32_t c = static_cast<char32_t>(code);
    return QString::fromUcs4(&c, 1);
}

int asc(const QString &source)
{
    if (source.isEmpty())
        return 0;
    // A surrogate pair at the start is joined into one code point, so a character outside the BMP
    // gives its full value and not half of it.
    if (source.size() >= 2 && source[0].isHighSurrogate() && source[1].isLowSurrogate())
        return static_cast<int>(QChar::surrogateToUcs4(source[0], source[1]));
    return source[0].unicode();
}

// Wraps a name that holds any right-to-left letter in left-to-right marks (U+200E). The name then
// stays where it is placed within left-to-right text and does not reorder the text around it.
QString nameInLine(const QString &name)
{
    for (const QChar c : name) {
        const QChar::Direction direction = c.direction();
        if (direction == QChar::DirR || direction == QChar::DirAL)
            return QChar(0x200E) + name + QChar(0x200E);
    }
    return name;
}

} // namespace platform::text
