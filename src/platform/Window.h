#pragma once

#include "platform/Layout.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
#include <functional>
#include <utility>

#include <QMenuBar>

class QShortcut;

namespace platform {

class MenuBar;

// The window base: one shared instance per class, a layout table of controls reached by
// name, edge anchoring on resize, menu commands by item name and the window events.
class Window : public QMainWindow
{
    Q_OBJECT
public:
    enum Frame { Document, MovableModal, Floating, Sheet, PlainBox };

    explicit Window(const QString &className, QWidget *parent = nullptr);
    ~Window() override;

    // The content area in which the layout's rectangles lie.
    QWidget *content() const { return m_content; }

    // Creates the controls of a layout table in table order.
    void applyLayout(const LayoutTable &table);
    // The same, where entries of the class `toolbarClass` become the window's own toolbars
    // across its top (each made by `makeToolbar`); the content area keeps its size.
    void applyLayoutWithToolbars(const LayoutTable &table, const char *toolbarClass,
                                 const std::function<QToolBar *(const ControlSpec &)> &makeToolbar);
    // Places the window at the centre of the main screen.
    void centreOnMainScreen();
    QObject *controlObject(const QString &name) const;
    template<typename T>
    T *control(const QString &name) const
    {
        return qobject_cast<T *>(controlObject(name));
    }
    // The rectangle a control was laid out with, in content coordinates.
    QRect designRect(const QString &name) const;
    // Lets a control follow its anchoring again after code moved or resized it.
    void setDesignRect(const QString &name, const QRect &rect);
    void setLocks(const QString &name, unsigned locks);
    unsigned locks(const QString &name) const;

    // Installs a shared menu bar (a Qt menu bar of its own, made from it).
    void setMenuBarModel(MenuBar *bar);
    MenuBar *menuBarModel() const { return m_menuBar; }
    QMenuBar *qtMenuBar() const { return m_qtMenuBar; }

    void setFrame(Frame frame);
    Frame frame() const { return m_frame; }

    // Escape closes the window as its close box does: for a dialog whose Cancel only closes
    // it, or that has none. Off at first: a window whose Escape does nothing keeps it so.
    void setClosesOnEscape(bool closes);

    // A window that code has not placed opens over the window it belongs to (see ownerOf).
    void setVisible(bool visible) override;

    // Geometry as the program speaks of it: Left and Top of the window, Width and Height of
    // its content area.
    int left() const;
    int top() const;
    int contentWidth() const;
    int contentHeight() const;
    void setLeft(int left);
    void setTop(int top);
    void setContentWidth(int width);
    void setContentHeight(int height);
    void setContentSize(int width, int height);
    void setMinimumContentSize(int width, int height);

    // Menu commands bound by item name; answers whether the window took the command.
    using MenuHandler = std::function<bool()>;
    void addMenuHandler(const QString &itemName, MenuHandler handler);
    bool hasMenuHandler(const QString &itemName) const;
    virtual bool handleMenuCommand(const QString &itemName);

    // Does while the window is hidden what its first show would (styles, layouts, captions
    // fitted, one drawing of every control), so that showing it later only puts it on screen.
    void prepareFirstShow();

    // Runs the Open event (once): the shared-instance accessor calls it after construction.
    void open();
    bool isOpened() const { return m_opened; }
    bool isClosed() const { return m_closed; }

    virtual void eventEnableMenuItems(MenuBar *) {}

protected:
    // Window events for subclasses.
    virtual void eventOpen() {}
    virtual void eventClose() {}
    // Answers true to refuse the close; told whether the application is quitting.
    virtual bool eventCancelClose(bool appQuitting);
    // Whether a user's close only hides the window (its eventCancelClose hides it and refuses
    // the close until the quit): such a close acts at once, even while a walk uses the window.
    virtual bool hidesOnClose() const { return false; }
    virtual void eventActivate() {}
    virtual void eventMoved() {}
    virtual void eventResized() {}

    // Captions are fitted to their text at the first show; a window whose fonts are set only
    // later holds the fitting back and fits them then.
    void holdCaptionFitting() { m_captionsFitted = true; }
    void fitCaptionsNow() { fitCaptions(); }

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class AnchorFilter;
    struct Placed {
        QPointer<QObject> object;
        QString parent;
        QRect design;      // in content coordinates
        QSize parentSize;  // parent's design size when laid out
        unsigned locks = LockLeft | LockTop;
    };
    void applyAnchoring(QWidget *container);
    QRect localRect(const Placed &p) const;
    void fitCaptions();

    QWidget *m_content = nullptr;
    QObject *m_anchorFilter = nullptr;
    MenuBar *m_menuBar = nullptr;
    QPointer<QMenuBar> m_qtMenuBar;
    QHash<QString, Placed> m_controls;
    QStringList m_order;
    QHash<QString, MenuHandler> m_menuHandlers;
    Frame m_frame = Document;
    bool m_opened = false;
    bool m_closed = false;
    bool m_captionsFitted = false;
    QShortcut *m_escapeKey = nullptr;
    // Ctrl+W (File > Close) for a window without a menu bar of its own.
    QShortcut *m_closeKey = nullptr;
};

// The shared instance of a window class: created (constructor, layout, Open event) on first
// use; a closed window is destroyed and the next access creates it anew.
template<typename T>
struct SharedInstance {
    static inline QPointer<T> pointer;

    // The arguments go to the constructor when the instance is made now.
    template<typename... Args>
    static T *get(Args &&...args)
    {
        if (!pointer || pointer->isClosed()) {
            pointer = new T(std::forward<Args>(args)...);
            pointer->open();
        }
        return pointer;
    }
    // The instance when one exists right now, without creating it.
    static T *existing()
    {
        return (pointer && !pointer->isClosed()) ? pointer.data() : nullptr;
    }
};

} // namespace platform
