#pragma once

#include <QString>
#include <QVariantList>

// The scripts kept with the program, each run by its number with the elements of its argument
// list as arguments in order (an integer as its decimal text). A script that is missing, fails or
// does not answer gives the empty text.

// 171: opens the folder of the file at the given absolute path in the file manager.
void revealInFinder2(const QVariantList &arguments);
// 172: moves the file at the given absolute path to the Trash.
void trashItem(const QVariantList &arguments);
// 173: the information text of the file at the given absolute path: fields that each start with
// "«"; the 16th segment holds the kind and the 37th the version after their ":". Inside a walk
// the wait breathes for it, and a walk asked to stop ends the script (answering "").
QString getFullFileInfo(const QVariantList &arguments);
// 174: the family names of the font manager collection at the given 0-based position, one per
// line (a line feed between two names: a name can hold a comma, never a line end).
// 174 and 175 are handed the font manager's collections file (~/.config/font-manager/
// Collections.json) once the guarded reader has read it, never its path: a file that is no
// regular file or is too large is not read, the script does not run, and `refusal` (when
// given) says why in a sentence that names the file. Without such a file they answer none.
QString GetCollectionFonts2(const QVariantList &arguments, QString *refusal = nullptr);
// 175: the names of the font manager's collections, one per line, in the order 174 counts them.
QString getFontCollectionNames(const QVariantList &arguments, QString *refusal = nullptr);
// 176: asks the desktop's font application to quit (nothing to do on Linux).
QString quitFontBook(const QVariantList &arguments);
