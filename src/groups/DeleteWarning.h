#pragma once

#include "platform/Window.h"

class QEventLoop;
class QLabel;
class QPushButton;
namespace platform {
class Canvas;
}

// The question asked before a group is deleted: the application icon, one line the caller
// writes ("Delete the group '...'?") and "Cancel" and "OK". It deletes nothing itself: it
// leaves the answer in Module1::deleteFlag, which starts False at every showing, so only "OK"
// (or Return or Enter) answers True; "Cancel" and the window's close box answer False.
class deleteWarning : public platform::Window
{
    Q_OBJECT
public:
    deleteWarning();
    // The open question, or a new one.
    static deleteWarning *instance();
    static deleteWarning *existing();

    platform::Canvas *Canvas1() const;
    QPushButton *PushButton1() const;
    QPushButton *PushButton2() const;
    QLabel *StaticText1() const;

    // "OK": the answer True, then the window closes.
    void PushButton1_Action();
    // "Cancel": the answer False, then the window closes.
    void PushButton2_Action();

    // Shows the window modally and returns once it has closed; the answer is False until a
    // button writes it.
    void showModal();

    // The whole question for one group: the text, the modal show, the answer.
    static bool confirmDeletion(const QString &groupName);

protected:
    void eventClose() override;

private:
    void CreateControls();

    QEventLoop *m_modalLoop = nullptr;
};

// The deletion question's layout table.
const platform::LayoutTable &deleteWarningLayout();
