#include "platform/Window.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/MenuBar.h"
#include "platform/SheetPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QRadioButton>
#include <QGuiApplication>
#include <QBackingStore>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

namespace platform {

// Follows the content area's size and re-anchors the controls.
class AnchorFilter : public QObject
{
public:
    explicit AnchorFilter(Window *w) : QObject(w), m_window(w) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_window->applyAnchoring(static_cast<QWidget *>(watched));
        return false;
    }

private:
    Window *m_window;
};

Window::Window(const QString &className, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(className);
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    setCentralWidget(m_content);
    m_anchorFilter = new AnchorFilter(this);
    m_content->installEventFilter(m_anchorFilter);
    // Ctrl+W is File > Close in every window: one without a menu bar of its own (a dialog, a
    // sheet) has no menu whose shortcut would reach it, and runs the command from here. It
    // closes the window in front, this one, as the command does from a menu.
    m_closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    m_closeKey->setAutoRepeat(false);
    connect(m_closeKey, &QShortcut::activated, this, [this] {
        if (m_closed)
            return;
        auto *app = Application::instance();
        if (!app || !app->dispatchMenuCommand(QStringLiteral("FileClose")))
            close();
    });
    if (auto *app = Application::instance())
        app->registerWindow(this);
}

Window::~Window()
{
    if (auto *app = Application::instance())
        app->unregisterWindow(this);
}

void Window::applyLayout(const LayoutTable &table)
{
    for (const ControlSpec &decl : table) {
        const QString name = QString::fromUtf8(decl.name);
        const QString parentName = QString::fromUtf8(decl.parent);
        QWidget *parentWidget = m_content;
        QRect parentDesign(0, 0, m_content->width(), m_content->height());
        if (!parentName.isEmpty()) {
            if (auto *pw = qobject_cast<QWidget *>(controlObject(parentName))) {
                parentWidget = ControlFactory::childContainer(pw);
                parentDesign = m_controls.value(parentName).design;
                // Children follow their parent's size as the parent follows the window's.
                parentWidget->removeEventFilter(m_anchorFilter);
                parentWidget->installEventFilter(m_anchorFilter);
            }
        }
        QObject *object = ControlFactory::create(decl, parentWidget, this);
        if (!object)
            continue;
        object->setObjectName(name);
        Placed placed;
        placed.object = object;
        placed.parent = parentName;
        placed.design = QRect(decl.left, decl.top, decl.width, decl.height);
        placed.parentSize = parentDesign.size();
        placed.locks = decl.locks;
        m_controls.insert(name, placed);
        m_order.append(name);
        if (auto *widget = qobject_cast<QWidget *>(object)) {
            widget->setGeometry(localRect(placed));
            widget->setVisible(decl.visible);
        }
    }
}

void Window::applyLayoutWithToolbars(const LayoutTable &table, const char *toolbarClass,
                                     const std::function<QToolBar *(const ControlSpec &)> &makeToolbar)
{
    const QSize design = m_content->size();
    // Runs of the table between toolbars are created as they come, so the order stays the table's.
    LayoutTable run;
    for (const ControlSpec &decl : table) {
        if (qstrcmp(decl.klass, toolbarClass) != 0) {
            run.push_back(decl);
            continue;
        }
        applyLayout(run);
        run.clear();
        QToolBar *toolbar = makeToolbar(decl);
        toolbar->setObjectName(QString::fromUtf8(decl.name));
        toolbar->setMovable(false);
        toolbar->setFloatable(false);
        toolbar->toggleViewAction()->setVisible(false);
        toolbar->setEnabled(decl.enabled);
        addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->setVisible(decl.visible);
        // The content area keeps the size the rectangles belong to.
        setContentSize(design.width(), design.height());
    }
    applyLayout(run);
}

void Window::centreOnMainScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.left() + qMax(0, (area.width() - width()) / 2), area.top() + qMax(0, (area.height() - height()) / 2));
}

QObject *Window::controlObject(const QString &name) const
{
    auto it = m_controls.constFind(name);
    if (it != m_controls.constEnd())
        return it->object;
    // Names are matched ignoring letter case, as everywhere in the program.
    for (auto i = m_controls.constBegin(); i != m_controls.constEnd(); ++i) {
        if (i.key().compare(name, Qt::CaseInsensitive) == 0)
            return i->object;
    }
    return nullptr;
}

QRect Window::designRect(const QString &name) const
{
    return m_controls.value(name).design;
}

void Window::setDesignRect(const QString &name, const QRect &rect)
{
    auto it = m_controls.find(name);
    if (it == m_controls.end())
        return;
    it->design = rect;
    // The rectangle now belongs to the current size of the parent.
    QWidget *w = qobject_cast<QWidget *>(it->object.data());
    if (w && w->parentWidget())
        it->parentSize = w->parentWidget() == m_content ? m_content->size() : it->parentSize;
    if (w) {
        QRect local = rect;
        if (!it->parent.isEmpty())
            local.translate(-m_controls.value(it->parent).design.topLeft());
        w->setGeometry(local);
    }
}

void Window::setLocks(const QString &name, unsigned locks)
{
    auto it = m_controls.find(name);
    if (it == m_controls.end())
        return;
    // Keep the control where it is now and let it follow its new anchoring from here.
    if (auto *w = qobject_cast<QWidget *>(it->object.data())) {
        QRect now = w->geometry();
        if (!it->parent.isEmpty())
            now.translate(m_controls.value(it->parent).design.topLeft());
        it->design = now;
        it->parentSize = w->parentWidget() ? w->parentWidget()->size() : QSize();
    }
    it->locks = locks;
}

unsigned Window::locks(const QString &name) const
{
    return m_controls.value(name).locks;
}

QRect Window::localRect(const Placed &p) const
{
    QRect r = p.design;
    QPoint parentOrigin(0, 0);
    QSize parentNow = m_content->size();
    if (!p.parent.isEmpty()) {
        const Placed parent = m_controls.value(p.parent);
        parentOrigin = parent.design.topLeft();
        if (auto *pw = qobject_cast<QWidget *>(parent.object.data()))
            parentNow = pw->size();
    }
    r.translate(-parentOrigin);
    if (!p.parentSize.isValid() || p.parentSize.isEmpty())
        return r;
    const int dw = parentNow.width() - p.parentSize.width();
    const int dh = parentNow.height() - p.parentSize.height();
    int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    if (p.locks & LockRight) {
        if (p.locks & LockLeft)
            w += dw;
        else
            x += dw;
    }
    if (p.locks & LockBottom) {
        if (p.locks & LockTop)
            h += dh;
        else
            y += dh;
    }
    return QRect(x, y, qMax(0, w), qMax(0, h));
}

void Window::applyAnchoring(QWidget *container)
{
    for (const QString &name : std::as_const(m_order)) {
        const Placed &p = m_controls[name];
        auto *w = qobject_cast<QWidget *>(p.object.data());
        if (!w)
            continue;
        const bool direct = p.parent.isEmpty() ? container == m_content
                                               : container == ControlFactory::childContainer(
                                                     qobject_cast<QWidget *>(controlObject(p.parent)));
        if (direct)
            w->setGeometry(localRect(p));
    }
}

void Window::setMenuBarModel(MenuBar *bar)
{
    m_menuBar = bar;
    if (m_qtMenuBar)
        m_qtMenuBar->deleteLater();
    m_qtMenuBar = bar ? bar->createMenuBar(this) : nullptr;
    setMenuBar(m_qtMenuBar);
    // The bar's own "Close" takes Ctrl+W in a window that shows one.
    m_closeKey->setEnabled(!m_qtMenuBar);
}

void Window::setFrame(Frame frame)
{
    m_frame = frame;
    switch (frame) {
    case Document:
        setWindowFlags(Qt::Window);
        setWindowModality(Qt::NonModal);
        break;
    case MovableModal:
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setWindowModality(Qt::ApplicationModal);
        break;
    case Floating:
        setWindowFlags(Qt::Tool);
        break;
    case Sheet:
#ifdef Q_OS_MACOS
        setWindowFlags(Qt::Sheet);
#else
        // A dialog of the window it belongs to (Sheet and Dialog together would make a
        // drawer, which window managers place as an ordinary window).
        setWindowFlags(Qt::Dialog);
#endif
        setWindowModality(Qt::WindowModal);
        break;
    case PlainBox:
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        break;
    }
}

void Window::setClosesOnEscape(bool closes)
{
    if (!m_escapeKey) {
        m_escapeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        m_escapeKey->setAutoRepeat(false);
        connect(m_escapeKey, &QShortcut::activated, this, [this] {
            if (!m_closed)
                close();
        });
    }
    m_escapeKey->setEnabled(closes);
}

int Window::left() const { return x(); }
int Window::top() const { return y(); }
int Window::contentWidth() const { return m_content->width(); }
int Window::contentHeight() const { return m_content->height(); }
void Window::setLeft(int l) { move(l, y()); }
void Window::setTop(int t) { move(x(), t); }
void Window::setContentWidth(int w) { setContentSize(w, contentHeight()); }
void Window::setContentHeight(int h) { setContentSize(contentWidth(), h); }

void Window::setContentSize(int w, int h)
{
    // Laid out once, so that the menu bar and toolbars report their real heights.
    if (!testAttribute(Qt::WA_WState_Created) || !layout()->geometry().isValid())
        layout()->activate();
    const int extraW = width() - m_content->width();
    const int extraH = height() - m_content->height();
    m_content->resize(w, h);
    resize(w + qMax(0, extraW), h + qMax(0, extraH));
    layout()->activate();
    // A second pass settles what the first could not know yet.
    const int dw = w - m_content->width();
    const int dh = h - m_content->height();
    if (dw || dh)
        resize(width() + dw, height() + dh);
}

void Window::setMinimumContentSize(int w, int h)
{
    const int extraW = qMax(0, width() - m_content->width());
    const int extraH = qMax(0, height() - m_content->height());
    m_content->setMinimumSize(w, h);
    setMinimumSize(w + extraW, h + extraH);
}

void Window::addMenuHandler(const QString &itemName, MenuHandler handler)
{
    m_menuHandlers.insert(itemName.toLower(), std::move(handler));
}

bool Window::hasMenuHandler(const QString &itemName) const
{
    return m_menuHandlers.contains(itemName.toLower());
}

bool Window::handleMenuCommand(const QString &itemName)
{
    auto it = m_menuHandlers.constFind(itemName.toLower());
    if (it == m_menuHandlers.constEnd())
        return false;
    return (*it)();
}

void Window::open()
{
    if (m_opened)
        return;
    m_opened = true;
    eventOpen();
}

bool Window::eventCancelClose(bool)
{
    return false;
}

void Window::closeEvent(QCloseEvent *event)
{
    auto *app = Application::instance();
    const bool quitting = app && app->isQuitting();
    // A close that only hides the window takes nothing from a walk that uses it: it acts at
    // once, the walk going on behind it.
    if (!quitting && hidesOnClose() && eventCancelClose(false)) {
        event->ignore();
        if (app && !isVisible())
            app->windowWentAway();
        return;
    }
    // A window a walk uses closes when the walk has ended (see Walk).
    if (Walk::deferClose(this)) {
        event->ignore();
        return;
    }
    if (eventCancelClose(quitting)) {
        event->ignore();
        // A window that hid itself in place of closing has gone from the screen all the same.
        if (app && !quitting && !isVisible())
            app->windowWentAway();
        return;
    }
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    // A window that closes takes no more input: what it saves as it closes (a save may breathe
    // while it waits for another program's writer) is what its controls held when the close
    // began, and nothing set in it after that is left unsaved.
    if (QWidget *content = centralWidget())
        content->setEnabled(false);
    eventClose();
    if (app) {
        app->unregisterWindow(this);
        if (!quitting)
            app->windowWentAway();
    }
    if (app)
        app->disposeClosedWindow(this);
    else
        deleteLater();
}

void Window::prepareFirstShow()
{
    if (isVisible())
        return;
    ensurePolished();
    if (!m_captionsFitted) {
        m_captionsFitted = true;
        fitCaptions();
    }
    // The drawing is thrown away; the fonts, glyphs and pictures it used stay ready.
    QPixmap scratch(size());
    render(&scratch);
    // The window's own surface, made and written once, so that the first show does not wait
    // for its memory.
    winId();
    if (QBackingStore *store = backingStore()) {
        store->resize(size());
        store->beginPaint(QRegion(rect()));
        if (QPaintDevice *device = store->paintDevice()) {
            QPainter painter(device);
            painter.fillRect(rect(), palette().window());
        }
        store->endPaint();
    }
}

void Window::setVisible(bool visible)
{
    // Placed once, before its first showing; a window placed by code (saved geometry, the
    // screen's centre) stays where it was put, and one shown again where the user left it.
    if (visible && isWindow() && !isVisible() && !testAttribute(Qt::WA_Moved))
        placeOver(this, ownerOf(this));
    QMainWindow::setVisible(visible);
}

void Window::showEvent(QShowEvent *event)
{
    if (!m_captionsFitted) {
        m_captionsFitted = true;
        fitCaptions();
    }
    QMainWindow::showEvent(event);
}

// The free room beside a control in its parent: from `left` to `right` (parent coordinates),
// up to the nearest control on the same rows, or the parent's edge.
static void freeRoom(QWidget *control, int *left, int *right)
{
    const QRect r = control->geometry();
    *left = 0;
    *right = control->parentWidget()->width();
    const auto siblings = control->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *sibling : siblings) {
        if (sibling == control || sibling->isWindow())
            continue;
        const QRect g = sibling->geometry();
        // A backdrop behind the control, or a control on other rows, leaves the room free.
        if (g.contains(r) || g.bottom() < r.top() || g.top() > r.bottom())
            continue;
        if (g.left() > r.right())
            *right = qMin(*right, g.left());
        else if (g.right() < r.left())
            *left = qMax(*left, g.right() + 1);
    }
}

// The width a control's caption takes: a label's text (its size hint asks a few pixels more),
// a check box's or radio button's box and text.
static int neededWidth(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() + 2 * label->frameWidth();
    return control->sizeHint().width();
}

// Captions show whole at whatever font the desktop gives: a one-line label, check box or
// radio button whose caption is wider than its rectangle takes free room beside it (first on
// the side its alignment leaves open), and what still does not fit is set smaller.
void Window::fitCaptions()
{
    for (const QString &name : std::as_const(m_order)) {
        auto *w = qobject_cast<QWidget *>(m_controls.value(name).object.data());
        if (!w || !w->parentWidget())
            continue;
        Qt::Alignment alignment = Qt::AlignLeft;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->wordWrap() || label->text().isEmpty() || label->text().contains(QLatin1Char('\n'))
                || label->textFormat() == Qt::RichText)
                continue;
            alignment = label->alignment();
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            // A rectangle with room for the box alone shows the box alone (a label beside it
            // holds the caption).
            const int box = w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w)
                + w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
            if (w->width() <= box + 8)
                continue;
        } else {
            continue;
        }
        const QRect r = w->geometry();
        int needed = neededWidth(w);
        if (needed <= r.width())
            continue;
        int roomLeft = 0, roomRight = 0;
        freeRoom(w, &roomLeft, &roomRight);
        const int spareLeft = qMax(0, r.left() - roomLeft);
        const int spareRight = qMax(0, roomRight - r.right() - 1);
        int missing = needed - r.width();
        int growLeft = 0, growRight = 0;
        if (alignment & Qt::AlignRight) {
            growLeft = qMin(missing, spareLeft);
            growRight = qMin(missing - growLeft, spareRight);
        } else if (alignment & Qt::AlignHCenter) {
            growLeft = qMin(missing / 2, spareLeft);
            growRight = qMin(missing - growLeft, spareRight);
            growLeft = qMin(missing - growRight, spareLeft);
        } else {
            growRight = qMin(missing, spareRight);
            growLeft = qMin(missing - growRight, spareLeft);
        }
        missing -= growLeft + growRight;
        if (growLeft || growRight) {
            Placed &p = m_controls[name];
            p.design.adjust(-growLeft, 0, growRight, 0);
            w->setGeometry(r.adjusted(-growLeft, 0, growRight, 0));
        }
        // What still does not fit: a smaller size, down to three quarters of the layout's.
        QFont font = w->font();
        const int pixels = font.pixelSize();
        if (missing > 0 && pixels > 0) {
            for (int size = pixels - 1; size >= (pixels * 3 + 3) / 4 && neededWidth(w) > w->width(); --size) {
                font.setPixelSize(size);
                w->setFont(font);
            }
        }
    }
}

void Window::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    eventResized();
}

void Window::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    eventMoved();
}

bool Window::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        if (auto *app = Application::instance()) {
            app->registerWindow(this); // most recently activated last
            app->updateMenuItems(m_menuBar);
        }
        eventActivate();
    }
    return QMainWindow::event(event);
}

} // namespace platform
