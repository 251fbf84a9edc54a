#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

// The record of one family activated from a folder of uninstalled fonts.
class activeFonts
{
public:
    QString fontName;
    QString folderName;
    QString path;
};

// Globals shared by the listings of the main list.
namespace DictGlobals {

inline bool groupListed = false;
inline bool uninstalledListed = false;
// Installed-font snapshots: family name -> the file of its plain instance. fontDict1 is taken
// before a folder of uninstalled fonts is activated, fontDict2 after.
inline QHash<QString, QString> fontDict1;
inline QHash<QString, QString> fontDict2;
// Family names as the snapshots met them; slot 0 is empty. Only grows during the run.
inline QStringList fontFamilies{QString()};
// Fonts activated from the folder whose first listing ran last, from index 1 (slot 0 is empty).
inline QList<std::shared_ptr<activeFonts>> aFonts{nullptr};

// Take the installed-font snapshot into fontDict1 and fontDict2. Families whose names begin
// with "." or "#", and families without a file, are left out.
void makeFontsDictionary1();
void makeFontsDictionary2();

void resetToLoadValues();

} // namespace DictGlobals
