#pragma once

#include "platform/Window.h"

class QLabel;
class QPushButton;
namespace platform {
class Canvas;
}

// The question asked before a group is deleted: the application icon, one line the caller
// writes ("Delete the group '...'?") and "Cancel" and "OK". It deletes nothing itself: when it
// closes it gives its answer through finished(). Every question is a window of its own whose
// answer starts False, so only "OK" (or Return or Enter) answers True; "Cancel" and the
// window's close box answer False. Ctrl+Q over it does nothing: the question waits.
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

    // Shows the window modally and returns at once; finished() gives the answer.
    void showModal();
    // True once "OK" was pressed.
    bool answer() const { return m_answer; }

    // The whole question for one group: the text and the modal show. The caller connects to
    // the question's finished() and deletes the group on a True answer.
    static deleteWarning *confirmDeletion(const QString &groupName);

signals:
    // The window has closed with this answer.
    void finished(bool deleting);

protected:
    void eventClose() override { emit finished(m_answer); }

private:
    void CreateControls();

    bool m_answer = false;
};

// The deletion question's layout table.
const platform::LayoutTable &deleteWarningLayout();
