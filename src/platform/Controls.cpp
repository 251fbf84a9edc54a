// Control classes a layout entry can name, and the class values ("key=value;key=value") each
// reads. Keys ignore case; a bare key means "key=true". Booleans are true/false (yes/no, on/off,
// 1/0); colours are "r,g,b", "#rrggbb" or a colour name; rows are separated by "|".
// Every class also takes the entry's own text, help tag, font, enabled and visible values.
//
//   Listbox (platform::Listbox)
//     columns=N           displayed columns (default 1); cells beyond them only hold data
//     widths=100%,0%      per column: N% of the width, N pixels, or * (a share of the rest);
//                         a width of 0 hides the column; none given: equal widths
//     selection=single|multiple   (default single; multiple: Ctrl-click adds, Shift extends)
//     drag=true           selected rows can be dragged out as private text (dragRow hook)
//     drop=true           accepts dropped private text (dropObject)
//     reorder=true        rows can be moved by dragging them inside the list (rowsReordered)
//     rowheight=N         fixed row height in pixels (default: follows the text size)
//     rows=A|B|C          initial rows
//     heading=true        column headings shown; headings=A|B gives their texts
//     border=false        no frame
//     hierarchical        accepted; the rows are flat
//     The entry's font size is the list's text size.
//   TextField (QLineEdit)
//     readonly=true; align=left|center|right; border=false; color=r,g,b (text); password=true
//   TextArea (platform::TextArea, a QTextEdit whose paste is guarded)
//     readonly=true; styled=false (plain text only; default styled); multiline=false (no
//     wrapping); align=left|center|right; border=false; linespacing=1 (accepted)
//     Carriage returns in the entry's text end lines.
//   PushButton (QPushButton)       default=true; cancel=true (Escape presses it)
//   BevelButton (QToolButton)      toggle=true (stays pressed); value=true (starts on);
//                                  focus=false (takes no keyboard focus)
//   CheckBox (QCheckBox), RadioButton (QRadioButton)   value=true
//   PopupMenu (QComboBox)          rows=A|B|C; index=N (default 0 when there are rows)
//   Slider (QSlider)               minimum=N; maximum=N; value=N; linestep=N; pagestep=N;
//                                  live=false (valueChanged only on release; default live);
//                                  vertical=true|false (default: by the rectangle's shape)
//   DisclosureTriangle (platform::DisclosureTriangle)  value=true (open); focus=false
//   UpDownArrows (platform::UpDownArrows)              none
//   Separator (QFrame)             orientation=horizontal|vertical (default: by the shape)
//   Rectangle, RoundRectangle (platform::RectangleControl)
//                                  fillcolor; bordercolor (default black); borderwidth=N
//                                  (default 1); topleftcolor, bottomrightcolor (edge colours);
//                                  radius=N (RoundRectangle, default 8)
//   ProgressBar (QProgressBar)     maximum=N (0 = busy); value=N
//   GroupBox (QGroupBox)           none (caption from the text)
//   PagePanel (QStackedWidget)     pages=N (default 1); value=N (page shown)
//                                  a child of a PagePanel names its page with page=N
//   Label (QLabel)                 align=left|center|right; color; multiline=true
//   Canvas (platform::Canvas)      none (the entry's backdrop picture)
//   Timer (platform::Timer)        mode=0|1|2 (off, single, repeating); period=ms
//   ProgressWheel, Line            none
// Classes registered with ControlFactory::registerClass read their own keys.

#include "platform/Controls.h"

#include <QToolBar>

#include "platform/FontServices.h"
#include "platform/LayoutColor.h"
#include "platform/TextArea.h"
#include "platform/Tones.h"
#include "platform/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTextDocument>

namespace platform {

QHash<QString, QString> parseClassValues(const char *values)
{
    QHash<QString, QString> result;
    const QString text = QString::fromUtf8(values);
    const auto pairs = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            result.insert(pair.trimmed().toLower(), QStringLiteral("true"));
        else
            result.insert(pair.left(eq).trimmed().toLower(), pair.mid(eq + 1).trimmed());
    }
    return result;
}

bool valueIsTrue(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("on")
        || v == QLatin1String("1");
}

void setWindowToolbarLook(QToolBar *toolbar)
{
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(32, 32));
    QFont captions = toolbar->font();
    captions.setPixelSize(11);
    toolbar->setFont(captions);
}

QColor parseLayoutColor(const QString &value)
{
    const QString v = value.trimmed();
    const QStringList parts = v.split(QLatin1Char(','));
    if (parts.size() == 3) {
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            rgb[i] = parts.at(i).trimmed().toInt(&ok);
            if (!ok || rgb[i] < 0 || rgb[i] > 255)
                return QColor();
        }
        return QColor(rgb[0], rgb[1], rgb[2]);
    }
    return v.isEmpty() ? QColor() : QColor::fromString(v);
}

QFont layoutFont(const QString &name, double size, bool bold, bool italic)
{
    QFont font = QApplication::font();
    // While fontconfig's first reading runs, a named family is not looked up (the caller sets
    // the font again when the reading has ended).
    if (!name.isEmpty()) {
        const QString family = fontServices().layoutFamily(name);
        if (!family.isEmpty())
            font.setFamily(family);
    }
    if (size > 0)
        font.setPixelSize(qRound(size));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

static Qt::Alignment alignmentFrom(const QString &value)
{
    const QString v = value.toLower();
    if (v == QLatin1String("center") || v == QLatin1String("centre") || v == QLatin1String("centred"))
        return Qt::AlignCenter;
    if (v == QLatin1String("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void ControlFactory::applyCommon(QWidget *widget, const ControlSpec &decl)
{
    widget->setEnabled(decl.enabled);
    if (*decl.helpTag)
        widget->setToolTip(QString::fromUtf8(decl.helpTag));
    widget->setFont(layoutFont(QString::fromUtf8(decl.fontName), decl.fontSize, decl.bold, decl.italic));
}

QWidget *ControlFactory::childContainer(QWidget *control)
{
    return control;
}

static QHash<QString, std::function<QObject *(const ControlSpec &, QWidget *)>> &registeredClasses()
{
    static QHash<QString, std::function<QObject *(const ControlSpec &, QWidget *)>> classes;
    return classes;
}

static QObject *createRegistered(const ControlSpec &decl, QWidget *parent)
{
    const auto it = registeredClasses().constFind(QString::fromUtf8(decl.klass));
    return it == registeredClasses().constEnd() ? nullptr : (*it)(decl, parent);
}

static int intValue(const QHash<QString, QString> &values, const char *key, int fallback)
{
    bool ok = false;
    const int v = values.value(QLatin1String(key)).toInt(&ok);
    return ok ? v : fallback;
}

static bool boolValue(const QHash<QString, QString> &values, const char *key, bool fallback)
{
    const auto it = values.constFind(QLatin1String(key));
    return it == values.constEnd() ? fallback : valueIsTrue(*it);
}

// Qt::Vertical when the key says so, else by the rectangle's shape.
static Qt::Orientation orientationOf(const QHash<QString, QString> &values, const ControlSpec &decl)
{
    const QString orientation = values.value(QStringLiteral("orientation")).toLower();
    if (orientation == QLatin1String("vertical"))
        return Qt::Vertical;
    if (orientation == QLatin1String("horizontal"))
        return Qt::Horizontal;
    if (values.contains(QStringLiteral("vertical")))
        return valueIsTrue(values.value(QStringLiteral("vertical"))) ? Qt::Vertical : Qt::Horizontal;
    return decl.height > decl.width ? Qt::Vertical : Qt::Horizontal;
}

static QStringList rowsOf(const QHash<QString, QString> &values, const char *key = "rows")
{
    const auto it = values.constFind(QLatin1String(key));
    if (it == values.constEnd() || it->isEmpty())
        return {};
    return it->split(QLatin1Char('|'));
}

static QString multiLineText(const char *text)
{
    QString t = QString::fromUtf8(text);
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

static QObject *createListbox(const ControlSpec &decl, const QHash<QString, QString> &values, QWidget *parent)
{
    auto *list = new Listbox(parent);
    ControlFactory::applyCommon(list, decl);
    list->setColumnCount(intValue(values, "columns", 1));
    list->setColumnWidths(values.value(QStringLiteral("widths")));
    list->setSelectionType(values.value(QStringLiteral("selection")).compare(QLatin1String("multiple"),
                                                                           Qt::CaseInsensitive) == 0
                               ? Listbox::Multiple : Listbox::Single);
    list->setEnableDrag(boolValue(values, "drag", false));
    list->setAcceptTextDrop(boolValue(values, "drop", false));
    list->setDragReorder(boolValue(values, "reorder", false));
    if (decl.fontSize > 0)
        list->setTextSize(decl.fontSize);
    list->setDefaultRowHeight(intValue(values, "rowheight", 0));
    list->setHasHeading(boolValue(values, "heading", false));
    const QStringList headings = rowsOf(values, "headings");
    for (int i = 0; i < headings.size(); ++i)
        list->setHeading(i, headings.at(i));
    if (!boolValue(values, "border", true))
        list->setFrameShape(QFrame::NoFrame);
    list->addRows(rowsOf(values));
    return list;
}

static QObject *createControl(const QString &klass, const ControlSpec &decl,
                              const QHash<QString, QString> &values, QWidget *parent)
{
    const QString text = QString::fromUtf8(decl.text);
    const auto is = [&klass](const char *name) { return klass == QLatin1String(name); };

    if (is("Listbox"))
        return createListbox(decl, values, parent);
    if (is("TextField")) {
        auto *field = new QLineEdit(text, parent);
        ControlFactory::applyCommon(field, decl);
        field->setReadOnly(boolValue(values, "readonly", false));
        field->setAlignment(alignmentFrom(values.value(QStringLiteral("align"))));
        field->setFrame(boolValue(values, "border", true));
        if (boolValue(values, "password", false))
            field->setEchoMode(QLineEdit::Password);
        // What the user types here falls back through the program's short list.
        fontServices().attachField(field);
        LayoutColor::apply(field, QPalette::Text, QPalette::Base, parseLayoutColor(values.value(QStringLiteral("color"))));
        field->setCursorPosition(0);
        return field;
    }
    if (is("TextArea")) {
        auto *area = new TextArea(parent);
        ControlFactory::applyCommon(area, decl);
        area->setAcceptRichText(boolValue(values, "styled", true));
        area->setReadOnly(boolValue(values, "readonly", false));
        if (!boolValue(values, "multiline", true))
            area->setLineWrapMode(QTextEdit::NoWrap);
        if (!boolValue(values, "border", true))
            area->setFrameShape(QFrame::NoFrame);
        if (values.contains(QStringLiteral("align"))) {
            QTextOption option = area->document()->defaultTextOption();
            option.setAlignment(alignmentFrom(values.value(QStringLiteral("align"))) & Qt::AlignHorizontal_Mask);
            area->document()->setDefaultTextOption(option);
        }
        area->setPlainText(multiLineText(decl.text));
        return area;
    }
    if (is("PushButton")) {
        auto *button = new QPushButton(text, parent);
        ControlFactory::applyCommon(button, decl);
        button->setAutoDefault(false);
        button->setDefault(boolValue(values, "default", false));
        if (boolValue(values, "cancel", false)) {
            auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), button);
            QObject::connect(escape, &QShortcut::activated, button, [button] {
                if (button->isVisible() && button->isEnabled())
                    button->click();
            });
        }
        return button;
    }
    if (is("BevelButton")) {
        auto *button = new QToolButton(parent);
        ControlFactory::applyCommon(button, decl);
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setCheckable(boolValue(values, "toggle", false));
        button->setChecked(button->isCheckable() && boolValue(values, "value", false));
        if (!boolValue(values, "focus", true))
            button->setFocusPolicy(Qt::NoFocus);
        return button;
    }
    if (is("CheckBox") || is("RadioButton")) {
        QAbstractButton *button = is("CheckBox") ? static_cast<QAbstractButton *>(new QCheckBox(text, parent))
                                                 : new QRadioButton(text, parent);
        ControlFactory::applyCommon(button, decl);
        button->setChecked(boolValue(values, "value", false));
        return button;
    }
    if (is("PopupMenu")) {
        auto *popup = new QComboBox(parent);
        ControlFactory::applyCommon(popup, decl);
        popup->addItems(rowsOf(values));
        popup->setCurrentIndex(popup->count() ? qBound(-1, intValue(values, "index", 0), popup->count() - 1) : -1);
        return popup;
    }
    if (is("Slider")) {
        auto *slider = new QSlider(orientationOf(values, decl), parent);
        ControlFactory::applyCommon(slider, decl);
        slider->setRange(intValue(values, "minimum", 0), intValue(values, "maximum", 100));
        slider->setValue(intValue(values, "value", slider->minimum()));
        slider->setSingleStep(intValue(values, "linestep", 1));
        slider->setPageStep(intValue(values, "pagestep", 10));
        slider->setTracking(boolValue(values, "live", true));
        slider->setTickPosition(QSlider::NoTicks);
        return slider;
    }
    if (is("DisclosureTriangle")) {
        auto *triangle = new DisclosureTriangle(parent);
        ControlFactory::applyCommon(triangle, decl);
        triangle->setValue(boolValue(values, "value", false));
        if (!boolValue(values, "focus", true))
            triangle->setFocusPolicy(Qt::NoFocus);
        return triangle;
    }
    if (is("UpDownArrows")) {
        auto *arrows = new UpDownArrows(parent);
        ControlFactory::applyCommon(arrows, decl);
        return arrows;
    }
    if (is("Separator")) {
        auto *rule = new QFrame(parent);
        ControlFactory::applyCommon(rule, decl);
        const Qt::Orientation orientation = orientationOf(values, decl);
        rule->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
        const int thickness = orientation == Qt::Vertical ? decl.width : decl.height;
        rule->setFrameShadow(thickness >= 2 ? QFrame::Sunken : QFrame::Plain);
        if (thickness < 2)
            LayoutColor::apply(rule, QPalette::WindowText, QPalette::Window, QColor(180, 180, 180), LayoutColor::Line);
        return rule;
    }
    if (is("Rectangle") || is("RoundRectangle")) {
        auto *box = new RectangleControl(parent, is("RoundRectangle"));
        ControlFactory::applyCommon(box, decl);
        box->setFillColor(parseLayoutColor(values.value(QStringLiteral("fillcolor"))));
        if (values.contains(QStringLiteral("bordercolor")))
            box->setBorderColor(parseLayoutColor(values.value(QStringLiteral("bordercolor"))));
        box->setBorderWidth(intValue(values, "borderwidth", 1));
        box->setEdgeColors(parseLayoutColor(values.value(QStringLiteral("topleftcolor"))),
                           parseLayoutColor(values.value(QStringLiteral("bottomrightcolor"))));
        box->setRadius(intValue(values, "radius", 8));
        return box;
    }
    if (is("ProgressBar")) {
        auto *bar = new QProgressBar(parent);
        ControlFactory::applyCommon(bar, decl);
        bar->setTextVisible(false);
        bar->setRange(0, qMax(0, intValue(values, "maximum", 100)));
        bar->setValue(intValue(values, "value", 0));
        return bar;
    }
    if (is("GroupBox")) {
        auto *group = new QGroupBox(text, parent);
        ControlFactory::applyCommon(group, decl);
        return group;
    }
    if (is("PagePanel")) {
        auto *panel = new QStackedWidget(parent);
        ControlFactory::applyCommon(panel, decl);
        const int pages = qMax(1, intValue(values, "pages", 1));
        for (int i = 0; i < pages; ++i) {
            auto *page = new QWidget(panel);
            page->setObjectName(QStringLiteral("page%1").arg(i));
            panel->addWidget(page);
        }
        panel->setCurrentIndex(qBound(0, intValue(values, "value", 0), pages - 1));
        return panel;
    }
    return nullptr;
}

// The keys each built-in class reads (see the table at the top); "page" places any control on
// a paged panel's page.
static const QHash<QString, QStringList> &knownKeys()
{
    static const QHash<QString, QStringList> keys = {
        {QStringLiteral("Listbox"),
         {"columns", "widths", "selection", "drag", "drop", "reorder", "rowheight", "rows", "heading", "headings",
          "border", "hierarchical"}},
        {QStringLiteral("TextField"), {"readonly", "align", "border", "color", "password"}},
        {QStringLiteral("TextArea"), {"readonly", "styled", "multiline", "align", "border", "linespacing"}},
        {QStringLiteral("PushButton"), {"default", "cancel"}},
        {QStringLiteral("BevelButton"), {"toggle", "value", "focus"}},
        {QStringLiteral("CheckBox"), {"value"}},
        {QStringLiteral("RadioButton"), {"value"}},
        {QStringLiteral("PopupMenu"), {"rows", "index"}},
        {QStringLiteral("Slider"),
         {"minimum", "maximum", "value", "linestep", "pagestep", "live", "vertical", "orientation"}},
        {QStringLiteral("DisclosureTriangle"), {"value", "focus"}},
        {QStringLiteral("UpDownArrows"), {}},
        {QStringLiteral("Separator"), {"orientation", "vertical"}},
        {QStringLiteral("Rectangle"), {"fillcolor", "bordercolor", "borderwidth", "topleftcolor", "bottomrightcolor"}},
        {QStringLiteral("RoundRectangle"),
         {"fillcolor", "bordercolor", "borderwidth", "topleftcolor", "bottomrightcolor", "radius"}},
        {QStringLiteral("ProgressBar"), {"maximum", "value"}},
        {QStringLiteral("GroupBox"), {}},
        {QStringLiteral("PagePanel"), {"pages", "value"}},
        {QStringLiteral("Label"), {"align", "color", "multiline"}},
        {QStringLiteral("Canvas"), {}},
        {QStringLiteral("Timer"), {"mode", "period"}},
        {QStringLiteral("ProgressWheel"), {}},
        {QStringLiteral("Line"), {}},
    };
    return keys;
}

// A layout entry that names an unknown class, or a key its class does not read, is a mistake
// in the table: said at once rather than left to show as a missing control or a lost setting.
static void warnAboutEntry(const ControlSpec &decl, const QHash<QString, QString> &values, bool created)
{
    const QString klass = QString::fromUtf8(decl.klass);
    if (!created) {
        qWarning("layout entry '%s': unknown control class '%s'", decl.name, decl.klass);
        return;
    }
    const auto known = knownKeys().constFind(klass);
    if (known == knownKeys().constEnd())
        return; // a registered class reads its own keys
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() != QLatin1String("page") && !known->contains(it.key()))
            qWarning("layout entry '%s': class %s reads no key '%s'", decl.name, decl.klass, qPrintable(it.key()));
    }
}

static QObject *createAny(const ControlSpec &decl, QWidget *parent)
{
    const QString klass = QString::fromUtf8(decl.klass);
    const auto values = parseClassValues(decl.values);
    const QString text = QString::fromUtf8(decl.text);

    if (klass == QLatin1String("Timer")) {
        auto *timer = new Timer(parent);
        timer->setPeriod(values.value(QStringLiteral("period"), QStringLiteral("1000")).toInt());
        timer->setMode(values.value(QStringLiteral("mode"), QStringLiteral("0")).toInt());
        return timer;
    }
    if (klass == QLatin1String("Label")) {
        auto *label = new QLabel(text, parent);
        ControlFactory::applyCommon(label, decl);
        // A label shows its text as it is: a name holding "<" is no markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignmentFrom(values.value(QStringLiteral("align"))));
        LayoutColor::apply(label, QPalette::WindowText, QPalette::Window,
                           parseLayoutColor(values.value(QStringLiteral("color"))));
        label->setWordWrap(values.contains(QStringLiteral("multiline")));
        return label;
    }
    if (klass == QLatin1String("Canvas")) {
        auto *canvas = new Canvas(parent);
        ControlFactory::applyCommon(canvas, decl);
        if (*decl.backdrop)
            canvas->setBackdrop(pictureByName(QString::fromUtf8(decl.backdrop)));
        return canvas;
    }
    if (klass == QLatin1String("ProgressWheel")) {
        auto *wheel = new ProgressWheel(parent);
        ControlFactory::applyCommon(wheel, decl);
        return wheel;
    }
    if (klass == QLatin1String("Line")) {
        auto *line = new LineControl(parent);
        ControlFactory::applyCommon(line, decl);
        return line;
    }
    if (QObject *object = createControl(klass, decl, values, parent))
        return object;
    return createRegistered(decl, parent);
}

QObject *ControlFactory::create(const ControlSpec &decl, QWidget *parent, Window *)
{
    QObject *object = createAny(decl, parent);
    warnAboutEntry(decl, parseClassValues(decl.values), object != nullptr);
    // A child of a paged panel lives on its page.
    auto *widget = qobject_cast<QWidget *>(object);
    auto *pages = qobject_cast<QStackedWidget *>(parent);
    if (widget && pages) {
        const auto values = parseClassValues(decl.values);
        bool ok = false;
        const int page = values.value(QStringLiteral("page")).toInt(&ok);
        if (ok && page >= 0 && page < pages->count())
            widget->setParent(pages->widget(page));
    }
    return object;
}

Timer::Timer(QObject *parent)
    : QTimer(parent)
{
    connect(this, &QTimer::timeout, this, [this] {
        if (m_mode == Single)
            m_mode = Off;
        emit action();
    });
}

void Timer::setMode(int mode)
{
    m_mode = mode;
    if (mode == Off) {
        stop();
        return;
    }
    setSingleShot(mode == Single);
    start();
}

void Timer::setPeriod(int ms)
{
    setInterval(qMax(0, ms));
}

Canvas::Canvas(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::setBackdrop(std::shared_ptr<const QPixmap> picture)
{
    m_backdrop = std::move(picture);
    update();
}

void Canvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A light bar of the program's own look goes dark with the desktop.
    if (m_backdrop && !m_backdrop->isNull())
        p.drawPixmap(0, 0, tones::ownBackdrop(*m_backdrop, palette()));
    if (paintHook)
        paintHook(p);
}

void Canvas::mousePressEvent(QMouseEvent *e)
{
    emit mouseDown(e->position().toPoint());
}

void Canvas::mouseReleaseEvent(QMouseEvent *e)
{
    emit mouseUp(e->position().toPoint());
}

ProgressWheel::ProgressWheel(QWidget *parent)
    : QWidget(parent)
{
    m_spin.setInterval(80);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const qreal r = qMin(width(), height()) / 2.0;
    const QColor spoke = tones::ownText(QColor(60, 60, 60), palette());
    for (int i = 0; i < 12; ++i) {
        QColor c = spoke;
        c.setAlphaF(0.15 + 0.85 * (((i - m_step + 12) % 12) / 11.0));
        p.setPen(QPen(c, qMax<qreal>(1.5, r / 5), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
        p.rotate(30);
    }
}

void ProgressWheel::showEvent(QShowEvent *)
{
    m_spin.start();
}

void ProgressWheel::hideEvent(QHideEvent *)
{
    m_spin.stop();
}

LineControl::LineControl(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(tones::ownTone(Qt::black, palette()), 1));
    if (width() >= height())
        p.drawLine(0, height() / 2, width(), height() / 2);
    else
        p.drawLine(width() / 2, 0, width() / 2, height());
}

void ControlFactory::registerClass(const QString &klass,
                                   std::function<QObject *(const ControlSpec &, QWidget *)> create)
{
    registeredClasses().insert(klass, std::move(create));
}

} // namespace platform
