#pragma once

#include "platform/Window.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The small dialogs that ask for a group name: one layout, a prompt of their own and what OK
// does. OK is enabled while the field holds any text; a name the group store refuses is said
// so and the dialog stays open. Closing a dialog ends it; the next use builds a fresh one.
class groupNameDialog : public platform::Window
{
    Q_OBJECT
public:
    QLineEdit *EditField1() const;
    QPushButton *PushButton1() const;
    QPushButton *PushButton2() const;
    QLabel *StaticText1() const;

    void EditField1_TextChange();
    // OK.
    virtual void PushButton1_Action() = 0;
    // Cancel: closes, nothing else.
    void PushButton2_Action();

signals:
    void closed();

protected:
    void eventClose() override { emit closed(); }
    groupNameDialog(const QString &className, const QString &title, const char *prompt, int width, int height,
                    int labelWidth, QWidget *parent);
    // Says why a name was refused ("" says nothing); answers whether it was.
    bool refused(const QString &message);
};

// "New group name:": creates an empty group, which the group editor panel then shows. It hangs
// over the window given when it is made.
class newGroupWindow : public groupNameDialog
{
    Q_OBJECT
public:
    explicit newGroupWindow(QWidget *over = nullptr);
    static newGroupWindow *instance(QWidget *over = nullptr);
    static newGroupWindow *existing();

    void PushButton1_Action() override;
    // Creates the group file of the typed name; answers whether it did.
    bool addGroup();

signals:
    // The group of this name was created; the dialog closes.
    void created(const QString &name);
};

// "New name:": renames the group that was chosen in the panel when the dialog opened. It hangs
// over the window given when it is made.
class renameGroupWindow : public groupNameDialog
{
    Q_OBJECT
public:
    explicit renameGroupWindow(QWidget *over = nullptr);
    static renameGroupWindow *instance(QWidget *over = nullptr);
    static renameGroupWindow *existing();

    void PushButton1_Action() override;
    // The group renamed, set by the opener.
    QString groupName;

signals:
    // The group now has this name; the dialog closes.
    void renamed(const QString &name);
};

// "Duplicate group as:": only hands the name back to the Group Manager, through finished().
class newGroupWindow1 : public groupNameDialog
{
    Q_OBJECT
public:
    newGroupWindow1();
    static newGroupWindow1 *instance();
    static newGroupWindow1 *existing();

    void PushButton1_Action() override;
    // Shows the dialog modally and returns at once; finished() gives the name.
    void showModal();
    // The name OK accepted; empty until then.
    QString answer() const { return m_answer; }

signals:
    // The dialog has closed with this name (empty: cancelled).
    void finished(const QString &name);

private:
    QString m_answer;
};

// The layout the three dialogs share, with their own prompt and label width.
platform::LayoutTable groupNameDialogLayout(const char *prompt, int labelWidth);
