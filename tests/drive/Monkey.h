#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <random>

class QWidget;

namespace drive {

// The drive's hands inside one start of the program: once the main window shows, it does
// `actions` random things a person could do, each with real events (keys, clicks, menu
// commands, typing, pastes), then quits with Ctrl+Q. Each action is told on standard output
// ("ACT <index> <what>") before it is done, so the last line names the one that failed. The
// same seed and start give the same actions.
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

    Options m_options;
    std::mt19937_64 m_rng;
    QTimer m_timer;
    int m_index = 0;
    int m_depth = 0;
    bool m_quitting = false;
    int m_quitSteps = 0;
    QByteArray m_prefsBytes;
};

// The program's settings as one line of text, in a fixed order (what a start read, or what a
// window saved).
QByteArray preferencesLine();

// Installs the hooks for the dialogs that would wait for a person or reach the desktop (the
// folder chooser, the print dialog, the colour picker, the browser, the file opener, the
// contextual menu); each answers at random from the seed. Message boxes and questions stay
// real: the monkey answers them with keys.
void installDialogHooks(const Monkey::Options &options);

} // namespace drive
