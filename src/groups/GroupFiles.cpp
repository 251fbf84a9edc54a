#include "groups/GroupFiles.h"

#include "platform/BinaryStream.h"
#include "platform/TextStreams.h"

namespace groupfiles {

platform::FolderItem groupsFolder()
{
    const platform::FolderItem support = platform::applicationSupportFolder();
    if (!support.isValid())
        return {};
    return support.child(QStringLiteral("Quillory")).child(QStringLiteral("Groups"));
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
        if (entry.isValid() && entry.isVisible() && !entry.isFolder())
            files << entry;
    }
    return files;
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
    return file.macType() == QLatin1String("typr");
}

QStringList readMembers(const platform::FolderItem &file, Read how, bool *opened)
{
    QStringList members;
    if (opened)
        *opened = false;
    if (!file.isValid() || file.isFolder())
        return members;
    const bool stopAtEmpty = how == Read::UpToFirstEmpty;
    if (isEarlierForm(file)) {
        platform::BinaryInputStream in(file.absolutePath());
        if (!in.isOpen())
            return members;
        while (!in.eof()) {
            const QString member = in.readPString();
            if (stopAtEmpty && member.isEmpty())
                break;
            members << member;
        }
    } else {
        platform::TextInputStream in(file.absolutePath());
        if (!in.isOpen())
            return members;
        // One line is read before the first end test: an empty file reads one empty line.
        do {
            const QString line = in.readLine();
            if (stopAtEmpty && line.isEmpty())
                break;
            members << line;
        } while (!in.eof());
    }
    if (opened)
        *opened = true;
    return members;
}

QStringList allMembers()
{
    QStringList members;
    for (const platform::FolderItem &file : groupFiles()) {
        for (const QString &member : readMembers(file)) {
            if (!member.isEmpty())
                members << member;
        }
    }
    return members;
}

} // namespace groupfiles
