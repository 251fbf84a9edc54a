#include "fuzz/GroupNotices.h"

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

void followGroupNotices(const std::function<void(const ToldNotice &)> &tell)
{
    // The program tells an undone add through a message box (GroupsWatcher), and nothing else
    // about another program's change: the message is read back into a notice.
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
            notice.group = match.captured(2);
            notice.added = true;
        } else {
            notice.kind = QStringLiteral("Other");
        }
        tell(notice);
    };
}

} // namespace fuzz
