#pragma once

#include <QString>
#include <QStringList>

class QPrinter;

// Reads a printed PDF file back with poppler's tools, and sends the program's printing to one.
namespace testsupport::pdf {

// Makes the print dialog answer "print" into the PDF file at `path` (the file is removed first).
void printInto(const QString &path);
// Makes the print dialog answer "cancel"; `asked` counts its showings.
void cancelPrinting(int *asked = nullptr);
// Puts the real print dialog back.
void reset();

// The text of the file (pdftotext, layout kept), or of one page (1-based).
QString text(const QString &path, int page = 0);
int pages(const QString &path);
// The font names pdffonts lists and whether every one of them is embedded.
QStringList fonts(const QString &path);
bool allFontsEmbedded(const QString &path);
// Words with their boxes in points (pdftotext -bbox): "word xMin yMin xMax yMax" per entry.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};
QList<Word> words(const QString &path);

} // namespace testsupport::pdf
