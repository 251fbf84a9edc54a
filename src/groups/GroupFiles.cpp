#include "groups/GroupFiles.h"

#include "platform/BinaryStream.h"
#include "platform/TextStreams.h"

#include <QRegularExpression>

namespace groupfiles {

platform::FolderItem groupsFolder()
{
    const platform::FolderItem support = platform::applicationSupportFolder();
    if (!support.isValid())
        return {};
    return support.child(QStringLiteral("Quillory")).child(QStringLiteral("Groups"));
}

bool isGroupFile(const platform::FolderItem &item)
{
    // A link to a regular file is one; a link to a device or a pipe is not.
    return item.isValid() && item.isVisible() && item.isRegularFile();
}

bool isSaveLeftover(const QString &name, const QStringList &groupNames)
{
    // The save file's temporary name: the target's name and six random letters or digits.
    static const QRegularExpression leftover(QStringLiteral("^(.+)\\.[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = leftover.match(name);
    return match.hasMatch() && groupNames.contains(match.captured(1));
}

namespace {

// Every visible regular file of the Groups folder, leftovers among them.
QList<platform::FolderItem> regularFiles()
{
    QList<platform::FolderItem> files;
    const platform::FolderItem groups = groupsFolder();
    if (!groups.isValid() || !groups.isFolder())
        return files;
    const int count = groups.count();
    for (int i = 1; i <= count; ++i) {
        const platform::FolderItem entry = groups.item(i);
        if (isGroupFile(entry))
            files << entry;
    }
    return files;
}

QStringList namesOf(const QList<platform::FolderItem> &files)
{
    QStringList names;
    for (const platform::FolderItem &file : files)
        names << file.name();
    return names;
}

} // namespace

QList<platform::FolderItem> groupFiles()
{
    QList<platform::FolderItem> files = regularFiles();
    const QStringList names = namesOf(files);
    files.removeIf([&names](const platform::FolderItem &file) { return isSaveLeftover(file.name(), names); });
    return files;
}

void removeLeftovers()
{
    const platform::FolderItem groups = groupsFolder();
    if (!groups.isValid() || !groups.isFolder())
        return;
    const QList<platform::FolderItem> files = regularFiles();
    const QStringList names = namesOf(files);
    for (const platform::FolderItem &file : files) {
        if (isSaveLeftover(file.name(), names))
            file.remove();
    }
    const int count = groups.count();
    for (int i = 1; i <= count; ++i) {
        const platform::FolderItem entry = groups.item(i);
        if (entry.name().startsWith(QLatin1String(kSavePrefix)) && !entry.isFolder())
            entry.remove();
    }
}

platform::FolderItem groupFile(const QString &groupName)
{
    if (!platform::FolderItem::isSafeChildName(groupName))
        return {};
    const platform::FolderItem groups = groupsFolder();
    if (!groups.isValid())
        return {};
    return groups.child(groupName);
}

bool isEarlierForm(const platform::FolderItem &file)
{
    return file.macType().compare(QLatin1String("typr"), Qt::CaseInsensitive) == 0;
}

std::optional<QStringList> readEntries(const platform::FolderItem &file, QString *reason)
{
    if (reason)
        reason->clear();
    if (!file.isValid())
        return std::nullopt;
    QStringList entries;
    if (isEarlierForm(file)) {
        platform::BinaryInputStream in;
        if (!in.open(file.absolutePath(), kMaxGroupFileSize)) {
            if (reason)
                *reason = in.reason();
            return std::nullopt;
        }
        do
            entries << in.readPString();
        while (!in.eof());
    } else {
        platform::TextInputStream in;
        if (!in.open(file.absolutePath(), kMaxGroupFileSize)) {
            if (reason)
                *reason = in.reason();
            return std::nullopt;
        }
        do
            entries << in.readLine();
        while (!in.eof());
    }
    return entries;
}

} // namespace groupfiles
