#include "fuzz/GroupNotices.h"

#include "groups/GroupStore.h"
#include "platform/Desktop.h"

#include <QRegularExpression>

namespace fuzz {

namespace {

// The names a message quotes: "the families 'A', 'B' and 'C'".
QStringList quotedNames(const QString &list)
{
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    QStringList names;
    for (const QRegularExpressionMatch &match : quoted.globalMatch(list))
        names << match.captured(1);
    return names;
}

} // namespace

#ifdef QUILLORY_GROUP_NOTICES

// The store tells its notices through GroupStore::notices(); every message shown besides is
// logged too, as "Message".
void followGroupNotices(const std::function<void(const ToldNotice &)> &tell)
{
    platform::hooks::messageBox = [tell](const QString &text) { tell(ToldNotice{QStringLiteral("Message"), {}, {}, {}, false, text}); };
    QObject::connect(&GroupStore::notices(), &GroupStore::Notices::told, &GroupStore::notices(), [tell](const GroupStore::Notice &notice) {
        ToldNotice told;
        switch (notice.kind) {
        case GroupStore::Notice::Kind::Undone:
            told.kind = QStringLiteral("Undone");
            break;
        case GroupStore::Notice::Kind::LinesLost:
            told.kind = QStringLiteral("LinesLost");
            break;
        case GroupStore::Notice::Kind::SaveReplaced:
            told.kind = QStringLiteral("SaveReplaced");
            break;
        }
        told.group = notice.group;
        told.path = notice.path;
        told.names = notice.names;
        told.added = notice.added;
        told.text = notice.text;
        tell(told);
    });
}

#else

// The program tells an undone add through a message box (GroupsWatcher), and nothing else about
// another program's change: the message is read back into a notice.
void followGroupNotices(const std::function<void(const ToldNotice &)> &tell)
{
    platform::hooks::messageBox = [tell](const QString &text) {
        static const QRegularExpression undone(
            QStringLiteral("^The famil(?:y|ies) (.*), added to the group '(.*)', (?:was|were) taken out of it again by "
                           "another program\\.$"));
        ToldNotice notice;
        notice.text = text;
        const QRegularExpressionMatch match = undone.match(text);
        if (match.hasMatch()) {
            notice.kind = QStringLiteral("Undone");
            notice.names = quotedNames(match.captured(1));
            static const QRegularExpression more(QStringLiteral(" and (\\d+) more$"));
            if (const QRegularExpressionMatch unnamed = more.match(match.captured(1)); unnamed.hasMatch())
                notice.unnamed = unnamed.captured(1).toInt();
            notice.group = match.captured(2);
            notice.added = true;
        } else {
            notice.kind = QStringLiteral("Message");
        }
        tell(notice);
    };
}

#endif

} // namespace fuzz
