#include "settings/PreferenceFile.h"

#include "platform/BinaryStream.h"
#include "platform/FileType.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"

namespace prefs {

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString &unreadable()
{
    static QString reason;
    return reason;
}

} // namespace

QString path()
{
    const platform::FolderItem folder = platform::preferencesFolder();
    if (!folder.isValid())
        return QString();
    return folder.child(QStringLiteral("Quillory Prefs")).absolutePath();
}

QString readSampleSize(const QString &text)
{
    const double size = platform::text::val(text);
    if (size < kSmallestSampleSize)
        return QString::number(kSmallestSampleSize);
    if (size > kLargestSampleSize)
        return QString::number(kLargestSampleSize);
    return text;
}

qint32 readDisplaySize(const QString &text)
{
    const double size = platform::text::val(text);
    if (size < 1)
        return kDefaultDisplaySize;
    if (size > kLargestDisplaySize)
        return kLargestDisplaySize;
    return static_cast<qint32>(size);
}

bool fitsRecord(const QString &text)
{
    return text.toUtf8().size() <= kLongestRecord;
}

QString unreadableReason()
{
    return unreadable();
}

void setUnreadableReason(const QString &reason)
{
    unreadable() = reason;
}

bool write(const QString &path, const Records &records, QString *error)
{
    platform::BinaryOutputStream out;
    if (path.isEmpty() || !out.open(path)) {
        if (error)
            *error = path.isEmpty() ? QStringLiteral("there is no folder for it") : out.errorString();
        return false;
    }
    const platform::FileType type = platform::registeredFileType(QStringLiteral("TyplixFile"));
    out.setMacTypeAndCreator(type.macType, type.macCreator);
    out.writePString(records.sampleSize);
    out.writePString(flag(records.nestedFolders));
    out.writePString(flag(records.checkForNewVersion));
    out.writePString(records.sampleText);
    out.writePString(platform::text::str(records.displaySize));
    out.writePString(flag(records.filterStyles));
    out.writePString(flag(records.filterChars));
    const bool written = out.close();
    if (!written && error)
        *error = out.errorString();
    return written;
}

} // namespace prefs
