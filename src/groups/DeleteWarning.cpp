/*
 * Builds the modal deletion question from its layout table and turns its two buttons into a yes/no
 * answer. The constructor sizes the sheet and creates the controls, and confirmDeletion writes the
 * label on the shared instance and shows it without waiting. Each button action sets m_answer and
 * closes the window, and closing emits finished with that answer, so callers act on the signal
 * rather than on a return value.
 */
#include "groups/DeleteWarning.h"

#include "platform/Application.h"
#include "platform/Controls.h"

#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

deleteWarning::deleteWarning()
    : platform::Window(QStringLiteral("deleteWarning"))
{
    // Titled by what it asks.
    setWindowTitle(QStringLiteral("Delete Group"));
    setFrame(Sheet);
    // The layout's controls fit this size: the label reaches 87+213=300 across and the icon
    // 11+73=84 down.
    setContentSize(313, 95);
    CreateControls();
    // A question: Ctrl+Q over it waits for its answer.
    platform::Application::markQuestion(this);
}

deleteWarning *deleteWarning::instance()
{
    return platform::SharedInstance<deleteWarning>::get();
}

deleteWarning *deleteWarning::existing()
{
    return platform::SharedInstance<deleteWarning>::existing();
}

void deleteWarning::CreateControls()
{
    applyLayout(deleteWarningLayout());
    connect(PushButton1(), &QPushButton::clicked, this, &deleteWarning::PushButton1_Action);
    connect(PushButton2(), &QPushButton::clicked, this, &deleteWarning::PushButton2_Action);
    Canvas1()->setFocusPolicy(Qt::NoFocus);
    // Return and Enter press "OK"; Escape presses nothing.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // The shortcuts are parented to the window, so they go with it; they click OK only while
        // it is enabled.
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this] {
            if (PushButton1()->isEnabled())
                PushButton1()->click();
        });
    }
    setTabOrder(PushButton1(), PushButton2());
}

// Each accessor finds its control by the name given in deleteWarningLayout, so the two must stay
// matched.
platform::Canvas *deleteWarning::Canvas1() const { return control<platform::Canvas>(QStringLiteral("Canvas1")); }
QPushButton *deleteWarning::PushButton1() const { return control<QPushButton>(QStringLiteral("PushButton1")); }
QPushButton *deleteWarning::PushButton2() const { return control<QPushButton>(QStringLiteral("PushButton2")); }
QLabel *deleteWarning::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }

void deleteWarning::PushButton1_Action()
{
    m_answer = true;
    close();
}

void deleteWarning::PushButton2_Action()
{
    m_answer = false;
    close();
}

void deleteWarning::showModal()
{
    // A question already closed is not shown again.
    if (isClosed())
        return;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

deleteWarning *deleteWarning::confirmDeletion(const QString &groupName)
{
    deleteWarning *question = instance();
    // The whole label is replaced each time, so a reused instance shows only the latest group's
    // name.
    question->StaticText1()->setText(QStringLiteral("Delete the group '") + groupName + QStringLiteral("'?"));
    question->showModal();
    return question;
}
