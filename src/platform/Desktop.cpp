#include "platform/Desktop.h"

#include "platform/Application.h"
#include "platform/FontServices.h"
#include "platform/WholeFile.h"
#include "platform/Window.h"

#include <QApplication>
#include <QDebug>
#include <QColorDialog>
#include <QDesktopServices>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QStandardPaths>
#include <QTextEdit>
#include <QUrl>
#include <QtMath>

#include <algorithm>

namespace platform {

namespace {

// The room for a title bar's buttons at one side of its title, in lines of the title font.
constexpr qreal kTitleButtonsRoom = 4;

// The window a message stands on: the given one's window, else the active one; none while the
// program quits or when that window is closing or closed, since its deferred delete would take
// the message with it.
QWidget *ownerFor(QWidget *parent)
{
    const Application *app = Application::instance();
    if (app && app->isQuitting())
        return nullptr;
    QWidget *owner = parent ? parent->window() : QApplication::activeWindow();
    if (const auto *window = qobject_cast<const Window *>(owner); window && window->isClosed())
        return nullptr;
    return owner;
}

// A message's title: the title of the window it belongs to (the one it was given), else the
// program's name, so that no message stands under a blank title bar. A message given no window
// stands over the window in front but is not that window's: over the update prompt it would
// bear the prompt's title.
QString messageTitle(const QWidget *parent, const QWidget *owner)
{
    if (parent && owner && !owner->windowTitle().isEmpty())
        return owner->windowTitle();
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Quillory") : name;
}

// A message names what the user or a font brought (files, families, groups): its texts are
// shown as they are (a name holding "<" is no markup) and drawn by the style, whose fallback
// draws every script the interface font lacks (a selectable label would lay its text out
// itself, in the interface font alone).
void plainMessage(QMessageBox *box)
{
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::NoTextInteraction);
    for (QLabel *label : box->findChildren<QLabel *>()) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    }
}

// The least width of a window whose title the window manager draws whole: the title in a bold
// face of the title font (the interface's size at least), centred between room for three title
// bar buttons at either side. The window manager's own fonts draw a character the face lacks:
// it is counted an em wide, and no other font is looked through to measure it.
int titleWidth(const QString &title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    const QFont interface = QApplication::font();
    if (font.pointSizeF() > 0 && interface.pointSizeF() > font.pointSizeF())
        font.setPointSizeF(interface.pointSizeF());
    font.setBold(true);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetricsF metrics(font);
    qreal width = 0;
    for (const char32_t c : title.toUcs4())
        width += metrics.inFontUcs4(c) ? metrics.horizontalAdvance(QString::fromUcs4(&c, 1)) : metrics.height();
    return qCeil(width + 2 * kTitleButtonsRoom * metrics.height());
}

// A message box as wide as its title needs: Qt sizes it by its text alone, and a short text
// ("Done.") makes a box whose title the window manager cuts to "...". No wider than the screen.
void fitTitle(QMessageBox *box)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    int width = titleWidth(box->windowTitle());
    if (const QScreen *screen = box->screen())
        width = std::min(width, screen->availableGeometry().width() * 3 / 4);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// How many times in a row a box is sized again for its labels' text; Qt's sizing under the
// labels' new widths and margins settles in one or two.
constexpr int kMostRefits = 4;

// Keeps the text of a message box's labels drawn whole. Qt sizes a label by its text in the
// label's font alone, while the style draws the characters that font lacks in their fallback
// faces (as drawName draws names): their glyphs may be wider, their lines taller, and marks
// stacked on a line reach past it. So once the box is laid out, the ink of each label's text is
// measured as drawn in its place: a line that would be cut short makes the label as wide as
// the line (at most as wide as Qt lets a box grow before it breaks the text into lines), and
// ink that reaches past the label's top or bottom widens its margin on that side by as much
// and a pixel (the ink's smoothed edge fills whole pixels of the screen, which at a fractional
// pixel ratio the label's edge may cut through). The box is then sized again by
// Qt's own rules, which count the labels' widths and margins.
class WholeMessageText : public QObject
{
public:
    explicit WholeMessageText(QMessageBox *box)
        : QObject(box)
        , m_box(box)
    {
        for (QLabel *label : box->findChildren<QLabel *>())
            label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Measured when Qt's sizing of the box is done: while it runs, a label passes through
        // widths and wrappings that are not the box's.
        if (event->type() == QEvent::Resize && qobject_cast<QLabel *>(watched) && !m_fitQueued
            && m_refits < kMostRefits) {
            m_fitQueued = true;
            QMetaObject::invokeMethod(this, [this] { fitAll(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void fitAll()
    {
        m_fitQueued = false;
        bool changed = false;
        for (QLabel *label : m_box->findChildren<QLabel *>())
            changed = fit(label) || changed;
        if (!changed) {
            m_refits = 0;
            return;
        }
        ++m_refits;
        // Setting the text the box has sizes it again (the label keeps its text).
        m_box->setText(m_box->text());
    }

    // Makes room for the label's text as drawn; answers whether anything changed.
    bool fit(QLabel *label)
    {
        const QString text = label->text();
        if (text.isEmpty() || !label->isVisible())
            return false;
        const int margin = label->margin();
        const QRect place = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        if (place.isEmpty())
            return false;
        bool changed = false;
        if (!label->wordWrap()) {
            const int needed = qCeil(fontServices().nameWidth(text, label->font())) + label->width() - place.width();
            if (needed > label->width()) {
                // Qt breaks a message's text into lines once the box would be wider than half
                // the screen, 500 pixels at most.
                int widest = needed;
                if (const QScreen *screen = m_box->screen()) {
                    const int wraps = std::min(screen->availableGeometry().width() / 2, 500);
                    widest = std::max(label->width() + 1, wraps - (m_box->width() - label->width()) + 1);
                }
                label->setMinimumWidth(std::min(needed, widest));
                changed = label->minimumWidth() > label->width();
            }
        }
        int flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment()));
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        if (label->layoutDirection() == Qt::RightToLeft)
            flags |= Qt::TextForceRightToLeft;
        const QRectF ink = fontServices().nameInk(text, label->font(), flags, QRectF(place));
        if (ink.isEmpty())
            return changed;
        const int above = ink.top() < 0 ? qCeil(-ink.top()) + 1 : 0;
        const int below = ink.bottom() > label->height() ? qCeil(ink.bottom() - label->height()) + 1 : 0;
        if (above > 0 || below > 0) {
            QMargins margins = label->contentsMargins();
            margins.setTop(margins.top() + above);
            margins.setBottom(margins.bottom() + below);
            label->setContentsMargins(margins);
            changed = true;
        }
        return changed;
    }

    QMessageBox *m_box;
    bool m_fitQueued = false;
    int m_refits = 0;
};

// Runs a one-button message over the window of `parent` (none: over the window in front, or a
// window of its own). While it runs its loop no closed window is deleted and the quit waits
// (ModalLoop), so its owner stays; the box lives on
// the heap all the same and is reached only through a guard after its loop: something that
// deletes the owner anyway takes the box along, and nothing of either is touched again.
void runMessage(const QString &text, const QString &details, QWidget *parent)
{
    if (!details.isEmpty() && hooks::detailedMessageBox) {
        hooks::detailedMessageBox(text, details);
        return;
    }
    if (hooks::messageBox) {
        hooks::messageBox(text);
        return;
    }
    QWidget *owner = ownerFor(parent);
    QPointer<QMessageBox> box = new QMessageBox(owner);
    box->setWindowTitle(messageTitle(parent, owner));
    plainMessage(box);
    box->setText(text);
    if (!details.isEmpty()) {
        box->setDetailedText(details);
        // The names in the details fall back as the text's do.
        for (QTextEdit *area : box->findChildren<QTextEdit *>())
            fontServices().attachArea(area);
    }
    box->setStandardButtons(QMessageBox::Ok);
    fitTitle(box);
    new WholeMessageText(box);
    // It only informs: Ctrl+Q closes it and quits.
    Application::markInformingMessage(box);
    {
        ModalLoop loop;
        box->exec();
    }
    delete box.data();
}

} // namespace

void msgBox(const QString &text, QWidget *parent)
{
    runMessage(text, QString(), parent);
}

void detailedMsgBox(const QString &text, const QString &details, QWidget *parent)
{
    runMessage(text, details, parent);
}

namespace {

// The folder the text of a folder chooser's name field names (a path from its folder, an
// absolute path or one from "~"); empty when it names none, or where the desktop's own chooser
// stands in for Qt's.
QString typedFolder(const QFileDialog &dialog)
{
    const auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!field)
        return QString();
    QString text = field->text();
    if (text.isEmpty() || text.contains(QLatin1Char('"')))
        return QString();
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/")))
        text = QDir::homePath() + text.mid(1);
    const QFileInfo folder(QDir(dialog.directory()).filePath(text));
    return folder.isDir() ? QDir::cleanPath(folder.absoluteFilePath()) : QString();
}

} // namespace

QString selectFolder(const QString &prompt, const QString &buttonCaption, QWidget *parent)
{
    if (hooks::folderChooser)
        return hooks::folderChooser(prompt, buttonCaption);
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), prompt);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, buttonCaption);
    ModalLoop loop;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // A folder typed into the name field is the one chosen: Qt's dialog may answer first the
    // folder its completion selected on the way (the folder above a typed path to an empty one).
    if (const QString typed = typedFolder(dialog); !typed.isEmpty())
        return typed;
    return dialog.selectedFiles().constFirst();
}

namespace {

// What was handed to the desktop, for the message when it could not be opened.
struct Handed {
    QUrl url;
    QString shown;   // the page's address or the file's path
    bool page = true;
};

QString notOpenedText(const Handed &handed, const QString &reason)
{
    return (handed.page ? QStringLiteral("The page '%1' could not be opened: %2.")
                        : QStringLiteral("The file '%1' could not be opened: %2."))
        .arg(handed.shown, reason);
}

QString nothingOpensIt(const Handed &handed)
{
    return handed.page ? QStringLiteral("no web browser was found")
                       : QStringLiteral("no program that opens files of its kind was found");
}

// The reason the desktop's opener (xdg-open) gives by its exit code.
QString openerReason(const Handed &handed, int exitCode)
{
    switch (exitCode) {
    case 2:
        return handed.page ? QStringLiteral("the address was refused") : QStringLiteral("the file is not there");
    case 3:
        return nothingOpensIt(handed);
    default:
        return QStringLiteral("the program that opens it failed (xdg-open ended with code %1)").arg(exitCode);
    }
}

void tellNotOpened(const Handed &handed, const QString &reason, const QPointer<QWidget> &owner)
{
    qWarning().noquote() << "could not open" << handed.shown << "-" << reason;
    msgBox(notOpenedText(handed, reason), owner.data());
}

// How long a quit lets an opener still running finish handing its page or file over, before
// it ends the opener (ms).
constexpr int kOpenerGraceAtQuit = 1000;
constexpr int kOpenerEndWait = 500;

// At the quit, an opener still running is told nothing more: it is given a moment to finish,
// then ended (a browser it started and waits for goes on: only the opener is ended), and freed.
void endOpenerAtQuit(QProcess *process)
{
    QObject::disconnect(process, nullptr, nullptr, nullptr);
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(kOpenerGraceAtQuit)) {
        process->terminate();
        if (!process->waitForFinished(kOpenerEndWait)) {
            process->kill();
            process->waitForFinished(kOpenerEndWait);
        }
    }
    delete process;
}

// Hands the address to the desktop's opener and tells the user when it fails. xdg-open is run
// and watched, since it ends with an error when no program opens the address (Qt's own
// launch only says whether it started). The process belongs to the application: freed when it
// ends, or at the quit (endOpenerAtQuit).
void handToDesktop(const Handed &handed, QWidget *parent)
{
    const QPointer<QWidget> owner = parent ? parent->window() : QApplication::activeWindow();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Without xdg-open Qt looks for a browser of its own ($BROWSER, the desktop's tools).
        if (!QDesktopServices::openUrl(handed.url))
            tellNotOpened(handed, nothingOpensIt(handed), owner);
        return;
    }
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({handed.page ? handed.url.toString(QUrl::FullyEncoded) : handed.shown});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::finished, process, [process, handed, owner](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit)
            tellNotOpened(handed, QStringLiteral("the program that opens it stopped"), owner);
        else if (code != 0)
            tellNotOpened(handed, openerReason(handed, code), owner);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, handed, owner](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        tellNotOpened(handed, nothingOpensIt(handed), owner);
    });
    if (Application *app = Application::instance())
        QObject::connect(app, &Application::quitRequested, process, [process] { endOpenerAtQuit(process); });
    else if (QCoreApplication *core = QCoreApplication::instance())
        QObject::connect(core, &QCoreApplication::aboutToQuit, process, [process] { endOpenerAtQuit(process); });
    process->start();
}

} // namespace

void showUrl(const QString &url, QWidget *parent)
{
    if (hooks::browser) {
        hooks::browser(url);
        return;
    }
    handToDesktop(Handed{QUrl(url), url, true}, parent);
}

void showFile(const QString &path, QWidget *parent)
{
    if (hooks::fileOpener) {
        hooks::fileOpener(path);
        return;
    }
    handToDesktop(Handed{QUrl::fromLocalFile(path), path, false}, parent);
}

QString contextMenu(const QStringList &items, QWidget *parent)
{
    if (hooks::contextMenu)
        return hooks::contextMenu(items);
    QMenu menu(parent);
    for (const QString &item : items) {
        if (item == QLatin1String("-"))
            menu.addSeparator();
        else
            menu.addAction(item);
    }
    ModalLoop loop;
    QAction *action = menu.exec(QCursor::pos());
    return action ? action->text() : QString();
}

void tellUnreadable(const QString &path, const QString &reason, QWidget *parent)
{
    qWarning().noquote() << "could not read" << path << "-" << reason;
    msgBox(QStringLiteral("The file '%1' could not be read: %2. It is left as it is.").arg(path, reason), parent);
}

bool confirmReplacingUnreadable(const QString &path, const QString &reason, QWidget *parent)
{
    const Application *app = Application::instance();
    if (!app || !app->isQuitting()) {
        // A link to something that is not a regular file is replaced itself, never written through.
        const QString link = linkToNonRegular(path);
        const QString text =
            link.isEmpty()
                ? QStringLiteral("The file '%1' could not be read (%2). Replace it with what this window holds?")
                      .arg(path, reason)
                : QStringLiteral("The file '%1' is %2. Replace the link with a file that holds what this window "
                                 "holds? What the link leads to is left as it is.")
                      .arg(path, link);
        if (confirm(text, QStringLiteral("Keeping the file leaves it as it is; then the changes made here are not saved."),
                    QStringLiteral("Replace"), QStringLiteral("Keep the File"), parent))
            return true;
    }
    qWarning().noquote() << "not replaced, since it could not be read:" << path << "-" << reason;
    return false;
}

void tellNotSaved(const QString &what, const QString &path, const QString &reason, QWidget *parent)
{
    qWarning().noquote() << "could not save" << path << "-" << reason;
    msgBox(QStringLiteral("%1 not saved: the file '%2' could not be written (%3).").arg(what, path, reason), parent);
}

void tellNotSavedBecause(const QString &what, const QString &clause, QWidget *parent)
{
    qWarning().noquote() << what << "not saved:" << clause;
    msgBox(QStringLiteral("%1 not saved: %2.").arg(what, clause), parent);
}

bool replaceUnreadableOrTell(const QString &what, const QString &edits, const QString &path, const QString &reason,
                             QWidget *parent)
{
    const Application *app = Application::instance();
    const QString cannot = whySaveCannotStart(path, LinkRule::ReplaceLink);
    // A question is asked only when its answer can be carried out.
    if (cannot.isEmpty() && !(app && app->isQuitting()))
        return confirmReplacingUnreadable(path, reason, parent);
    tellNotSavedOverUnreadable(what, edits, path, reason, parent);
    return false;
}

void tellNotSavedOverUnreadable(const QString &what, const QString &edits, const QString &path, const QString &reason,
                                QWidget *parent)
{
    const QString lost = edits.isEmpty() ? QString() : QStringLiteral(": ") + edits;
    const QString folder = folderCannotHold(path);
    if (!folder.isEmpty()) {
        qWarning().noquote() << "could not save" << path << "-" << folder;
        msgBox(QStringLiteral("%1 not saved%2. The file '%3' could not be written (%4).").arg(what, lost, path, folder),
               parent);
    } else {
        qWarning().noquote() << "not saved over" << path << ", which could not be read -" << reason;
        msgBox(QStringLiteral("%1 not saved%2. The file '%3' could not be read (%4) and is left as it is.")
                   .arg(what, lost, path, reason),
               parent);
    }
}

namespace {

// A message names this many items at most (one fewer, and how many more, when there are more),
// each cut to this many characters.
constexpr int kNamed = 5;
constexpr int kLongest = 60;

} // namespace

QString namedItems(const QString &singular, const QString &plural, const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names.mid(0, names.size() > kNamed ? kNamed - 1 : kNamed))
        quoted << QLatin1Char('\'') + (name.size() > kLongest ? name.left(kLongest - 1) + QChar(0x2026) : name)
                      + QLatin1Char('\'');
    if (names.size() > kNamed)
        quoted << QStringLiteral("%1 more").arg(names.size() - quoted.size());
    if (quoted.isEmpty())
        return QString();
    QString list = quoted.constLast();
    if (quoted.size() > 1)
        list = quoted.mid(0, quoted.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + list;
    // Items left out are counted: the message says how many there are.
    if (names.size() > kNamed)
        return QStringLiteral("the %1 %2 %3").arg(QString::number(names.size()), plural, list);
    return QStringLiteral("the %1 %2").arg(names.size() == 1 ? singular : plural, list);
}

QString itemsInFull(const QStringList &names)
{
    const bool allNamed = names.size() <= kNamed
        && std::none_of(names.cbegin(), names.cend(), [](const QString &name) { return name.size() > kLongest; });
    return allNamed ? QString() : names.join(QLatin1Char('\n'));
}

void tellFolderNotMade(const QString &path, const QString &reason, QWidget *parent)
{
    qWarning().noquote() << "could not make the folder" << path << "-" << reason;
    msgBox(QStringLiteral("The folder '%1' could not be made (%2). Groups and favourite folders cannot be saved "
                          "until it can.")
               .arg(path, reason),
           parent);
}

bool confirm(const QString &text, const QString &informative, const QString &acceptCaption,
             const QString &cancelCaption, QWidget *parent)
{
    if (hooks::confirm)
        return hooks::confirm(text);
    QPointer<QMessageBox> box = new QMessageBox(ownerFor(parent));
    box->setWindowTitle(messageTitle(parent, box->parentWidget()));
    box->setIcon(QMessageBox::Warning);
    plainMessage(box);
    box->setText(text);
    box->setInformativeText(informative);
    plainMessage(box);
    QPushButton *accept = box->addButton(acceptCaption, QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(cancelCaption, QMessageBox::RejectRole);
    box->setDefaultButton(accept);
    box->setEscapeButton(cancel);
    fitTitle(box);
    new WholeMessageText(box);
    {
        ModalLoop loop;
        box->exec();
    }
    // An owner deleted meanwhile took the box along: nothing was accepted.
    const bool accepted = box && box->clickedButton() == accept;
    delete box.data();
    return accepted;
}

bool selectColor(QColor &color, const QString &prompt, QWidget *parent)
{
    if (hooks::colorPicker)
        return hooks::colorPicker(color, prompt);
    ModalLoop loop;
    const QColor chosen = QColorDialog::getColor(color, parent ? parent : QApplication::activeWindow(), prompt);
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

} // namespace platform
