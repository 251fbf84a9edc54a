#pragma once

#include <QString>
#include <QStringList>

// Text functions in the program's vocabulary: 1-based positions and fields, letter case
// ignored in comparisons and searches, literal separators, no quoting or escaping.
namespace platform::text {

// Letter case is ignored in every comparison and search of the program.
bool equals(const QString &a, const QString &b);

// Fields of `source` separated by the literal text `separator` ("#@#", "###", ";", ",", "\r").
// Letter case of the separator is ignored; occurrences are taken from the left without overlap.
// The empty text has no fields (0), so splitting an empty result adds no rows; any other text has
// one field more than it has separators, empty fields included ("a,,b" has 3). An empty separator
// makes the whole text one field.
int countFields(const QString &source, const QString &separator);
// Field n, counted from 1; the empty text when n is below 1 or past the last field.
QString nthField(const QString &source, const QString &separator, int n);
// All fields in order (as many as countFields answers).
QStringList fields(const QString &source, const QString &separator);

// 1-based position of `find` in `source`, searching from `start` (below 1 counts as 1) and
// ignoring letter case; 0 when not found or when `find` is empty.
int inStr(int start, const QString &source, const QString &find);
int inStr(const QString &source, const QString &find);

// Every occurrence of `find` (letter case ignored) replaced by `replacement`; `source` unchanged
// when `find` is empty.
QString replaceAll(const QString &source, const QString &find, const QString &replacement);

// Text to number: leading blanks skipped, then the longest leading decimal number (sign, digits,
// fraction, exponent) is taken and the rest ignored: "12abc" is 12, "abc" and "" are 0.
double val(const QString &text);
// val() made a signed 32-bit integer: the fraction cut off toward zero, clamped to the range.
int valInt(const QString &text);

// A name that more of a line follows ("<name>: 3 fonts"): when it holds a right-to-left
// character, a left-to-right mark before it and after it, so that the line reads left to right
// (a label takes its direction from its first letter) with what follows after the name, and a
// number after it is not drawn into it ("fonts 3 :<name>", "3 :<name> fonts").
QString nameInLine(const QString &name);

// Number to decimal text: whole numbers without a fraction or exponent ("24", "-3").
QString str(int number);
QString str(qint64 number);
QString str(double number);

// Characters counted from 1; counts past the end are cut, never an error.
QString left(const QString &source, int count);
QString right(const QString &source, int count);
QString mid(const QString &source, int start);
QString mid(const QString &source, int start, int count);
int len(const QString &source);

// Leading and trailing white space (spaces, tabs, line ends) removed.
QString trim(const QString &source);

// Character codes: chr(13) is a carriage return; asc() of the empty text is 0.
QString chr(int code);
int asc(const QString &source);
// The character at `i` (a surrogate pair whole when both halves lie before `end`), moving `i`
// past it.
inline char32_t nextCodePoint(const QString &text, qsizetype &i, qsizetype end)
{
    const QChar first = text.at(i++);
    if (first.isHighSurrogate() && i < end && text.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(i++));
    return first.unicode();
}

} // namespace platform::text
