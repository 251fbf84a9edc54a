/*
 * Sends the program's printing into a PDF file through the platform print-dialog hook, and reads
 * such files back by running poppler's pdftotext, pdfinfo and pdffonts. Each reader goes through
 * run, so a missing tool or a run past 30 seconds gives empty output: text is empty, pages is 0,
 * fonts is empty and allFontsEmbedded is false.
 */
#include "support/Pdf.h"

#include "platform/Desktop.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace testsupport::pdf {

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // On a timeout or a failed start the result is a null string; only standard output is kept.
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

void printInto(const QString &path)
{
    // Removed first so that a PDF left by an earlier print cannot pass for this one when printing
    // writes nothing.
    QFile::remove(path);
    platform::hooks::printDialog = [path](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
}

void cancelPrinting(int *asked)
{
    platform::hooks::printDialog = [asked](QPrinter &) {
        if (asked)
            ++*asked;
        return false;
    };
}

void reset()
{
    platform::hooks::printDialog = nullptr;
}

QString text(const QString &path, int page)
{
    QStringList arguments{QStringLiteral("-layout")};
    // Page 3, for example, adds "-f 3 -l 3", so first and last page are both 3; page 0 or below
    // keeps every page, and "-" sends the text to standard output.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments);
}

int pages(const QString &path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

static QStringList fontLines(const QString &path)
{
    // Two heading lines, then one line per font.
    QStringList lines = run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2);
}

QStringList fonts(const QString &path)
{
    QStringList names;
    for (const QString &line : fontLines(path))
        names.append(line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty));
    return names;
}

bool allFontsEmbedded(const QString &path)
{
    const QStringList lines = fontLines(path);
    if (lines.isEmpty())
        return false;
    // Columns: name type encoding emb sub uni object ID; "emb" is the fourth from the end.
    for (const QString &line : lines) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Counted from the end because the type column can hold spaces: "ABCDEF+Alpha-Bold
        // TrueType WinAnsi yes yes yes 12 0" has 9 columns, and index 4 is "yes". A file with no
        // fonts counts as not embedded.
        if (columns.size() < 5 || columns.at(columns.size() - 5) != QLatin1String("yes"))
            return false;
    }
    return true;
}

QList<Word> words(const QString &path)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> list;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Captures 1 to 4 are the box and 5 the text, reordered to Word's field order; the text
        // stays as it appears in the HTML.
        list.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                     m.captured(4).toDouble()});
    }
    return list;
}

} // namespace testsupport::pdf
