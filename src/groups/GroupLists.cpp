#include "groups/GroupLists.h"

#include "catalogue/CatalogueState.h"
#include "fonts/FontKit.h"
#include "platform/AsideWork.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "platform/PathNames.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

#include <deque>

#include <filesystem>
#include <unordered_set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace grouplists {

namespace {

// From this many files to look for in one folder, the folder is read once: one read of a
// folder the font kit lists anyway costs less than a question per file.
constexpr int kReadFolderFrom = 256;

// The names in a folder that exist as isInstalled asks (links followed, so a link whose target
// is gone is none), as the file system spells them; nullopt when the folder cannot be read.
std::optional<std::unordered_set<std::string>> existingNames(const QString &folder)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(platform::encodePath(folder).toStdString(), error);
    if (error)
        return std::nullopt;
    std::unordered_set<std::string> names;
    for (const std::filesystem::directory_entry &entry : entries) {
        // The type the folder's read gave; only a link is asked after.
        if (entry.exists(error))
            names.insert(entry.path().filename().native());
    }
    return names;
}

// Whether the file is there, a link followed; its path keeps the bytes of a name that is not
// UTF-8 (a font folder named in Latin-1), which Qt's own file classes cannot reach.
bool fileExists(const QString &path)
{
    struct stat info;
    return !path.isEmpty() && ::stat(platform::encodePath(path).constData(), &info) == 0;
}

} // namespace

bool isInstalled(const QString &family)
{
    // The kit knows no file for a name that is no installed family.
    const QString file = family.isEmpty() ? QString() : fonts::FontKit::instance().familyFile(family);
    return fileExists(file);
}

std::optional<QStringList> installedMembers(const QString &group, QStringList *members)
{
    const std::optional<QStringList> read = GroupStore::members(group);
    if (!read)
        return read;
    if (members)
        *members = *read;
    return installedOf(*read);
}

QStringList installedOf(const QStringList &members)
{
    return *installedOf(members, [](qsizetype) { return true; });
}

std::optional<QStringList> installedSorted(const QString &group, const std::function<bool()> &goesOn,
                                           const std::function<bool(qsizetype)> &breathe, QStringList &members)
{
    std::optional<QStringList> read;
    platform::runAside([&read, group] { read = GroupStore::members(group); });
    if (!read || !goesOn())
        return std::nullopt;
    members = *read;
    std::optional<QStringList> installed = installedOf(*read, breathe);
    if (!installed || !goesOn())
        return std::nullopt;
    QStringList sorted;
    platform::runAside([&sorted, &installed] { sorted = GroupStore::sortedAscending(*installed); });
    if (!goesOn())
        return std::nullopt;
    return sorted;
}

std::optional<QStringList> installedOf(const QStringList &members, const std::function<bool(qsizetype)> &breathe)
{
    qsizetype done = 0;
    fonts::FontKit &kit = fonts::FontKit::instance();
    struct Found {
        QString member;
        QString file;
        qsizetype slash;
    };
    std::vector<Found> found;
    found.reserve(size_t(members.size()));
    QHash<QStringView, int> perFolder;
    for (const QString &member : members) {
        if (!breathe(++done))
            return std::nullopt;
        QString file = kit.familyFile(member);
        if (file.isEmpty())
            continue;
        const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
        found.push_back({member, std::move(file), slash});
    }
    for (const Found &f : found)
        ++perFolder[QStringView(f.file).left(qMax<qsizetype>(0, f.slash))];
    QHash<QStringView, std::optional<std::unordered_set<std::string>>> folders;
    for (auto it = perFolder.cbegin(); it != perFolder.cend(); ++it) {
        if (it.value() >= kReadFolderFrom && it.key().size() > 0)
            folders.insert(it.key(), existingNames(it.key().toString()));
    }
    QStringList installed;
    installed.reserve(qsizetype(found.size()));
    for (const Found &f : found) {
        if (!breathe(++done))
            return std::nullopt;
        const auto folder = folders.constFind(QStringView(f.file).left(qMax<qsizetype>(0, f.slash)));
        const bool exists = folder != folders.constEnd() && folder->has_value()
            ? (*folder)->contains(platform::encodePath(f.file.mid(f.slash + 1)).toStdString())
            : fileExists(f.file);
        if (exists)
            installed << f.member;
    }
    return installed;
}

bool followsInOwnTurn(const GroupChanges &changes, const QString &group)
{
    const QStringList *entries = changes.entriesOf(group);
    return entries && entries->size() >= kOwnTurnFrom;
}

namespace {

// The views waiting for their turn to follow a change, in the order they asked.
struct Follow {
    QPointer<QObject> context;
    std::function<void()> follow;
};
std::deque<Follow> &waitingFollows()
{
    static std::deque<Follow> waiting;
    return waiting;
}
bool followPosted = false;

void followNext();

void postFollow()
{
    if (followPosted || waitingFollows().empty())
        return;
    followPosted = true;
    // Posted from within a turn, it runs in the next one.
    QTimer::singleShot(0, QCoreApplication::instance(), followNext);
}

void followNext()
{
    followPosted = false;
    while (!waitingFollows().empty()) {
        Follow next = std::move(waitingFollows().front());
        waitingFollows().pop_front();
        if (!next.context)
            continue;
        next.follow();
        break;
    }
    postFollow();
}

} // namespace

void followInOwnTurn(QObject *context, std::function<void()> follow)
{
    waitingFollows().push_back({context, std::move(follow)});
    postFollow();
}

QStringList installedOfChanged(const GroupChanges &changes, const QString &group, const QStringList &members)
{
    const QString key = group.toCaseFolded();
    if (const auto found = changes.installed->constFind(key); found != changes.installed->constEnd())
        return *found;
    const QStringList installed = installedOf(members);
    changes.installed->insert(key, installed);
    return installed;
}

GroupStore::Result checkNewName(const QString &name)
{
    if (!GroupStore::isValidName(name))
        return GroupStore::Result::BadName;
    // Any other item of that name (a sub-folder, say) is no group, and is not replaced either.
    if (!GroupStore::existingName(name).isEmpty() || GroupStore::file(name).exists())
        return GroupStore::Result::Exists;
    return GroupStore::Result::Ok;
}

QString refusal(GroupStore::Result result, const QString &name, const QString &doing)
{
    switch (result) {
    case GroupStore::Result::Ok:
    case GroupStore::Result::Unchanged:
        return {};
    case GroupStore::Result::BadName:
        return QStringLiteral("'") + name
            + QStringLiteral("' cannot be a group name: a group name cannot contain \"/\", begin with \".\" or end "
                             "with \"~\" (a file whose name ends so is an editor's backup, which is not listed as a group).");
    case GroupStore::Result::Exists: {
        const QString existing = GroupStore::existingName(name);
        return QStringLiteral("A group named '") + (existing.isEmpty() ? name : existing)
            + QStringLiteral("' already exists.");
    }
    case GroupStore::Result::Missing:
        if (GroupStore::lastFailure().isEmpty())
            return QStringLiteral("The group '") + name + QStringLiteral("' no longer exists.");
        break;
    case GroupStore::Result::Failed:
    case GroupStore::Result::TooLarge:
        break;
    }
    const QString why = GroupStore::lastFailure();
    return QStringLiteral("The group '") + name + QStringLiteral("' could not be ") + doing
        + (why.isEmpty() ? QString() : QStringLiteral(": ") + why) + QLatin1Char('.');
}

bool tellRefusal(GroupStore::Result result, const QString &group, const QString &doing, QWidget *parent)
{
    const QString message = refusal(result, group, doing);
    if (!message.isEmpty())
        platform::msgBox(message, parent);
    return !message.isEmpty();
}

bool tellUnreadable(const QString &group, QWidget *parent)
{
    const QString why = GroupStore::whyUnreadable(group);
    if (!why.isEmpty())
        platform::msgBox(why, parent);
    return !why.isEmpty();
}

int indexOfName(const QStringList &names, const QString &name, int from, bool last)
{
    int found = -1;
    for (int i = qMax(0, from); i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            found = i;
            if (!last)
                break;
        }
    }
    return found;
}

void fillPopup(QComboBox *popup)
{
    const QSignalBlocker quiet(popup);
    popup->clear();
    popup->addItem(QStringLiteral("Select Group:"));
    popup->addItems(GroupStore::names());
    popup->setCurrentIndex(0);
}

void removeRows(platform::Listbox *list, const QList<int> &rows, int columns)
{
    const int count = list->listCount();
    std::vector<bool> gone(size_t(count), false);
    bool any = false;
    for (int row : rows) {
        if (row >= 0 && row < count)
            any = gone[size_t(row)] = true;
    }
    if (!any)
        return;
    // A few rows go one at a time: each removal shifts the rest once, cheaper than a refill.
    if (rows.size() <= 8) {
        for (int row = count - 1; row >= 0; --row) {
            if (gone[size_t(row)])
                list->removeRow(row);
        }
        return;
    }
    std::vector<QStringList> kept;
    kept.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        if (gone[size_t(row)])
            continue;
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << list->cell(row, column);
        kept.push_back(std::move(cells));
    }
    const int top = list->scrollPosition();
    list->deleteAllRows();
    list->beginUpdate();
    for (const QStringList &cells : kept) {
        list->addRow(cells.value(0));
        for (int column = 1; column < cells.size(); ++column)
            list->setCell(list->lastIndex(), column, cells.at(column));
    }
    list->endUpdate();
    list->setScrollPosition(qMin(top, qMax(0, list->listCount() - 1)));
}

void chooseRow(QComboBox *popup, int row, const std::function<void()> &change)
{
    if (popup->currentIndex() == row)
        change();
    else
        popup->setCurrentIndex(row);
}

int rowOfGroup(const QComboBox *popup, const QString &name)
{
    if (name.isEmpty())
        return -1;
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows << popup->itemText(i);
    const int exact = int(rows.indexOf(name, 1));
    return exact > 0 ? exact : indexOfName(rows, name, 1);
}

bool refillPopupKeeping(QComboBox *popup, const QString &shown)
{
    fillPopup(popup);
    const int row = rowOfGroup(popup, shown);
    if (row <= 0)
        return shown.isEmpty();
    const QSignalBlocker quiet(popup);
    popup->setCurrentIndex(row);
    return true;
}

QStringList columnTexts(const platform::Listbox *list, int column)
{
    QStringList texts;
    texts.reserve(list->listCount());
    for (int row = 0; row < list->listCount(); ++row)
        texts << list->cell(row, column);
    return texts;
}

QStringList membersOf(const QStringList &entries)
{
    QStringList members = entries;
    members.removeAll(QString());
    return members;
}

namespace {

// From this many new members, the rows are made again rather than inserted one by one (each
// insertion shifts the rows after it, and each new member is asked after alone).
constexpr qsizetype kMostRowsInserted = 64;

// Changes the rows of the members that differ between the two lists (GroupStore::entryChanges):
// a row for each installed member `to` has more of, none for a member `from` has more of.
// False, changing nothing, when more than kMostRowsInserted members are new.
bool changeRowsThatDiffer(platform::Listbox *list, int columns, const QStringList &from, const QStringList &to)
{
    GroupStore::EntryChanges changed = GroupStore::entryChanges(from, to);
    QHash<QString, int> &gone = changed.gone;
    const QStringList &added = changed.added;
    if (added.size() > kMostRowsInserted)
        return false;
    qsizetype goneCount = 0;
    for (int count : std::as_const(gone))
        goneCount += count;
    // A gone member's row is the one that shows it as written (none when it is not installed).
    if (goneCount > 0) {
        QList<int> rows;
        for (int row = 0; row < list->listCount() && goneCount > 0; ++row) {
            const auto found = gone.find(list->cell(row, 0));
            if (found != gone.end() && *found > 0) {
                --*found;
                --goneCount;
                rows << row;
            }
        }
        removeRows(list, rows, columns);
    }
    // A new member that is installed takes its place in the ascending order, after its equals.
    for (const QString &family : std::as_const(added)) {
        if (!isInstalled(family))
            continue;
        const int low = sortedPlace(list, family);
        list->insertRow(low, family);
        for (int column = 1; column < columns; ++column)
            list->setCell(low, column, family);
    }
    return true;
}

} // namespace

void showMembers(platform::Listbox *list, int columns, const std::optional<QStringList> &shown,
                 const QStringList &members, const GroupChanges *changes, const QString &group)
{
    if (shown && changeRowsThatDiffer(list, columns, *shown, members))
        return;
    const QStringList sorted = GroupStore::sortedAscending(changes ? installedOfChanged(*changes, group, members)
                                                                   : installedOf(members));
    // The same rows in the same order: the list stays as it stands.
    if (columnTexts(list, 0) == sorted)
        return;
    replaceRowsKeepingPlace(list, sorted, columns);
}

void replaceRowsKeepingPlace(platform::Listbox *list, const QStringList &families, int columns)
{
    NameSet selected;
    for (int row : list->selectedRows())
        selected.insert(list->cell(row, 0));
    const int top = list->scrollPosition();
    list->deleteAllRows();
    list->beginUpdate();
    for (const QString &family : families) {
        list->addRow(family);
        for (int column = 1; column < columns; ++column)
            list->setCell(list->lastIndex(), column, family);
    }
    list->endUpdate();
    // Selected again at once: a row at a time, each would go over the selection so far.
    QList<int> reselected;
    for (int row = 0; row < list->listCount() && !selected.empty(); ++row) {
        if (selected.erase(list->cell(row, 0)) > 0)
            reselected << row;
    }
    list->selectRows(reselected);
    list->setScrollPosition(qMin(top, qMax(0, list->listCount() - 1)));
}

int sortedPlace(const platform::Listbox *list, const QString &family)
{
    int low = 0;
    int high = list->listCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (QString::compare(family, list->cell(middle, 0), Qt::CaseInsensitive) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace grouplists
