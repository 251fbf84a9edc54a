#include "shell/SmartWindow.h"

#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/LineFile.h"
#include "platform/Text.h"
#include "platform/TextStreams.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace {

const QString kGeometryFile = QStringLiteral("Quillory_WindowData");

QString geometryFilePath()
{
    const platform::FolderItem prefs = platform::preferencesFolder();
    if (!prefs.isValid())
        return QString();
    return prefs.child(kGeometryFile).absolutePath();
}

// The window data file as read at start.
platform::LineFile &geometryFile()
{
    static platform::LineFile file;
    return file;
}

QString specsLine(const windowSpecsClass &specs)
{
    return specs.theName + QLatin1Char(';') + QString::number(specs.theLeft) + QLatin1Char(';')
           + QString::number(specs.theTop) + QLatin1Char(';') + QString::number(specs.theWidth) + QLatin1Char(';')
           + QString::number(specs.theHeight);
}

// An entry's line: the bytes it was read from while it reads as it did, else its title's bytes
// as read (UTF-8 for a new entry) and the numbers.
QByteArray specsLineBytes(const windowSpecsClass &specs)
{
    const QString line = specsLine(specs);
    if (!specs.readFrom.isEmpty() && line == specs.readAs)
        return specs.readFrom;
    const QByteArray readName = specs.readFrom.left(specs.readFrom.indexOf(';'));
    return platform::lineBytes(specs.theName, readName) + line.mid(specs.theName.size()).toUtf8();
}

std::shared_ptr<windowSpecsClass> findSpecs(const QString &title)
{
    for (const auto &saved : std::as_const(smartWindowsGlobals::windowSpecs)) {
        if (saved && platform::text::equals(saved->theName, title))
            return saved;
    }
    return nullptr;
}

// A window whose remembered place lies on no screen that exists now is brought back onto
// the nearest screen, so it never opens out of reach.
void keepOnScreen(platform::Window *w)
{
    const auto screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const QRect frame(w->left(), w->top(), qMax(1, w->width()), qMax(1, w->height()));
    // The title bar strip must be reachable: at least part of the window's top on a screen.
    const QRect grip(frame.left(), frame.top(), frame.width(), 30);
    for (QScreen *screen : screens) {
        const QRect visible = screen->availableGeometry().intersected(grip);
        if (visible.width() >= qMin(100, frame.width()) && visible.height() >= 10)
            return;
    }
    QScreen *target = QGuiApplication::screenAt(frame.center());
    if (!target)
        target = QGuiApplication::primaryScreen();
    const QRect area = target->availableGeometry();
    const int left = qBound(area.left(), frame.left(), qMax(area.left(), area.right() - frame.width() + 1));
    const int top = qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() - frame.height() + 1));
    w->move(left, top);
}

// A number of the geometry file, held to a range that no screen goes beyond (a number too
// large for an integer, such as "1e20", is no position or size).
qint32 geometryNumber(const QString &text)
{
    constexpr int kLimit = 1 << 20;
    return qBound(-kLimit, platform::text::valInt(text), kLimit);
}

// The window's frame; before the window is first shown its frame is not known yet, and room
// is left for a usual one.
QRect expectedFrame(platform::Window *w)
{
    const QRect frame = w->frameGeometry();
    if (frame != w->geometry())
        return frame;
    return frame.adjusted(0, 0, 16, 48);
}

// A remembered size is held to the available area of the screen the window opens on, as
// its place is kept on a screen.
QSize heldToScreen(platform::Window *w, int width, int height)
{
    QScreen *screen = QGuiApplication::screenAt(QPoint(w->left(), w->top()));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(width, height);
    const QRect area = screen->availableGeometry();
    // What the window adds around its content: the frame, the menu bar and toolbars.
    const QRect frame = expectedFrame(w);
    const int extraWidth = qMax(0, frame.width() - w->contentWidth());
    const int extraHeight = qMax(0, frame.height() - w->contentHeight());
    return QSize(qBound(1, width, qMax(1, area.width() - extraWidth)),
                 qBound(1, height, qMax(1, area.height() - extraHeight)));
}

// Moves a window whose frame reaches past its screen's available area back inside it.
void fitOnScreen(platform::Window *w)
{
    QScreen *screen = QGuiApplication::screenAt(w->frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = expectedFrame(w);
    const int left = qBound(area.left(), frame.left(), qMax(area.left(), area.right() - frame.width() + 1));
    const int top = qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() - frame.height() + 1));
    w->move(left, top);
}

} // namespace

namespace smartWindowsGlobals {

QString &unreadableReason()
{
    static QString reason;
    return reason;
}

namespace {

// The file that could not be read was told as not saved over in this run.
bool toldUnreadable = false;

} // namespace

void reset()
{
    windowSpecs.clear();
    windowSpecs.append(nullptr);
}

void getWindowSpecs()
{
    const QString path = geometryFilePath();
    unreadableReason().clear();
    toldUnreadable = false;
    if (path.isEmpty())
        return;
    platform::LineFile &file = geometryFile();
    if (file.read(path) != platform::FileRead::Status::Read) {
        // Windows then open where their layouts place them, and the file is left as it is.
        if (file.isRefused()) {
            unreadableReason() = file.reason();
            qWarning().noquote() << "could not read" << path << "-" << file.reason()
                                 << "(window positions are not restored; the file is left as it is)";
        }
        return;
    }
    using namespace platform::text;
    for (const QByteArray &bytes : file.lines()) {
        const QString line = platform::decodeLine(bytes);
        auto saved = std::make_shared<windowSpecsClass>();
        saved->theName = nthField(line, QStringLiteral(";"), 1);
        saved->theLeft = geometryNumber(nthField(line, QStringLiteral(";"), 2));
        saved->theTop = geometryNumber(nthField(line, QStringLiteral(";"), 3));
        saved->theWidth = geometryNumber(nthField(line, QStringLiteral(";"), 4));
        saved->theHeight = geometryNumber(nthField(line, QStringLiteral(";"), 5));
        saved->readFrom = bytes;
        saved->readAs = specsLine(*saved);
        windowSpecs.append(saved);
    }
}

void saveWindowSpecs()
{
    const QString path = geometryFilePath();
    if (path.isEmpty())
        return;
    // A file that could not be read at start is left as it is, and that the positions were not
    // saved is told as every failed save is, once (at the quit, a message of its own).
    if (!unreadableReason().isEmpty()) {
        if (!std::exchange(toldUnreadable, true))
            platform::tellNotSavedOverUnreadable(QStringLiteral("Window positions"), QString(), path,
                                                 unreadableReason());
        return;
    }
    platform::LineFile &file = geometryFile();
    if (file.path() != path)
        file.read(path);
    QList<QByteArray> lines;
    for (const auto &saved : std::as_const(windowSpecs)) {
        if (saved && !saved->theName.isEmpty())
            lines << specsLineBytes(*saved);
    }
    // Said as every failed save is: the file and the system's reason (at quit, a message of its
    // own).
    if (file.save(lines) == platform::LineFile::SaveResult::Failed)
        platform::tellNotSaved(QStringLiteral("Window positions"), path, file.errorString());
}

} // namespace smartWindowsGlobals

void smartWindow::Event_Open()
{
    if (!windowTitle().isEmpty())
        getMySpecs();
    Open();
}

void smartWindow::Event_Close()
{
    if (!windowTitle().isEmpty() && top() > 50)
        saveMySpecs();
    Close();
}

void smartWindow::getMySpecs()
{
    if (auto saved = findSpecs(windowTitle())) {
        setLeft(saved->theLeft);
        setTop(saved->theTop);
        const QSize size = heldToScreen(this, saved->theWidth, saved->theHeight);
        setContentSize(size.width(), size.height());
        keepOnScreen(this);
        // A size that had to be held fills the screen: the whole window is brought onto it.
        if (size != QSize(saved->theWidth, saved->theHeight))
            fitOnScreen(this);
        return;
    }
    auto saved = std::make_shared<windowSpecsClass>();
    saved->theName = windowTitle();
    saved->theLeft = left();
    saved->theTop = top();
    saved->theWidth = contentWidth();
    saved->theHeight = contentHeight();
    smartWindowsGlobals::windowSpecs.append(saved);
}

void smartWindow::saveMySpecs()
{
    auto saved = findSpecs(windowTitle());
    if (!saved)
        return;
    saved->theLeft = left();
    saved->theTop = top();
    saved->theWidth = contentWidth();
    saved->theHeight = contentHeight();
    smartWindowsGlobals::saveWindowSpecs();
}
