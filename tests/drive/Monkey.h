#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <random>

class QComboBox;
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
// the last line names the one that failed. The same seed and start give the same actions: each
// action draws from a generator seeded by the start's seed and the action's index (and so do
// the dialog hooks it meets), so that how the program's timing went in the actions before
// never shifts what the next one draws.
//
// It also tells what the drive checks after the start (fields apart by tabs):
//   "EDIT\tadd\t<group>\t<family>..."   families the drive added to a group, reported done
//                                        (no message came)
//   "TOUCH\t<group>"                   the program wrote a group for an action the drive
//                                        does not follow member by member
//   "ASKED\tdelete\t<group>\t<ns>"      the drive answered the delete question with OK
//   "ASKED\trename\t<group>\t<to>\t<ns>" the drive renamed a group
//   "WINDOW\t<title>"                  a window showed for the first time in this start
//   "PREFS_LOADED <records>"           the settings the start read (recordsLine)
//   "PREFS_CLOSING <records>"          the preferences window began to close holding these
//                                        settings: its save may not be done yet
//   "PREFS_COMMITTED <records>"        that close is over (its save done, any message it
//                                        showed answered): the file holds these settings now
//   "PREFS_HELD <records>"             the settings the program holds once its own quit has
//                                        ended the event loop
//   "ENDED <what> <ms>"                long work the monkey waited for came to its end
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
        // The groups the printable list is made from (a few families each).
        QStringList smallGroups;
    };

    explicit Monkey(const Options &options, QObject *parent = nullptr);

    // Waits for the main window, then acts.
    void begin();
    // Tells the watch what is being done.
    void setWatch(HoldWatch *watch) { m_watch = watch; }
    // After the event loop: tells the save the quit made and the settings held at the end.
    void finish();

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
    // Tells the close of the preferences window as committed once it is over (at the end of
    // the event loop, whatever is up).
    void settlePreferences(bool loopEnded = false);
    static QByteArray heldPreferences();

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
    void installFromFolder();
    void clickCanvas();
    void printableList();
    void answerMenu(QMenu *menu);
    // Clicks the main window's toolbar item with this caption; answers whether it was there.
    bool clickToolbar(const QString &caption);
    // Chooses item `to` of a pop-up with keys, as a person does.
    void choosePopupItem(QComboBox *popup, int to);
    // The generator of action `index` (and of the dialog hooks met in it).
    void seedAction(int index);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void followGroupChanges(const GroupChanges &changes);
    // The program's own writes of groups, followed as they are made: the watcher's
    // announcement of one may wait for a walk's end, and the start may end before it.
    void groupWriteStarting();
    void groupWritten();
    QHash<QString, QByteArray> groupFileStamps() const;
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
    // The group files as they were before the program's write under way (while one is).
    std::optional<QHash<QString, QByteArray>> m_stampsBeforeWrite;
    // The preferences window whose close is not told as committed yet, and the settings it held
    // as it closed: what its save writes.
    QPointer<QWidget> m_closingPrefs;
    QByteArray m_prefsClosing;
    // The window showed (the settings read were told), and the quit that ends the event loop is
    // the program's own (not the monkey's QApplication::quit with no window left).
    bool m_shown = false;
    bool m_ownQuit = true;
    // Long work is under way that the monkey lets end: the ticks inside it wait.
    bool m_waitingForWork = false;
    QElapsedTimer m_firstListingWaited;
    int m_waits = 0;
    // The tick's turn that lets the last action's zero-time work run first has come.
    bool m_settled = false;
};

// The preference file's seven records as one line, in the file's order, each as the file keeps
// it (a sample size and a display size as a start reads them, the sample text with its control
// characters as spaces, cut to what the file holds).
QByteArray recordsLine(const QString &sampleSize, bool nestedFolders, bool checkForNewVersion,
                       const QString &sampleText, qint32 displaySize, bool filterStyles, bool filterChars);

// Installs the hooks for the dialogs that would wait for a person or reach the desktop (the
// folder chooser, the print dialog, the colour picker, the browser, the file opener); each
// answers at random from the seed. Message boxes, questions and the contextual menu stay real:
// the monkey answers them with keys and clicks.
void installDialogHooks(const Monkey::Options &options);

} // namespace drive
