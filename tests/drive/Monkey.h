#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <random>

class QMenu;
class QMimeData;
class QWidget;
struct GroupChanges;
namespace platform {
class Listbox;
}

namespace drive {

class HoldWatch;

// The drive's hands inside one start of the program: once the main window shows, it does
// `actions` random things a person could do, each with real events (keys, clicks, menu
// commands, typing, pastes, right-clicks and their menus, drags of families), then quits with
// Ctrl+Q. Each action is told on standard output ("ACT <index> <what>") before it is done, so
// the last line names the one that failed. The same seed and start give the same actions.
//
// It also tells what the drive checks after the start (fields apart by tabs):
//   "EDIT\tadd\t<group>\t<family>..."   families the drive added to a group, reported done
//                                        (no message came)
//   "TOUCH\t<group>"                   the program wrote a group for an action the drive
//                                        does not follow member by member
//   "ASKED\tdelete\t<group>\t<ns>"      the drive answered the delete question with OK
//   "ASKED\trename\t<group>\t<to>\t<ns>" the drive renamed a group
//   "WINDOW\t<title>"                  a window showed for the first time in this start
// (<ns>: the monotonic clock when the answering action began.)
class Monkey : public QObject
{
    Q_OBJECT
public:
    struct Options {
        quint64 seed = 1;
        int actions = 50;
        // Another program writes the Groups folder meanwhile: group edits come more often.
        bool groupsBusy = false;
        // Folders the folder chooser answers with (real and broken fonts), and where fonts may
        // be dropped into or taken from the user's Fonts folder.
        QStringList fontFolders;
        QString userFontsFolder;
        QString scratchFolder; // printable lists go here as PDF files
        // Installed family names the pastes and group edits may name.
        QStringList families;
    };

    explicit Monkey(const Options &options, QObject *parent = nullptr);

    // Waits for the main window, then acts.
    void begin();
    // Tells the watch what is being done.
    void setWatch(HoldWatch *watch) { m_watch = watch; }
    // After the event loop: tells a save of the settings the quit made.
    void finish() { checkPreferences(); }

private:
    void waitForWindow();
    void tick();
    void act();
    void beginQuitting();
    void quitStep();

    int pick(int n);
    bool chance(double p);
    QString randomWord();
    QString randomText();

    // The window input goes to: a modal one when one is up, else the active one, else the
    // main window.
    QWidget *target() const;
    QList<QWidget *> visibleChildren(QWidget *window, const char *className) const;
    void note(const QString &what);
    static void bringToFront(QWidget *window);
    void checkPreferences();

    void menuCommand();
    void shortcutKey();
    void clickButton();
    void selectRows();
    void typeText();
    void styledPaste();
    void chooseInCombo();
    void pressKey();
    void answerModal();
    void closeWindow();
    void groupManagerEdit();
    void changeFonts();
    void sliderMove();
    void openWindow();
    void rightClickFamily();
    void dragFamilies();
    void answerMenu(QMenu *menu);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void followGroupChanges(const GroupChanges &changes);
    // Before input reaches a delete question or the rename dialog: its answer is the drive's.
    void watchQuestions();
    // Selects 1..n sample rows of the main list with real clicks; answers the families.
    QStringList selectFamilies(platform::Listbox *list, int most);
    // Delivers a drag of `data` over `viewport` at `at` and drops it there when it is taken.
    bool deliverDrop(QWidget *viewport, const QPoint &at, const QMimeData *data);
    void tellAdd(const QString &group, const QStringList &families, int messagesBefore);

    Options m_options;
    std::mt19937_64 m_rng;
    QTimer m_timer;
    int m_index = 0;
    int m_depth = 0;
    bool m_quitting = false;
    int m_quitSteps = 0;
    QByteArray m_prefsBytes;
    HoldWatch *m_watch = nullptr;
    // Message boxes shown so far (a refusal tells one).
    int m_messages = 0;
    QSet<QString> m_windowsSeen;
    // An add to a group the drive follows is under way (its group once known): the program's
    // own announcement of that group is the add's.
    bool m_modeling = false;
    QString m_modeledGroup;
    QString m_menuChoice;
    qint64 m_actionNs = 0;
    QSet<QObject *> m_watchedQuestions;
};

// The program's settings as one line of text, in a fixed order (what a start read, or what a
// window saved).
QByteArray preferencesLine();

// Installs the hooks for the dialogs that would wait for a person or reach the desktop (the
// folder chooser, the print dialog, the colour picker, the browser, the file opener); each
// answers at random from the seed. Message boxes, questions and the contextual menu stay real:
// the monkey answers them with keys and clicks.
void installDialogHooks(const Monkey::Options &options);

} // namespace drive
