#pragma once

#include "platform/DisclosureTriangle.h"
#include "platform/Layout.h"
#include "platform/Listbox.h"
#include "platform/Rectangle.h"
#include "platform/UpDownArrows.h"

// The Qt widgets that the plain control classes are (see Controls.cpp for the table).
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

class QPixmap;
class QToolBar;

namespace platform {

class Window;

// The class values of a layout entry ("key=value;key=value").
QHash<QString, QString> parseClassValues(const char *values);

// A class value read as a Boolean: "true", "yes", "on" or "1" (any case) are true.
bool valueIsTrue(const QString &value);
// A class value read as a colour: "r,g,b", "#rrggbb" or a colour name; invalid when none.
QColor parseLayoutColor(const QString &value);

// A window toolbar's look: 32-pixel pictures with their captions under them, in the small size
// toolbar captions have.
void setWindowToolbarLook(QToolBar *toolbar);

// The font a layout entry asks for: its family resolved to an installed one, its size in
// points drawn as pixels (0 = the application's default size), bold and italic.
QFont layoutFont(const QString &name, double size, bool bold, bool italic);

// Creates the control a layout entry names.
class ControlFactory
{
public:
    static QObject *create(const ControlSpec &decl, QWidget *parent, Window *window);
    // The widget that holds a control's children (the control itself for most classes).
    static QWidget *childContainer(QWidget *control);
    // Applies the entry's common values: enabled, help tag, font, text.
    static void applyCommon(QWidget *widget, const ControlSpec &decl);
    // Lets program code add control classes of its own, created by name like the built-in ones.
    static void registerClass(const QString &klass, std::function<QObject *(const ControlSpec &, QWidget *)> create);
};

// A timer: off (0), single (1) or repeating (2), period in milliseconds.
class Timer : public QTimer
{
    Q_OBJECT
public:
    enum Mode { Off = 0, Single = 1, Multiple = 2 };

    explicit Timer(QObject *parent = nullptr);
    int mode() const { return m_mode; }
    void setMode(int mode);
    int period() const { return interval(); }
    void setPeriod(int ms);
signals:
    void action();

private:
    int m_mode = 0;
};

// A canvas: a backdrop picture, painting and mouse events.
class Canvas : public QWidget
{
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);
    void setBackdrop(std::shared_ptr<const QPixmap> picture);
    std::shared_ptr<const QPixmap> backdrop() const { return m_backdrop; }
    std::function<void(QPainter &)> paintHook;
signals:
    void mouseDown(QPoint pos);
    void mouseUp(QPoint pos);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    std::shared_ptr<const QPixmap> m_backdrop;
};

// A spinning busy indicator.
class ProgressWheel : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    QTimer m_spin;
    int m_step = 0;
};

// A straight line between two points of the layout.
class LineControl : public QWidget
{
    Q_OBJECT
public:
    explicit LineControl(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace platform
