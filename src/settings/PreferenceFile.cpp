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

QString formatProblem(platform::BinaryInputStream in)
{
    constexpr int kRecords = 7;
    for (int record = 1; record <= kRecords && !in.eof(); ++record) {
        const int length = static_cast<unsigned char>(in.read(1).at(0));
        if (in.position() + length > in.length())
            return QStringLiteral("not a preference file: record %1 runs past the end of the file").arg(record);
        for (const char byte : in.read(length)) {
            const uchar code = static_cast<uchar>(byte);
            if ((code < 0x20 && code != '\t') || code == 0x7F)
                return QStringLiteral("not a preference file: record %1 holds bytes that are not text").arg(record);
        }
    }
    if (!in.eof())
        return QStringLiteral("not a preference file: %1 bytes follow the last record").arg(in.length() - in.position());
    return QString();
}

bool write(const QString &path, const Records &records, QString *error, platform::LinkRule links)
{
    platform::BinaryOutputStream out;
    if (path.isEmpty() || !out.open(path, links)) {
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
