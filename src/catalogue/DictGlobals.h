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

inline QString gFontSet;
inline bool groupListed = false;
inline bool uninstalledListed = false;
// Installed-font snapshots: family name -> its file path.
inline QHash<QString, QString> fontDict1;
inline QHash<QString, QString> fontDict2;
// Family names as the font kit iterates them; slot 0 is empty.
inline QStringList fontFamilies{QString()};
// Fonts activated from the folder listed last, from index 1 (slot 0 is empty).
inline QList<std::shared_ptr<activeFonts>> aFonts{nullptr};

void resetToLoadValues();

} // namespace DictGlobals
