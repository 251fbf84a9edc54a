#include "groups/GroupFiles.h"

#include "platform/BinaryStream.h"
#include "platform/TextStreams.h"

#include <QFileInfo>
#include <QSet>
#include <QtDebug>

namespace groupfiles {

namespace {

// Says once per file that it is too large to be read.
void warnTooLarge(const QString &path, qint64 size)
{
    static QSet<QString> warned;
    if (warned.contains(path))
        return;
    warned.insert(path);
    qWarning().noquote() << QStringLiteral("The group file '%1' is %2 bytes long, more than a group file can be; "
                                           "it is not read.")
                                .arg(path)
                                .arg(size);
}

} // namespace

platform::FolderItem groupsFolder()
{
    const platform::FolderItem support = platform::applicationSupportFolder();
    if (!support.isValid())
        return {};
    return support.child(QStringLiteral("Quillory")).child(QStringLiteral("Groups"));
}

bool isGroupFile(const platform::FolderItem &item)
{
    // QFileInfo follows a symbolic link: a link to a regular file is one, a link to a device
    // or a pipe is not.
    return item.isValid() && item.isVisible() && QFileInfo(item.absolutePath()).isFile();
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

std::optional<QStringList> readEntries(const platform::FolderItem &file)
{
    if (!isGroupFile(file))
        return std::nullopt;
    const qint64 size = QFileInfo(file.absolutePath()).size();
    if (size > kMaxGroupFileSize) {
        warnTooLarge(file.absolutePath(), size);
        return std::nullopt;
    }
    QStringList entries;
    if (isEarlierForm(file)) {
        platform::BinaryInputStream in(file.absolutePath());
        if (!in.isOpen())
            return std::nullopt;
        do
            entries << in.readPString();
        while (!in.eof());
    } else {
        platform::TextInputStream in(file.absolutePath());
        if (!in.isOpen())
            return std::nullopt;
        do
            entries << in.readLine();
        while (!in.eof());
    }
    return entries;
}

} // namespace groupfiles
