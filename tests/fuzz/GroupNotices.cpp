/*
 * Sends the program's group notices and its message boxes to a callback instead of the screen: the
 * message-box hook becomes a "Message" notice carrying only its text, and each GroupStore notice
 * is copied field by field into a ToldNotice, its kind spelled as a string.
 */
#include "fuzz/GroupNotices.h"

#include "groups/GroupStore.h"
#include "platform/Desktop.h"

namespace fuzz {

// The store tells its notices through GroupStore::notices(); every message shown besides is
// logged too, as "Message".
void followGroupNotices(const std::function<void(const ToldNotice &)> &tell)
{
    platform::hooks::messageBox = [tell](const QString &text) { tell(ToldNotice{QStringLiteral("Message"), {}, {}, {}, false, text}); };
    QObject::connect(&GroupStore::notices(), &GroupStore::Notices::told, &GroupStore::notices(), [tell](const GroupStore::Notice &notice) {
        ToldNotice told;
        // A kind outside these three leaves told.kind empty.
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

} // namespace fuzz
