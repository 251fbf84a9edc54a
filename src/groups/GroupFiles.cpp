#include "groups/GroupFiles.h"

#include "platform/BinaryStream.h"
#include "platform/TextStreams.h"
#include "platform/WholeFile.h"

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

QList<platform::FolderItem> groupFiles()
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

void removeLeftovers()
{
    const platform::FolderItem groups = groupsFolder();
    if (groups.isValid() && groups.isFolder())
        platform::removeSaveLeftovers(groups.absolutePath());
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
