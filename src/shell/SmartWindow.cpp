#include "shell/SmartWindow.h"

#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/LineFile.h"
#include "platform/SharedFile.h"
#include "platform/Text.h"
#include "platform/TextStreams.h"
#include "platform/WholeFile.h"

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

QString specsLine(const windowSpecsClass &specs)
{
    return specs.theName + QLatin1Char(';') + QString::number(specs.theLeft) + QLatin1Char(';')
           + QString::number(specs.theTop) + QLatin1Char(';') + QString::number(specs.theWidth) + QLatin1Char(';')
           + QString::number(specs.theHeight);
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

// The entry a line of the file holds: title;left;top;width;height.
windowSpecsClass specsOf(const QByteArray &bytes)
{
    using namespace platform::text;
    const QString line = platform::decodeLine(bytes);
    windowSpecsClass specs;
    specs.theName = nthField(line, QStringLiteral(";"), 1);
    specs.theLeft = geometryNumber(nthField(line, QStringLiteral(";"), 2));
    specs.theTop = geometryNumber(nthField(line, QStringLiteral(";"), 3));
    specs.theWidth = geometryNumber(nthField(line, QStringLiteral(";"), 4));
    specs.theHeight = geometryNumber(nthField(line, QStringLiteral(";"), 5));
    return specs;
}

// Takes the entries of the file's lines into the list: an entry of a title listed already gets
// the place and size of the first line of its title.
void takeLines(const QList<QByteArray> &lines)
{
    QList<std::shared_ptr<windowSpecsClass>> taken;
    for (const QByteArray &bytes : lines) {
        const windowSpecsClass read = specsOf(bytes);
        auto saved = findSpecs(read.theName);
        if (taken.contains(saved))
            continue;
        if (!saved) {
            saved = std::make_shared<windowSpecsClass>(read);
            smartWindowsGlobals::windowSpecs.append(saved);
        }
        saved->theLeft = read.theLeft;
        saved->theTop = read.theTop;
        saved->theWidth = read.theWidth;
        saved->theHeight = read.theHeight;
        taken << saved;
    }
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
    // At start the file is waited for a while when another program is writing it.
    const platform::LineFile::Read read =
        platform::LineFile(path).read(platform::shared::kLongSettleMs + platform::LineFile::kViewWaitMs);
    if (read.status != platform::LineFile::Read::Status::Read) {
        // Windows then open where their layouts place them, and the file is left as it is.
        if (read.status == platform::LineFile::Read::Status::Refused) {
            unreadableReason() = read.reason;
            qWarning().noquote() << "could not read" << path << "-" << read.reason
                                 << "(window positions are not restored; the file is left as it is)";
        }
        return;
    }
    // The first line of a title counts; later ones stay in the file as they are.
    takeLines(read.lines);
}

void saveWindowSpecs(const windowSpecsClass &specs)
{
    const QString path = geometryFilePath();
    if (path.isEmpty() || specs.theName.isEmpty())
        return;
    // A file that could not be read is left as it is, and that the positions were not saved is
    // told as every failed save is, once (at the quit, a message of its own).
    const auto tellUnreadable = [&path] {
        if (!std::exchange(toldUnreadable, true))
            platform::tellNotSavedOverUnreadable(QStringLiteral("Window positions"), QString(), path,
                                                 unreadableReason());
    };
    if (!unreadableReason().isEmpty())
        return tellUnreadable();
    // The window's own line, as the file holds it then: the first of its title (letter case
    // ignored) gets the new place and size after the title's own bytes; a line that reads so
    // already stays as it is (a field after the height too); none: a line at the end.
    const windowSpecsClass saved = specs;
    const platform::LineFile::Edit edit = platform::LineFile(path).edit([saved](QList<QByteArray> &lines) {
        const QString numbers = specsLine(saved).mid(saved.theName.size());
        for (QByteArray &line : lines) {
            const windowSpecsClass read = specsOf(line);
            if (!platform::text::equals(read.theName, saved.theName))
                continue;
            if (specsLine(read).mid(read.theName.size()) == numbers)
                return false;
            const qsizetype end = line.indexOf(';');
            line = (end < 0 ? line : line.left(end)) + numbers.toUtf8();
            return true;
        }
        lines << (saved.theName + numbers).toUtf8();
        return true;
    });
    switch (edit.status) {
    case platform::LineFile::Edit::Status::Landed:
    case platform::LineFile::Edit::Status::Unchanged:
        // What other copies saved comes in with it, for the windows opened next.
        takeLines(edit.lines);
        break;
    case platform::LineFile::Edit::Status::Refused:
        // A folder that cannot hold the file is the reason it could not be written.
        if (const QString folder = platform::folderCannotHold(path); !folder.isEmpty()) {
            platform::tellNotSavedBecause(QStringLiteral("Window positions"),
                                          QStringLiteral("the file '%1' could not be written (%2)").arg(path, folder));
            break;
        }
        unreadableReason() = edit.reason;
        tellUnreadable();
        break;
    default:
        // Said as every failed save is: the file and the reason (at quit, a message of its own).
        platform::tellNotSavedBecause(QStringLiteral("Window positions"), edit.reason);
        break;
    }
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
    smartWindowsGlobals::saveWindowSpecs(*saved);
}
