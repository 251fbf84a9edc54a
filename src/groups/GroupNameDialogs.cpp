/*
 * Builds the three group-name dialogs on one shared layout and wires its controls: typing enables
 * OK, OK runs each subclass's PushButton1_Action, and Cancel closes. Each subclass checks the
 * typed name through grouplists and GroupStore. When the name is refused, it shows the message and
 * stays open; otherwise it emits its signal and closes. Instances come from
 * platform::SharedInstance. The duplicate dialog only records the accepted name and hands it out
 * through finished() once it closes.
 */
#include "groups/GroupNameDialogs.h"

#include "groups/GroupLists.h"
#include "groups/GroupManager.h"
#include "groups/GroupStore.h"
#include "platform/Desktop.h"

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

groupNameDialog::groupNameDialog(const QString &className, const QString &title, const char *prompt, int width,
                                 int height, int labelWidth, QWidget *parent)
    : platform::Window(className, parent)
{
    setWindowTitle(title);
    setFrame(Sheet);
    setContentSize(width, height);
    setMinimumContentSize(64, 64);
    setMaximumSize(32000, 32000);
    // The accessors below find controls by the names in this layout table, so the layout must be
    // applied before any of the connections are made.
    applyLayout(groupNameDialogLayout(prompt, labelWidth));

    connect(EditField1(), &QLineEdit::textChanged, this, &groupNameDialog::EditField1_TextChange);
    connect(PushButton1(), &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2(), &QPushButton::clicked, this, &groupNameDialog::PushButton2_Action);
    // Return and Enter press OK while it is enabled; Escape presses nothing.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // The shortcut checks the button first, so Return on an empty field does nothing, just as
        // a click on the disabled OK would.
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this] {
            if (PushButton1()->isEnabled())
                PushButton1()->click();
        });
    }
    // Tab moves from the field to OK to Cancel, and typing starts in the field.
    setTabOrder(EditField1(), PushButton1());
    setTabOrder(PushButton1(), PushButton2());
    EditField1()->setFocus();
}

QLineEdit *groupNameDialog::EditField1() const { return control<QLineEdit>(QStringLiteral("EditField1")); }
QPushButton *groupNameDialog::PushButton1() const { return control<QPushButton>(QStringLiteral("PushButton1")); }
QPushButton *groupNameDialog::PushButton2() const { return control<QPushButton>(QStringLiteral("PushButton2")); }
QLabel *groupNameDialog::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }

void groupNameDialog::EditField1_TextChange()
{
    // Any text, spaces too; the name is used as typed.
    PushButton1()->setEnabled(!EditField1()->text().isEmpty());
}

void groupNameDialog::PushButton2_Action()
{
    close();
}

// An empty message means the name was accepted: no box is shown and the caller goes on. Otherwise
// the box hangs over this dialog and the caller returns, leaving the dialog open for another try.
bool groupNameDialog::refused(const QString &message)
{
    if (message.isEmpty())
        return false;
    platform::msgBox(message, this);
    return true;
}

// --- New group.

newGroupWindow::newGroupWindow(QWidget *over)
    : groupNameDialog(QStringLiteral("newGroupWindow"), QStringLiteral("New Group"), "New group name:", 326, 100, 117,
                      over)
{
}

newGroupWindow *newGroupWindow::instance(QWidget *over)
{
    return platform::SharedInstance<newGroupWindow>::get(over);
}
newGroupWindow *newGroupWindow::existing() { return platform::SharedInstance<newGroupWindow>::existing(); }

bool newGroupWindow::addGroup()
{
    // create runs only when checkNewName answered Ok. The result of either step decides the
    // message, and addGroup answers true only when that message is empty.
    const QString name = EditField1()->text();
    // An existing group (letter case ignored) is never emptied or replaced.
    GroupStore::Result result = grouplists::checkNewName(name);
    if (result == GroupStore::Result::Ok)
        result = GroupStore::create(name);
    return !refused(grouplists::refusal(result, name, QStringLiteral("created")));
}

void newGroupWindow::PushButton1_Action()
{
    const QString name = EditField1()->text();
    if (!addGroup())
        return;
    emit created(name);
    close();
}

// --- Rename.

renameGroupWindow::renameGroupWindow(QWidget *over)
    : groupNameDialog(QStringLiteral("renameGroupWindow"), QStringLiteral("Rename Group"), "New name:", 327, 102, 117,
                      over)
{
}

renameGroupWindow *renameGroupWindow::instance(QWidget *over)
{
    return platform::SharedInstance<renameGroupWindow>::get(over);
}
renameGroupWindow *renameGroupWindow::existing() { return platform::SharedInstance<renameGroupWindow>::existing(); }

void renameGroupWindow::PushButton1_Action()
{
    const QString name = EditField1()->text();
    // The group being renamed may have gone since the dialog opened; then nothing is renamed and
    // the dialog stays open.
    if (GroupStore::existingName(groupName).isEmpty()) {
        platform::msgBox(QStringLiteral("Can't change the group name."), this);
        return;
    }
    // Starting at Ok lets an unchanged name skip the store and go straight to the message check.
    // For example, renaming "Serif" to "SERIF" compares equal ignoring case, so checkNewName is
    // skipped, since it would find "Serif" itself.
    GroupStore::Result result = GroupStore::Result::Ok;
    if (name != groupName) {
        // Another group's name (letter case ignored), or a hidden file of it, is not taken
        // over; a change of letter case only renames the group itself.
        if (name.compare(groupName, Qt::CaseInsensitive) != 0)
            result = grouplists::checkNewName(name);
        if (result == GroupStore::Result::Ok)
            result = GroupStore::rename(groupName, name);
    }
    // A name refused is the new one; a rename that failed names the group being renamed.
    const QString message = result == GroupStore::Result::Failed
        ? grouplists::refusal(result, groupName, QStringLiteral("renamed to '") + name + QLatin1Char('\''))
        : grouplists::refusal(result, name, QStringLiteral("renamed"));
    if (refused(message))
        return;
    emit renamed(name);
    close();
}

// --- Duplicate name.

newGroupWindow1::newGroupWindow1()
    : groupNameDialog(QStringLiteral("newGroupWindow1"), QStringLiteral("Duplicate Group"), "Duplicate group as:", 326,
                      100, 143, groupManager::existing())
{
    // Only OK sets m_answer, so Cancel or closing the window emits finished with an empty name.
    connect(this, &groupNameDialog::closed, this, [this] { emit finished(m_answer); });
}

newGroupWindow1 *newGroupWindow1::instance() { return platform::SharedInstance<newGroupWindow1>::get(); }
newGroupWindow1 *newGroupWindow1::existing() { return platform::SharedInstance<newGroupWindow1>::existing(); }

void newGroupWindow1::PushButton1_Action()
{
    const QString name = EditField1()->text();
    // Only the name is checked here; the copy itself is left to whoever receives finished().
    if (refused(grouplists::refusal(grouplists::checkNewName(name), name, QStringLiteral("duplicated"))))
        return;
    // The answer is stored before close() so that the closed handler emits it.
    m_answer = name;
    close();
}

void newGroupWindow1::showModal()
{
    // A dialog that has closed is never shown again; the caller gets a fresh one from instance().
    if (isClosed())
        return;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}
