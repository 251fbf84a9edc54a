#include "drive/Monkey.h"

#include "drive/HoldWatch.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/FamilyRows.h"
#include "groups/DeleteWarning.h"
#include "groups/GroupManager.h"
#include "groups/GroupNameDialogs.h"
#include "groups/GroupStore.h"
#include "groups/GroupsSidebar.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "platform/Walk.h"
#include "platform/Window.h"
#include "settings/PrefWindow.h"
#include "settings/PreferenceFile.h"
#include "settings/Preferences.h"
#include "support/FontMaker.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace drive {

namespace {

// The dialog hooks draw from a generator of their own, seeded afresh at every action, so that
// how often the program asks does not change the monkey's own draws.
std::shared_ptr<std::mt19937_64> g_hookRng;
quint64 g_hookSeed = 0;

// The seed of action `index` of a start: a generator of its own for every action.
std::seed_seq actionSeed(quint64 seed, int index, quint32 stream)
{
    return std::seed_seq{quint32(seed), quint32(seed >> 32), quint32(index), stream};
}

int hookPick(int n)
{
    return n <= 0 ? 0 : int((*g_hookRng)() % quint64(n));
}

// One whole line: the hold watch writes from a thread of its own.
void tell(const QByteArray &line)
{
    tellLine(line);
}

bool usable(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0;
}

} // namespace

QByteArray recordsLine(const QString &sampleSize, bool nestedFolders, bool checkForNewVersion,
                       const QString &sampleText, qint32 displaySize, bool filterStyles, bool filterChars)
{
    // As the file keeps it.
    const QByteArray text = prefs::keptSampleText(sampleText).toUtf8();
    auto flag = [](bool on) { return on ? QByteArray("true") : QByteArray("false"); };
    return "sampleSize=" + prefs::readSampleSize(sampleSize).toUtf8().toPercentEncoding() + " nestedFolders="
           + flag(nestedFolders) + " checkForNewVersion=" + flag(checkForNewVersion) + " sampleText="
           + text.toPercentEncoding() + " displaySize="
           + QByteArray::number(prefs::readDisplaySize(QString::number(displaySize))) + " filterStyles="
           + flag(filterStyles) + " filterChars=" + flag(filterChars);
}

void installDialogHooks(const Monkey::Options &options)
{
    g_hookSeed = options.seed ^ 0x9e3779b97f4a7c15ULL;
    g_hookRng = std::make_shared<std::mt19937_64>(g_hookSeed);
    const QStringList folders = options.fontFolders;
    const QString scratch = options.scratchFolder;
    platform::hooks::folderChooser = [folders](const QString &, const QString &) {
        // A cancel now and then.
        const int choice = hookPick(int(folders.size()) + 1);
        tell("CHOSEN folder " + (choice < folders.size() ? folders.at(choice).toUtf8() : QByteArray("(cancelled)")));
        return choice < folders.size() ? folders.at(choice) : QString();
    };
    platform::hooks::browser = [](const QString &url) { tell("BROWSER " + url.toUtf8()); };
    platform::hooks::fileOpener = [](const QString &path) { tell("OPEN " + path.toUtf8()); };
    platform::hooks::colorPicker = [](QColor &color, const QString &) {
        color = QColor::fromRgb(hookPick(256), hookPick(256), hookPick(256));
        return hookPick(3) != 0;
    };
    platform::hooks::printDialog = [scratch](QPrinter &printer) {
        if (hookPick(4) == 0)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(scratch + QStringLiteral("/printed.pdf"));
        return true;
    };
}

Monkey::Monkey(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_rng(options.seed)
{
}

void Monkey::begin()
{
    waitForWindow();
}

void Monkey::waitForWindow()
{
    FontViewerWindow *main = FontViewerWindow::existing();
    // The first listing is let end (for at most ten seconds), so that the first actions of a
    // start meet the same list in every run of the seed.
    if (main && main->isVisible() && main->hasOpened() && platform::busy() && !m_firstListingWaited.isValid())
        m_firstListingWaited.start();
    if (main && main->isVisible() && main->hasOpened() && platform::busy() && m_firstListingWaited.elapsed() < 10000) {
        QTimer::singleShot(20, this, &Monkey::waitForWindow);
        return;
    }
    if (main && main->isVisible() && main->hasOpened()) {
        qApp->installEventFilter(this);
        connect(&CatalogueState::instance(), &CatalogueState::groupFilesChanged, this, &Monkey::followGroupChanges);
        connect(&CatalogueState::instance(), &CatalogueState::groupWriteStarting, this, &Monkey::groupWriteStarting);
        connect(&CatalogueState::instance(), &CatalogueState::groupsChanged, this, &Monkey::groupWritten);
        tell("SHOWN");
        m_shown = true;
        tell("PREFS_LOADED " + heldPreferences());
        tell("PREFS_PATH " + prefs::path().toUtf8());
        QTimer::singleShot(0, this, &Monkey::tick);
        return;
    }
    QTimer::singleShot(20, this, &Monkey::waitForWindow);
}

void Monkey::seedAction(int index)
{
    std::seed_seq own = actionSeed(m_options.seed, index, 1);
    m_rng.seed(own);
    std::seed_seq hooks = actionSeed(g_hookSeed, index, 2);
    if (g_hookRng)
        g_hookRng->seed(hooks);
}

int Monkey::pick(int n)
{
    return n <= 0 ? 0 : int(m_rng() % quint64(n));
}

bool Monkey::chance(double p)
{
    return double(m_rng() % 1000000) < p * 1000000.0;
}

QString Monkey::randomWord()
{
    static const char *const words[] = {"Serif", "Bench", "sans", "Grotesk", "a", "Q", "Zz", "Mono", "xyz",
                                        "\xc3\x89psilon", "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a", "\xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2",
                                        "\xf0\x9f\x98\x80", "   ", "/", "..", ".hidden", "Outside 1"};
    const int n = int(sizeof(words) / sizeof(words[0]));
    if (!m_options.families.isEmpty() && chance(0.3))
        return m_options.families.at(pick(int(m_options.families.size())));
    return QString::fromUtf8(words[pick(n)]);
}

QString Monkey::randomText()
{
    QString text;
    const int words = chance(0.05) ? 300 + pick(3000) : 1 + pick(6);
    for (int i = 0; i < words; ++i)
        text += randomWord() + (chance(0.1) ? QStringLiteral("\n") : QStringLiteral(" "));
    return text;
}

QWidget *Monkey::target() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    QList<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow())
            windows << w;
    }
    if (FontViewerWindow *main = FontViewerWindow::existing(); main && main->isVisible())
        return main;
    return windows.isEmpty() ? nullptr : windows.first();
}

QList<QWidget *> Monkey::visibleChildren(QWidget *window, const char *className) const
{
    QList<QWidget *> found;
    if (!window)
        return found;
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (w->inherits(className) && usable(w) && w->window() == window)
            found << w;
    }
    return found;
}

void Monkey::bringToFront(QWidget *window)
{
    // A window's shortcuts work once it is the active one, as after a person's click on it.
    if (window && QApplication::activeWindow() != window->window()) {
        window->window()->raise();
        window->window()->activateWindow();
        QApplication::setActiveWindow(window->window());
    }
}

void Monkey::note(const QString &what)
{
    const QByteArray line = QByteArray::number(m_index) + ' ' + what.left(160).toUtf8().replace('\n', ' ');
    tell("ACT " + line);
    if (m_watch)
        m_watch->setPhase(QStringLiteral("action ") + QString::fromUtf8(line));
}

QByteArray Monkey::heldPreferences()
{
    const Preferences &settings = Preferences::instance();
    return recordsLine(settings.vSize(), settings.gListNestedFonts(), settings.checkForNewVersion(),
                       settings.defaultSampleText(), settings.gDisplayTextSize(), settings.filterStyles(),
                       settings.filterChars());
}

void Monkey::settlePreferences(bool loopEnded)
{
    if (m_prefsClosing.isEmpty())
        return;
    // A close refused or put off (a walk uses the window) saved nothing: its next close tells
    // again. A closed window's save may wait for the answer to a message it shows.
    auto *window = qobject_cast<platform::Window *>(m_closingPrefs.data());
    if (window && !window->isClosed())
        return;
    if (!loopEnded && QApplication::activeModalWidget())
        return;
    tell("PREFS_COMMITTED " + std::exchange(m_prefsClosing, QByteArray()));
}

void Monkey::finish()
{
    // The event loop has ended: every close begun is over.
    settlePreferences(true);
    if (m_shown && m_ownQuit)
        tell("PREFS_HELD " + heldPreferences());
}

void Monkey::tick()
{
    if (m_quitting)
        return;
    if (m_index >= m_options.actions) {
        beginQuitting();
        return;
    }
    // Long work the monkey lets end: nothing is done inside it but waiting.
    if (m_waitingForWork) {
        QTimer::singleShot(20, this, &Monkey::tick);
        return;
    }
    // What the last action set going at once (a close, a deferred refresh: zero-time timers
    // made after this tick's timer) runs first, whatever the machine's timing: the action
    // comes one turn of the loop later.
    if (!m_settled) {
        m_settled = true;
        QTimer::singleShot(0, this, &Monkey::tick);
        return;
    }
    m_settled = false;
    ++m_index;
    seedAction(m_index);
    // The next action is due whether or not this one runs a loop of its own (a message box,
    // a walk that breathes): it then runs inside that loop, as a person's next click would.
    QTimer::singleShot(pick(3) == 0 ? 0 : 1 + pick(25), this, &Monkey::tick);
    ++m_depth;
    m_actionNs = monotonicNs();
    watchQuestions();
    act();
    --m_depth;
    settlePreferences();
}

void Monkey::act()
{
    // The draws that choose the action come first, whatever the program shows now: a window
    // open in one run of the seed and not in another changes what this action does, never
    // which draws the next ones get.
    const bool answerFirst = chance(0.3);
    const bool quitKey = chance(0.004);
    const quint64 choiceDraw = m_rng();
    // A menu that is up takes the input, as it does a person's.
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        answerMenu(menu);
        return;
    }
    // A right-click's menu has closed and its loop is ending: a person can do nothing between
    // the two, so neither does the monkey (a message the add tells is answered).
    if (m_modeling) {
        if (QApplication::activeModalWidget())
            answerModal();
        else
            note(QStringLiteral("wait: an add to a group is under way"));
        return;
    }
    // Deep in loops inside loops: answer what is open so that they unwind.
    if (m_depth > 4 || (QApplication::activeModalWidget() && answerFirst)) {
        answerModal();
        return;
    }
    if (quitKey) {
        note(QStringLiteral("quit key Ctrl+Q"));
        bringToFront(target());
        QTest::keyClick(target(), Qt::Key_Q, Qt::ControlModifier);
        return;
    }
    struct Choice {
        int weight;
        void (Monkey::*action)();
    };
    static const Choice choices[] = {
        {14, &Monkey::menuCommand}, {6, &Monkey::shortcutKey},  {16, &Monkey::clickButton},
        {14, &Monkey::selectRows},  {8, &Monkey::typeText},     {4, &Monkey::styledPaste},
        {6, &Monkey::chooseInCombo}, {12, &Monkey::pressKey},   {3, &Monkey::closeWindow},
        {8, &Monkey::groupManagerEdit}, {2, &Monkey::changeFonts}, {3, &Monkey::sliderMove},
        {5, &Monkey::openWindow},   {4, &Monkey::rightClickFamily}, {4, &Monkey::dragFamilies},
        {3, &Monkey::installFromFolder}, {4, &Monkey::clickCanvas}, {2, &Monkey::printableList},
    };
    auto weight = [this](const Choice &c) {
        const bool groupEdit = c.action == &Monkey::groupManagerEdit || c.action == &Monkey::rightClickFamily
                               || c.action == &Monkey::dragFamilies;
        return groupEdit && m_options.groupsBusy ? 3 * c.weight : c.weight;
    };
    int total = 0;
    for (const Choice &c : choices)
        total += weight(c);
    int draw = int(choiceDraw % quint64(total));
    for (const Choice &c : choices) {
        if (draw < weight(c)) {
            (this->*c.action)();
            return;
        }
        draw -= weight(c);
    }
}

void Monkey::menuCommand()
{
    QWidget *window = target();
    auto *main = qobject_cast<QMainWindow *>(window);
    QMenuBar *bar = main ? main->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!bar) {
        note(QStringLiteral("menu: no menu bar, key instead"));
        pressKey();
        return;
    }
    QList<QAction *> commands;
    std::function<void(QMenu *)> collect = [&](QMenu *menu) {
        // As a person opening the menu: its items are enabled for the window in front.
        emit menu->aboutToShow();
        for (QAction *a : menu->actions()) {
            if (a->menu())
                collect(a->menu());
            else if (!a->isSeparator() && a->isEnabled() && a->objectName() != QLatin1String("FileQuit"))
                commands << a;
        }
    };
    for (QAction *top : bar->actions()) {
        if (top->menu())
            collect(top->menu());
    }
    if (commands.isEmpty()) {
        note(QStringLiteral("menu: nothing enabled"));
        return;
    }
    QAction *command = commands.at(pick(int(commands.size())));
    // Closing the main window ends the start: now and then, not at every tenth action.
    if (command->objectName() == QLatin1String("FileClose") && window == FontViewerWindow::existing() && !chance(0.1))
        command = commands.at(pick(int(commands.size())));
    note(QStringLiteral("menu %1 (%2) in %3").arg(command->objectName(), command->text(), window->windowTitle()));
    command->trigger();
}

void Monkey::shortcutKey()
{
    static const QKeySequence keys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_1),
        QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_V),
        QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_I),
        QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence(Qt::CTRL | Qt::Key_Comma), QKeySequence(Qt::CTRL | Qt::Key_D),
        QKeySequence(Qt::CTRL | Qt::Key_T), QKeySequence(Qt::CTRL | Qt::Key_B), QKeySequence(Qt::CTRL | Qt::Key_P),
    };
    QKeySequence key = keys[pick(int(sizeof(keys) / sizeof(keys[0])))];
    QWidget *window = target();
    if (!window)
        return;
    if (key == QKeySequence(Qt::CTRL | Qt::Key_W) && window == FontViewerWindow::existing() && !chance(0.1))
        key = QKeySequence(Qt::CTRL | Qt::Key_F);
    QWidget *to = QApplication::focusWidget() && QApplication::focusWidget()->window() == window
        ? QApplication::focusWidget() : window;
    note(QStringLiteral("shortcut %1 in %2").arg(key.toString(), window->windowTitle()));
    bringToFront(window);
    QTest::keySequence(to, key);
}

void Monkey::clickButton()
{
    QWidget *window = target();
    const QList<QWidget *> buttons = visibleChildren(window, "QAbstractButton");
    if (buttons.isEmpty()) {
        note(QStringLiteral("click: no button"));
        return;
    }
    auto *button = static_cast<QAbstractButton *>(buttons.at(pick(int(buttons.size()))));
    note(QStringLiteral("click %1 '%2' in %3").arg(button->objectName(), button->text(), window->windowTitle()));
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void Monkey::selectRows()
{
    QWidget *window = target();
    const QList<QWidget *> views = visibleChildren(window, "QAbstractItemView");
    if (views.isEmpty()) {
        note(QStringLiteral("select: no list"));
        return;
    }
    auto *view = static_cast<QAbstractItemView *>(views.at(pick(int(views.size()))));
    QAbstractItemModel *model = view->model();
    const int rows = model ? model->rowCount() : 0;
    if (rows == 0) {
        note(QStringLiteral("select: empty list %1").arg(view->objectName()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->viewport()->rect().center());
        return;
    }
    const int row = pick(rows);
    const QModelIndex index = model->index(row, 0);
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    const Qt::KeyboardModifier modifiers[] = {Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    const Qt::KeyboardModifier modifier = modifiers[pick(4)];
    const bool twice = chance(0.12);
    note(QStringLiteral("%1 row %2 of %3 (%4) in %5")
             .arg(twice ? QStringLiteral("double-click") : QStringLiteral("click"))
             .arg(row).arg(rows).arg(view->objectName(), window->windowTitle()));
    if (!rect.isValid())
        return;
    if (twice)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, modifier, rect.center());
    else
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifier, rect.center());
}

void Monkey::typeText()
{
    QWidget *window = target();
    QList<QWidget *> fields = visibleChildren(window, "QLineEdit");
    fields << visibleChildren(window, "QTextEdit") << visibleChildren(window, "QPlainTextEdit");
    if (fields.isEmpty()) {
        note(QStringLiteral("type: no field"));
        return;
    }
    QWidget *field = fields.at(pick(int(fields.size())));
    const QString text = chance(0.5) ? randomWord() : randomText();
    note(QStringLiteral("type %1 chars into %2 in %3").arg(text.size()).arg(field->objectName(), window->windowTitle()));
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    if (chance(0.3))
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.size() > 40) {
        // Long text arrives as one input (as an input method's commit does), not key by key; a
        // read-only field takes none (these calls would put it in all the same).
        // A one-line field gets no line break from typing: its lines come joined by spaces.
        if (auto *line = qobject_cast<QLineEdit *>(field); line && !line->isReadOnly())
            line->insert(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        else if (auto *edit = qobject_cast<QTextEdit *>(field); edit && !edit->isReadOnly())
            edit->insertPlainText(text);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(field); plain && !plain->isReadOnly())
            plain->insertPlainText(text);
    } else {
        // Key by key; a character no key of the test keyboard makes comes as the text of a key.
        QPointer<QWidget> alive(field);
        for (const QChar c : text) {
            if (!alive || !alive->isVisible())
                break;
            if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
                QTest::keyClick(field, char(c.unicode()));
            } else if (c == QLatin1Char('\n')) {
                QTest::keyClick(field, Qt::Key_Return);
            } else {
                QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }
    if (chance(0.4) && field)
        QTest::keyClick(field, Qt::Key_Return);
}

void Monkey::styledPaste()
{
    QWidget *window = target();
    QList<QWidget *> fields = visibleChildren(window, "QTextEdit");
    if (fields.isEmpty()) {
        note(QStringLiteral("paste: no styled field"));
        return;
    }
    QWidget *field = fields.at(pick(int(fields.size())));
    QString html = QStringLiteral("<html><body>");
    const int runs = 1 + pick(chance(0.1) ? 400 : 8);
    for (int i = 0; i < runs; ++i) {
        QString family = chance(0.2) ? QStringLiteral("No Such Family %1").arg(pick(1000)) : randomWord();
        html += QStringLiteral("<span style=\"font-family:'%1'; font-size:%2pt;%3%4\">%5</span>")
                    .arg(family.toHtmlEscaped())
                    .arg(chance(0.05) ? 1 + pick(2000) : 6 + pick(60))
                    .arg(chance(0.3) ? QStringLiteral(" font-weight:bold;") : QString())
                    .arg(chance(0.3) ? QStringLiteral(" font-style:italic;") : QString())
                    .arg(randomText().toHtmlEscaped());
        if (chance(0.2))
            html += QStringLiteral("<br/>");
    }
    html += QStringLiteral("</body></html>");
    auto *mime = new QMimeData;
    mime->setHtml(html);
    mime->setText(QStringLiteral("plain"));
    QApplication::clipboard()->setMimeData(mime);
    note(QStringLiteral("styled paste of %1 runs into %2 in %3").arg(runs).arg(field->objectName(), window->windowTitle()));
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

void Monkey::chooseInCombo()
{
    QWidget *window = target();
    const QList<QWidget *> combos = visibleChildren(window, "QComboBox");
    if (combos.isEmpty()) {
        note(QStringLiteral("combo: none"));
        return;
    }
    auto *combo = static_cast<QComboBox *>(combos.at(pick(int(combos.size()))));
    const int steps = 1 + pick(qMax(1, combo->count()));
    const bool down = chance(0.7);
    note(QStringLiteral("combo %1 %2 x%3 in %4").arg(combo->objectName(), down ? QStringLiteral("down") : QStringLiteral("up"))
             .arg(steps).arg(window->windowTitle()));
    combo->setFocus(Qt::OtherFocusReason);
    QPointer<QComboBox> alive(combo);
    for (int i = 0; i < steps && alive && alive->isVisible(); ++i)
        QTest::keyClick(combo, down ? Qt::Key_Down : Qt::Key_Up);
}

void Monkey::pressKey()
{
    static const Qt::Key keys[] = {Qt::Key_Up,     Qt::Key_Down,   Qt::Key_Left,     Qt::Key_Right,
                                   Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,   Qt::Key_End,
                                   Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab,      Qt::Key_Backtab,
                                   Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Space, Qt::Key_B,
                                   Qt::Key_S,      Qt::Key_Q};
    QWidget *window = target();
    if (!window)
        return;
    QWidget *to = QApplication::focusWidget() && QApplication::focusWidget()->window() == window
        ? QApplication::focusWidget() : window;
    const Qt::Key key = keys[pick(int(sizeof(keys) / sizeof(keys[0])))];
    const int repeat = chance(0.1) ? 2 + pick(30) : 1;
    note(QStringLiteral("key %1 x%2 to %3 in %4").arg(QKeySequence(key).toString()).arg(repeat)
             .arg(to->objectName(), window->windowTitle()));
    QPointer<QWidget> alive(to);
    for (int i = 0; i < repeat && alive && alive->isVisible(); ++i)
        QTest::keyClick(to, key);
}

void Monkey::answerModal()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        modal = QApplication::activePopupWidget();
    if (!modal) {
        note(QStringLiteral("answer: nothing open"));
        return;
    }
    const QList<QWidget *> buttons = visibleChildren(modal, "QAbstractButton");
    if (!buttons.isEmpty() && chance(0.5)) {
        auto *button = static_cast<QAbstractButton *>(buttons.at(pick(int(buttons.size()))));
        note(QStringLiteral("answer: click '%1' in %2").arg(button->text(), modal->windowTitle()));
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        return;
    }
    const bool accept = chance(0.5);
    note(QStringLiteral("answer: %1 to %2").arg(accept ? QStringLiteral("Return") : QStringLiteral("Escape"), modal->windowTitle()));
    QWidget *to = QApplication::focusWidget() && QApplication::focusWidget()->window() == modal
        ? QApplication::focusWidget() : modal;
    QTest::keyClick(to, accept ? Qt::Key_Return : Qt::Key_Escape);
}

void Monkey::closeWindow()
{
    QList<QWidget *> windows;
    FontViewerWindow *main = FontViewerWindow::existing();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && (w != main || chance(0.05)))
            windows << w;
    }
    if (windows.isEmpty()) {
        note(QStringLiteral("close: no window"));
        return;
    }
    QWidget *window = windows.at(pick(int(windows.size())));
    const bool byKey = chance(0.5);
    note(QStringLiteral("close %1 by %2").arg(window->windowTitle(), byKey ? QStringLiteral("Ctrl+W") : QStringLiteral("its close box")));
    if (byKey) {
        window->activateWindow();
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_W));
    } else {
        window->close();
    }
}

void Monkey::choosePopupItem(QComboBox *popup, int to)
{
    QPointer<QComboBox> alive(popup);
    popup->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(popup, Qt::Key_Home);
    for (int i = 0; i < to && alive && alive->isVisible(); ++i)
        QTest::keyClick(popup, Qt::Key_Down);
}

void Monkey::groupManagerEdit()
{
    if (QApplication::activeModalWidget()) {
        answerModal();
        return;
    }
    groupManager *manager = groupManager::instance();
    if (!manager->isVisible()) {
        note(QStringLiteral("group manager: show"));
        manager->show();
        manager->raise();
        manager->activateWindow();
        return;
    }
    QComboBox *popups[] = {manager->PopupMenu1(), manager->PopupMenu2()};
    platform::Listbox *lists[] = {manager->Listbox1(), manager->Listbox2()};
    QPushButton *copyButtons[] = {manager->rightbtn(), manager->leftbtn()}; // from the left, from the right
    QPushButton *removeButtons[] = {manager->del1(), manager->del2()};
    const int side = pick(2);
    const int step = pick(6);
    const QString sideName = side ? QStringLiteral("right") : QStringLiteral("left");
    QPointer<groupManager> alive(manager);
    if (step == 0) {
        QComboBox *popup = popups[side];
        const int to = popup->count() > 1 ? 1 + pick(popup->count() - 1) : 0;
        note(QStringLiteral("group manager: %1 side shows item %2 of %3").arg(sideName).arg(to).arg(popup->count()));
        choosePopupItem(popup, to);
        return;
    }
    if (step == 5) {
        QPushButton *buttons[] = {manager->rightbtn(), manager->leftbtn(), manager->del1(), manager->del2()};
        QPushButton *button = buttons[pick(4)];
        note(QStringLiteral("group manager: press '%1' (%2)").arg(button->text(), button->objectName()));
        if (usable(button))
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        return;
    }
    // Members chosen on one side, then copied to the other side's group or removed: each side
    // shows a group first (a list with no group chosen has no rows to choose).
    const int from = side;
    const bool copy = step <= 3;
    for (int s : copy ? QList<int>{0, 1} : QList<int>{from}) {
        QComboBox *popup = popups[s];
        if (alive && popup->currentIndex() <= 0 && popup->count() > 1) {
            const int to = 1 + pick(popup->count() - 1);
            note(QStringLiteral("group manager: %1 side shows '%2' (item %3)")
                     .arg(s ? QStringLiteral("right") : QStringLiteral("left"), popup->itemText(to)).arg(to));
            choosePopupItem(popup, to);
        }
    }
    if (!alive)
        return;
    platform::Listbox *list = lists[from];
    const int rows = list->model() ? list->model()->rowCount() : 0;
    if (rows == 0 || !usable(list)) {
        note(QStringLiteral("group manager: the %1 group '%2' has no members to choose").arg(sideName, popups[from]->currentText()));
        return;
    }
    const int clicks = 1 + pick(qMin(rows, 8));
    for (int i = 0; i < clicks && alive && list->isVisible(); ++i) {
        const QModelIndex index = list->model()->index(pick(rows), 0);
        list->scrollTo(index);
        const QRect rect = list->visualRect(index);
        if (rect.isValid())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier, rect.center());
    }
    if (!alive)
        return;
    QStringList chosen;
    for (int row : list->selectedRows()) {
        const QString family = list->cell(row, 0);
        if (!family.isEmpty())
            chosen << family;
    }
    QPushButton *button = copy ? copyButtons[from] : removeButtons[from];
    const QString toGroup = popups[1 - from]->currentIndex() > 0 ? popups[1 - from]->currentText() : QString();
    note(copy ? QStringLiteral("group manager: copy %1 members of %2 rows (%3) from the %4 group '%5' to '%6'")
                    .arg(chosen.size()).arg(rows).arg(chosen.mid(0, 3).join(QStringLiteral(", ")), sideName,
                         popups[from]->currentText(), toGroup)
              : QStringLiteral("group manager: remove %1 members of %2 rows (%3) from the %4 group '%5'")
                    .arg(chosen.size()).arg(rows).arg(chosen.mid(0, 3).join(QStringLiteral(", ")), sideName,
                         popups[from]->currentText()));
    if (!usable(button))
        return;
    const int messages = m_messages;
    const bool followed = copy && !toGroup.isEmpty() && !chosen.isEmpty()
                          && toGroup.compare(popups[from]->currentText(), Qt::CaseInsensitive) != 0;
    if (followed) {
        m_modeling = true;
        m_modeledGroup = toGroup;
    }
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    if (followed) {
        // The copy is written as the click is handled; a message meanwhile is a refusal told.
        tellAdd(toGroup, chosen, messages);
        m_modeling = false;
        m_modeledGroup.clear();
    }
}

bool Monkey::clickToolbar(const QString &caption)
{
    FontViewerWindow *main = FontViewerWindow::existing();
    if (!main)
        return false;
    for (QWidget *w : visibleChildren(main, "QToolButton")) {
        auto *button = static_cast<QToolButton *>(w);
        if (button->text() == caption) {
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            return true;
        }
    }
    return false;
}

void Monkey::installFromFolder()
{
    // A folder's families listed by the toolbar's "Folder" (the folder chooser's hook picks
    // the folder), then some of them chosen and installed with "Install".
    FontViewerWindow *main = FontViewerWindow::existing();
    platform::Listbox *list = main ? main->MainListbox() : nullptr;
    if (!list || !usable(list) || QApplication::activeModalWidget() || m_modeling) {
        note(QStringLiteral("install: not now (%1)").arg(!list ? QStringLiteral("no main window")
                                                          : !usable(list) ? QStringLiteral("no main list")
                                                          : m_modeling ? QStringLiteral("an add under way")
                                                                       : QStringLiteral("'%1' is open").arg(QApplication::activeModalWidget()->windowTitle())));
        return;
    }
    bringToFront(main);
    QPointer<FontViewerWindow> alive(main);
    const int count = familypair::familyCount(list->listCount());
    const bool again = chance(0.15);
    if (!DictGlobals::uninstalledListed || count == 0 || again) {
        note(QStringLiteral("install: toolbar 'Folder'"));
        clickToolbar(QStringLiteral("Folder"));
        return;
    }
    // Now and then every family of the folder (the list's own Select All), else a few.
    const bool all = chance(0.2);
    QStringList families;
    if (all && count > 0) {
        list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        if (!alive)
            return;
        families << QStringLiteral("all %1").arg(count);
    } else {
        families = selectFamilies(list, 4);
    }
    if (!alive)
        return;
    note(QStringLiteral("install: toolbar 'Install' on %1 of the %2 families of the folder")
             .arg(families.mid(0, 3).join(QStringLiteral(", "))).arg(count));
    clickToolbar(QStringLiteral("Install"));
}

void Monkey::clickCanvas()
{
    // The controls drawn on a canvas (picture buttons, the disclosure triangle, the info
    // button): no QAbstractButton, so clickButton never meets them. The main window's info
    // button is clicked on a chosen family half the time (it opens the font file information).
    QWidget *window = target();
    if (!window) {
        note(QStringLiteral("canvas: no window"));
        return;
    }
    FontViewerWindow *main = FontViewerWindow::existing();
    QPointer<QWidget> alive(window);
    if (window == main && chance(0.5)) {
        auto *info = main->findChild<QWidget *>(QStringLiteral("Canvas8"));
        if (usable(info)) {
            const QStringList families = selectFamilies(main->MainListbox(), 1);
            if (!alive || !usable(info))
                return;
            note(QStringLiteral("canvas: the info button on %1").arg(families.value(0)));
            QTest::mouseClick(info, Qt::LeftButton, Qt::NoModifier, info->rect().center());
            return;
        }
    }
    const QList<QWidget *> canvases = visibleChildren(window, "platform::Canvas");
    if (canvases.isEmpty()) {
        note(QStringLiteral("canvas: none in %1").arg(window->windowTitle()));
        return;
    }
    QWidget *canvas = canvases.at(pick(int(canvases.size())));
    note(QStringLiteral("canvas: click %1 (%2) in %3").arg(canvas->objectName(), QString::fromLatin1(canvas->metaObject()->className()),
                                                          window->windowTitle()));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, canvas->rect().center());
}

void Monkey::printableList()
{
    // Long work that ends: the printable list of a short main list (a small group chosen in
    // the sidebar first), and the monkey does nothing else until the build is over.
    // Not inside a walk's breath either: the walk under this action cannot end while the monkey
    // waits in it, and a quit would wait with it.
    FontViewerWindow *main = FontViewerWindow::existing();
    platform::Listbox *list = main ? main->MainListbox() : nullptr;
    if (!list || !usable(list) || QApplication::activeModalWidget() || m_modeling || m_depth > 1 || platform::busy()) {
        note(QStringLiteral("printable list: not now"));
        return;
    }
    bringToFront(main);
    int count = familypair::familyCount(list->listCount());
    platform::Listbox *sidebar = main->groupsListbox();
    if (count == 0 || count > 300) {
        // A small group in the sidebar, by a click on its row.
        int row = -1;
        if (usable(sidebar) && !main->groupsSidebar()->showsCollections()) {
            QStringList rows;
            for (int r = 0; r < sidebar->listCount(); ++r)
                rows << sidebar->cell(r, 0);
            QList<int> small;
            for (const QString &group : m_options.smallGroups) {
                const int at = int(rows.indexOf(group));
                if (at > 0)
                    small << at;
            }
            if (!small.isEmpty())
                row = small.at(pick(int(small.size())));
        }
        note(QStringLiteral("printable list: the list has %1 families; %2").arg(count)
                 .arg(row > 0 ? QStringLiteral("the sidebar's group '%1' first").arg(sidebar->cell(row, 0))
                              : QStringLiteral("no small group to show")));
        if (row <= 0)
            return;
        const QModelIndex index = sidebar->model()->index(row, 0);
        sidebar->scrollTo(index);
        QPointer<FontViewerWindow> alive(main);
        QPointer<Monkey> self(this);
        m_waitingForWork = true;
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, Qt::NoModifier, sidebar->visualRect(index).center());
        // The group's listing, let end (it walks when the group is large).
        QElapsedTimer listing;
        listing.start();
        QTest::qWait(50);
        while (self && alive && platform::busy() && listing.elapsed() < 20000)
            QTest::qWait(20);
        if (!self)
            return;
        m_waitingForWork = false;
        if (!alive || !usable(list) || QApplication::activeModalWidget())
            return;
        count = familypair::familyCount(list->listCount());
    }
    if (count > 300) {
        note(QStringLiteral("printable list: the list still has %1 families").arg(count));
        return;
    }
    QAction *command = nullptr;
    QMenuBar *bar = main->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
    std::function<void(QMenu *)> find = [&](QMenu *menu) {
        emit menu->aboutToShow();
        for (QAction *a : menu->actions()) {
            if (a->menu())
                find(a->menu());
            else if (a->objectName() == QLatin1String("OptionsMakeWYSIWYGList"))
                command = a;
        }
    };
    for (QAction *top : bar ? bar->actions() : QList<QAction *>()) {
        if (top->menu())
            find(top->menu());
    }
    if (!command || !command->isEnabled()) {
        note(QStringLiteral("printable list: the command is not enabled"));
        return;
    }
    note(QStringLiteral("printable list of %1 families, waited for to its end").arg(count));
    QElapsedTimer took;
    took.start();
    m_waitingForWork = true;
    // A build that does not end lets the monkey go on after a minute (the drive then sees the
    // actions go on inside it).
    QPointer<Monkey> self(this);
    const int wait = ++m_waits;
    QTimer::singleShot(60000, this, [this, wait] {
        if (!m_waitingForWork || wait != m_waits)
            return;
        tell("WAITED 60000 a printable list did not end within a minute");
        m_waitingForWork = false;
    });
    command->trigger();
    if (!self)
        return;
    if (m_waitingForWork)
        tell("ENDED printable list " + QByteArray::number(count) + ' ' + QByteArray::number(took.elapsed()));
    m_waitingForWork = false;
}

void Monkey::changeFonts()
{
    // Another program adds or removes a font in the user's Fonts folder.
    const QString folder = m_options.userFontsFolder;
    QDir().mkpath(folder);
    const QStringList added = QDir(folder).entryList({QStringLiteral("drive-*")}, QDir::Files);
    if (!added.isEmpty() && chance(0.4)) {
        const QString name = added.at(pick(int(added.size())));
        note(QStringLiteral("fonts: another program removes %1").arg(name));
        QFile::remove(folder + QLatin1Char('/') + name);
        return;
    }
    const int kind = pick(3);
    const QString name = QStringLiteral("drive-%1").arg(m_index);
    note(QStringLiteral("fonts: another program adds a %1 font %2")
             .arg(kind == 0 ? QStringLiteral("real") : kind == 1 ? QStringLiteral("truncated") : QStringLiteral("random"), name));
    using namespace testsupport::FontMaker;
    if (kind == 0)
        makeFontFile(QStringLiteral("Drive Added %1").arg(m_index), folder, Style::Regular, name + QStringLiteral(".ttf"));
    else if (kind == 1)
        makeTruncatedFont(QStringLiteral("Drive Cut %1").arg(m_index), folder + QLatin1Char('/') + name + QStringLiteral(".ttf"));
    else
        makeRandomFile(folder + QLatin1Char('/') + name + QStringLiteral(".otf"));
}

void Monkey::sliderMove()
{
    QWidget *window = target();
    const QList<QWidget *> sliders = visibleChildren(window, "QAbstractSlider");
    if (sliders.isEmpty()) {
        note(QStringLiteral("slider: none"));
        return;
    }
    QWidget *slider = sliders.at(pick(int(sliders.size())));
    static const Qt::Key keys[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down};
    const Qt::Key key = keys[pick(6)];
    note(QStringLiteral("slider %1 key %2 in %3").arg(slider->objectName(), QKeySequence(key).toString(), window->windowTitle()));
    slider->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(slider, key);
}

void Monkey::beginQuitting()
{
    m_quitting = true;
    tell("QUITTING");
    if (m_watch)
        m_watch->setPhase(QStringLiteral("quit"));
    quitStep();
}

void Monkey::quitStep()
{
    // A message that is up is answered first; then Ctrl+Q, as a person quits.
    // A window that stays in front (the Group Manager) is quit over, as a person would,
    // and closed by its close box when that does not do.
    ++m_quitSteps;
    m_actionNs = monotonicNs();
    watchQuestions();
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QWidget *modal = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activePopupWidget();
        const int way = m_quitSteps % 3;
        tell("QUIT " + QByteArray(way == 0 ? "Escape to " : way == 1 ? "Ctrl+Q in " : "close box of ")
             + modal->windowTitle().toUtf8());
        if (way == 0)
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (way == 1)
            QTest::keyClick(modal, Qt::Key_Q, Qt::ControlModifier);
        else
            modal->close();
    } else if (QWidget *window = target()) {
        tell("QUIT Ctrl+Q in " + window->windowTitle().toUtf8());
        bringToFront(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else {
        tell("QUIT no window left");
        m_ownQuit = false;
        QApplication::quit();
    }
    QTimer::singleShot(300, this, &Monkey::quitStep);
}

// ------------------------------------------------------------------ windows, menus and drags

bool Monkey::eventFilter(QObject *watched, QEvent *event)
{
    // The preferences window writes the file from its controls as it closes: what they hold
    // then is what the next start must read, once the close is over.
    if (event->type() == QEvent::Close) {
        if (auto *window = qobject_cast<PrefWindow *>(watched)) {
            const Preferences &settings = Preferences::instance();
            m_closingPrefs = window;
            m_prefsClosing = recordsLine(settings.vSize().isEmpty() ? window->PopupMenu2()->currentText() : settings.vSize(),
                                         window->CheckBox1()->isChecked(), window->CheckBox2()->isChecked(),
                                         window->EditField1()->text(), settings.gDisplayTextSize(),
                                         window->CheckBox3()->isChecked(), window->CheckBox4()->isChecked());
            tell("PREFS_CLOSING " + m_prefsClosing);
        }
    }
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (qobject_cast<QMessageBox *>(widget))
            ++m_messages;
        // The display window is named by the family it shows: it is told by its own name.
        const QString title = widget->inherits("displayWindow") ? QStringLiteral("Font Display") : widget->windowTitle();
        if (widget->isWindow() && !title.isEmpty() && !m_windowsSeen.contains(title)) {
            m_windowsSeen.insert(title);
            tell("WINDOW\t" + title.toUtf8());
        }
    }
    return false;
}

void Monkey::followGroupChanges(const GroupChanges &changes)
{
    // The add the drive follows writes its own group; any other write of a group is one the
    // drive does not follow member by member.
    for (const QString &group : changes.groups) {
        if (m_modeling && !m_modeledGroup.isEmpty() && group.compare(m_modeledGroup, Qt::CaseInsensitive) == 0)
            continue;
        tell("TOUCH\t" + drive::lineField(group));
    }
}

QHash<QString, QByteArray> Monkey::groupFileStamps() const
{
    // Which file each group is, its size and its times: the store puts a new file in place, or
    // appends to the one there.
    QHash<QString, QByteArray> stamps;
    const platform::FolderItem folder = GroupStore::folder();
    if (!folder.isValid())
        return stamps;
    const QString path = folder.absolutePath();
    for (const QString &name : QDir(path).entryList(QDir::Files)) {
        struct stat info {};
        if (::stat(QFile::encodeName(path + QLatin1Char('/') + name).constData(), &info) != 0)
            continue;
        stamps.insert(name, QByteArray::number(quint64(info.st_ino)) + ' ' + QByteArray::number(qint64(info.st_size)) + ' '
                                + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(info.st_mtim.tv_nsec))
                                + ' ' + QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.'
                                + QByteArray::number(qint64(info.st_ctim.tv_nsec)));
    }
    return stamps;
}

void Monkey::groupWriteStarting()
{
    // A write that failed told no end: the stamps taken before it still stand for this one.
    if (!m_stampsBeforeWrite)
        m_stampsBeforeWrite = groupFileStamps();
}

void Monkey::groupWritten()
{
    if (!m_stampsBeforeWrite)
        return;
    const QHash<QString, QByteArray> before = *std::exchange(m_stampsBeforeWrite, std::nullopt);
    const QHash<QString, QByteArray> after = groupFileStamps();
    QStringList changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed << it.key();
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changed << it.key();
    }
    // Told as the watcher's announcement is (the add the drive follows is not).
    GroupChanges changes;
    changes.groups = changed;
    followGroupChanges(changes);
}

void Monkey::watchQuestions()
{
    // The group is read when the answer comes: an open question or dialog may be asked again
    // for another group meanwhile (both are shared windows).
    if (deleteWarning *question = deleteWarning::existing(); question && !m_watchedQuestions.contains(question)) {
        m_watchedQuestions.insert(question);
        QPointer<deleteWarning> alive(question);
        connect(question, &QObject::destroyed, this, [this, question] { m_watchedQuestions.remove(question); });
        // Told as OK is pressed (a click or Return), before the deletion: the deletion may run
        // a loop of its own, in which the start can be ended before the answer's other
        // handlers run.
        connect(question->PushButton1(), &QPushButton::pressed, this, [this, alive] {
            static const QString before = QStringLiteral("Delete the group '");
            const QString text = alive ? alive->StaticText1()->text() : QString();
            if (text.startsWith(before) && text.endsWith(QLatin1String("'?")))
                tell("ASKED\tdelete\t" + drive::lineField(text.mid(before.size(), text.size() - before.size() - 2)) + '\t'
                     + QByteArray::number(m_actionNs));
        });
    }
    if (renameGroupWindow *dialog = renameGroupWindow::existing(); dialog && !m_watchedQuestions.contains(dialog)) {
        m_watchedQuestions.insert(dialog);
        QPointer<renameGroupWindow> alive(dialog);
        connect(dialog, &QObject::destroyed, this, [this, dialog] { m_watchedQuestions.remove(dialog); });
        connect(dialog, &renameGroupWindow::renamed, this, [this, alive](const QString &to) {
            if (alive)
                tell("ASKED\trename\t" + drive::lineField(alive->groupName) + '\t' + drive::lineField(to) + '\t'
                     + QByteArray::number(m_actionNs));
        });
    }
}

void Monkey::tellAdd(const QString &group, const QStringList &families, int messagesBefore)
{
    // A message during the add is a refusal (or a failure told): nothing is expected of it.
    if (group.isEmpty() || families.isEmpty() || m_messages != messagesBefore || !GroupStore::isValidName(group))
        return;
    QByteArray line = "EDIT\tadd\t" + drive::lineField(group);
    for (const QString &family : families)
        line += '\t' + drive::lineField(family);
    tell(line);
}

void Monkey::openWindow()
{
    // Each window by the control a person uses: the main window's toolbar, or a menu command.
    FontViewerWindow *main = FontViewerWindow::existing();
    if (!main || !main->isVisible() || QApplication::activeModalWidget()) {
        note(QStringLiteral("open a window: the main window is not there"));
        return;
    }
    static const char *const captions[] = {"Keys", "Characters", "Display", "Text", "Search", "Sites",
                                           "Identify Font", "Group Editor"};
    static const char *const commands[] = {"FileGroupManager", "EditPreferences", "OptionsMakeWYSIWYGList",
                                           "AppleAboutTextStyle"};
    const int nCaptions = int(sizeof(captions) / sizeof(captions[0]));
    const int choice = pick(nCaptions + int(sizeof(commands) / sizeof(commands[0])));
    bringToFront(main);
    if (choice >= nCaptions) {
        const QString name = QString::fromLatin1(commands[choice - nCaptions]);
        QMenuBar *bar = main->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
        QAction *command = nullptr;
        std::function<void(QMenu *)> find = [&](QMenu *menu) {
            emit menu->aboutToShow();
            for (QAction *a : menu->actions()) {
                if (a->menu())
                    find(a->menu());
                else if (a->objectName() == name)
                    command = a;
            }
        };
        for (QAction *top : bar ? bar->actions() : QList<QAction *>()) {
            if (top->menu())
                find(top->menu());
        }
        note(QStringLiteral("open a window: menu %1%2").arg(name, command && command->isEnabled() ? QString() : QStringLiteral(" (not enabled)")));
        if (command && command->isEnabled())
            command->trigger();
        return;
    }
    const QString caption = QString::fromLatin1(captions[choice]);
    note(QStringLiteral("open a window: toolbar '%1'").arg(caption));
    // The Character Sheet shows the family of the selected sample row.
    QPointer<FontViewerWindow> alive(main);
    if (caption == QLatin1String("Characters") && !familypair::isSampleRow(main->MainListbox()->listIndex()))
        selectFamilies(main->MainListbox(), 1);
    if (!alive)
        return;
    for (QWidget *w : visibleChildren(main, "QToolButton")) {
        auto *button = static_cast<QToolButton *>(w);
        if (button->text() == caption) {
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            return;
        }
    }
}

QStringList Monkey::selectFamilies(platform::Listbox *list, int most)
{
    QStringList families;
    const int count = familypair::familyCount(list->listCount());
    if (count == 0 || !usable(list))
        return families;
    const int n = 1 + pick(most);
    QPointer<platform::Listbox> alive(list);
    for (int i = 0; i < n && alive && alive->isVisible(); ++i) {
        const int row = 2 * pick(count) + 1;
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        const QRect rect = list->visualRect(index);
        if (!rect.isValid())
            continue;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier, rect.center());
    }
    if (!alive)
        return families;
    for (int row : list->selectedRows()) {
        if (familypair::isSampleRow(row))
            families << list->cell(row, 1);
    }
    return families;
}

void Monkey::rightClickFamily()
{
    // A right-click on a family of the main list opens its "Add to group:" menu, which the
    // monkey answers inside the menu's own loop (answerMenu).
    FontViewerWindow *main = FontViewerWindow::existing();
    platform::Listbox *list = main ? main->MainListbox() : nullptr;
    if (!list || !usable(list) || QApplication::activeModalWidget() || familypair::familyCount(list->listCount()) == 0) {
        note(QStringLiteral("right-click: no list of families"));
        return;
    }
    // A menu's close may let events run (the chosen item flashes): no second add starts inside
    // the first one.
    if (m_modeling) {
        note(QStringLiteral("right-click: an add to a group is under way"));
        return;
    }
    bringToFront(main);
    const int row = 2 * pick(familypair::familyCount(list->listCount())) + 1;
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QRect rect = list->visualRect(index);
    const QString family = list->cell(row, 1);
    note(QStringLiteral("right-click row %1 (%2) of the main list").arg(row).arg(family));
    if (!rect.isValid())
        return;
    const int messages = m_messages;
    m_modeling = true;
    m_modeledGroup.clear();
    m_menuChoice.clear();
    QCursor::setPos(list->viewport()->mapToGlobal(rect.center()));
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, rect.center());
    // The menu's choice went to the program as "add this family to that group".
    if (!m_menuChoice.isEmpty() && m_menuChoice != QLatin1String("Add to group:"))
        tellAdd(m_menuChoice, {family}, messages);
    m_modeling = false;
    m_modeledGroup.clear();
    m_menuChoice.clear();
}

void Monkey::answerMenu(QMenu *menu)
{
    QList<QAction *> items;
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator() && a->isVisible())
            items << a;
    }
    if (items.isEmpty() || chance(0.12)) {
        note(QStringLiteral("menu '%1': Escape").arg(menu->title()));
        QTest::keyClick(menu, Qt::Key_Escape);
        return;
    }
    const int at = pick(int(items.size()));
    QAction *item = items.at(at);
    // The group the choice adds to is known before the program writes it. Only the main list's
    // own menu adds to a group (the toolbar's "Jump To" menu has letters for items).
    QPointer<QMenu> alive(menu);
    const bool addsToGroup = items.constFirst()->text() == QLatin1String("Add to group:");
    if (addsToGroup && !menu->property("quilloryDriveFollowed").toBool()) {
        menu->setProperty("quilloryDriveFollowed", true);
        connect(menu, &QMenu::triggered, this, [this](QAction *chosen) {
            m_menuChoice = chosen->text();
            m_modeledGroup = chosen->text();
        });
    }
    if (chance(0.5)) {
        note(QStringLiteral("menu: Down x%1 and Return to '%2'").arg(at + 1).arg(item->text()));
        for (int i = 0; i <= at && alive && alive->isVisible(); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        if (alive && alive->isVisible())
            QTest::keyClick(menu, Qt::Key_Return);
    } else {
        const QRect rect = menu->actionGeometry(item);
        note(QStringLiteral("menu: click '%1'").arg(item->text()));
        if (rect.isValid())
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, rect.center());
        else
            QTest::keyClick(menu, Qt::Key_Escape);
    }
}

bool Monkey::deliverDrop(QWidget *viewport, const QPoint &at, const QMimeData *data)
{
    // What Qt's drag does over the widget under the pointer: enter, move, then the drop when
    // the widget takes it (a leave when it does not).
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

void Monkey::dragFamilies()
{
    // Families chosen in the main list with clicks, pressed and moved as a drag starts, then
    // dropped on a group of the sidebar or into the group editor's list. The offscreen platform
    // has no drag of its own (its drag ends at once), so the drag's data, as the list makes it,
    // is carried to the widget under the drop point by the events Qt's drag would send it.
    FontViewerWindow *main = FontViewerWindow::existing();
    platform::Listbox *list = main ? main->MainListbox() : nullptr;
    if (!list || !usable(list) || QApplication::activeModalWidget() || familypair::familyCount(list->listCount()) == 0
        || m_modeling) {
        note(QStringLiteral("drag: no list of families, or an add to a group under way"));
        return;
    }
    bringToFront(main);
    platform::Listbox *sidebar = main->groupsListbox();
    platform::Listbox *editor = main->editgroupslistbox();
    auto *editorGroup = main->findChild<QComboBox *>(QStringLiteral("PopupMenu1"));
    const bool intoEditor = usable(editor) && editorGroup && editorGroup->currentIndex() > 0 && chance(0.4);
    if (!intoEditor && (!usable(sidebar) || sidebar->listCount() < 2)) {
        note(QStringLiteral("drag: no group to drop on"));
        return;
    }
    note(QStringLiteral("drag: families of the main list to %1").arg(intoEditor ? QStringLiteral("the group editor") : QStringLiteral("the sidebar")));
    QPointer<FontViewerWindow> mainAlive(main);
    const QStringList families = selectFamilies(list, chance(0.2) ? 6 : 2);
    if (!mainAlive)
        return;
    QList<int> rows = list->selectedRows();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](int r) { return !familypair::isSampleRow(r); }), rows.end());
    if (families.isEmpty() || rows.isEmpty() || !usable(list)) {
        note(QStringLiteral("drag: nothing selected"));
        return;
    }
    // The press and the move that start the list's own drag.
    const QRect from = list->visualRect(list->model()->index(rows.constLast(), 0));
    QWidget *listViewport = list->viewport();
    QPointer<QWidget> alive(listViewport);
    if (from.isValid()) {
        QTest::mousePress(listViewport, Qt::LeftButton, Qt::NoModifier, from.center());
        if (alive)
            QTest::mouseMove(listViewport, from.center() + QPoint(4, 3));
        if (alive)
            QTest::mouseMove(listViewport, from.center() + QPoint(30, 24));
    }
    std::unique_ptr<QMimeData> data(alive && usable(list) ? list->createDragData() : nullptr);
    QString group;
    QWidget *target = nullptr;
    QPoint at;
    if (data) {
        if (intoEditor && usable(editor) && editorGroup->currentIndex() > 0) {
            group = editorGroup->currentText();
            target = editor->viewport();
            at = editor->listCount() > 0 ? editor->visualRect(editor->model()->index(pick(editor->listCount()), 0)).center()
                                         : QPoint(20, 10);
            if (!target->rect().contains(at))
                at = QPoint(20, 10);
        } else if (usable(sidebar) && sidebar->listCount() > 0) {
            const int row = pick(int(sidebar->listCount()));
            const QModelIndex index = sidebar->model()->index(row, 0);
            sidebar->scrollTo(index);
            target = sidebar->viewport();
            at = sidebar->visualRect(index).center();
            // "UNGROUPED" and the collections take no families.
            if (row > 0 && !main->groupsSidebar()->showsCollections())
                group = sidebar->cell(row, 0);
        }
    }
    note(QStringLiteral("drag %1 families (%2) to %3").arg(families.size()).arg(families.mid(0, 3).join(QStringLiteral(", ")),
             target == (editor ? editor->viewport() : nullptr) ? QStringLiteral("the group editor (%1)").arg(group)
                                                               : QStringLiteral("the sidebar row '%1'").arg(group)));
    if (alive)
        QTest::mouseRelease(listViewport, Qt::LeftButton, Qt::NoModifier, from.center() + QPoint(30, 24));
    if (!target || !data)
        return;
    const QStringList carried = platform::Listbox::dragText(data.get()).split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    const int messages = m_messages;
    m_modeling = true;
    m_modeledGroup = group;
    const bool dropped = deliverDrop(target, at, data.get());
    if (dropped && !group.isEmpty())
        tellAdd(group, carried, messages);
    m_modeling = false;
    m_modeledGroup.clear();
}

} // namespace drive
