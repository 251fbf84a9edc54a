#include "display/DisplayWindow.h"

#include "catalogue/CatalogueState.h"
#include "display/FavoritesWindow.h"
#include "display/Toolbar2.h"
#include "fonts/FallbackFamilies.h"
#include "fonts/FontKit.h"
#include "fonts/FontRenderer.h"
#include "fonts/InkMargins.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/MenuBar.h"
#include "platform/OwnColours.h"
#include "platform/Text.h"
#include "settings/Preferences.h"
#include "shell/AutoButton.h"
#include "shell/Menus.h"
#include "shell/Module1.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <climits>
#include <functional>
#include <utility>

const char *const displayWindow::kKeyboardSample = "!@#$%^&*()_+1234567890-=\r"
                                                   "QWERTYUIOP{}|qwertyuiop[]\\\r"
                                                   "ASDFGHJKL:\"asdfghjkl;'\r"
                                                   "ZXCVBNM<>?zxcvbnm,./~`";
const char *const displayWindow::kToolbarSample = "The quick brown fox jumps over the lazy dog.";

namespace {

constexpr int kWidth = 708;
constexpr int kHeight = 517;

enum Style { Bold, Italic, Underline };
enum Case { Upper, Lower, Off };

// A stretch of characters of one format.
struct Run {
    int start = 0;
    int end = 0;
    QTextCharFormat format;
};

// The runs of the characters from `start` up to `end`, in text order.
QList<Run> runsOf(const QTextDocument *doc, int start, int end)
{
    QList<Run> runs;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const int from = qMax(fragment.position(), start);
            const int to = qMin(fragment.position() + fragment.length(), end);
            if (from < to)
                runs.append({from, to, fragment.charFormat()});
        }
    }
    return runs;
}

// Changes the format of the characters from `start` up to `end`, run by run, so that what
// the change leaves alone (a pasted run's colour, say) stays as it was.
void changeChars(QTextEdit *area, int start, int end, const std::function<void(QTextCharFormat &)> &change)
{
    QTextDocument *doc = area->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (Run &run : runsOf(doc, start, end)) {
        change(run.format);
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
    cursor.endEditBlock();
}

// Changes the format of the whole text, and of what is typed next, also into an emptied text
// (which takes the document's default font).
void changeWhole(QTextEdit *area, const std::function<void(QTextCharFormat &)> &change)
{
    changeChars(area, 0, INT_MAX, change);
    QTextDocument *doc = area->document();
    QTextCharFormat fallback;
    fallback.setFont(doc->defaultFont());
    change(fallback);
    doc->setDefaultFont(fallback.font().resolve(doc->defaultFont()));
    QTextCursor typing = area->textCursor();
    if (!typing.hasSelection()) {
        QTextCharFormat format = typing.charFormat();
        change(format);
        typing.setCharFormat(format);
        area->setTextCursor(typing);
    }
}

// The format of the character at `position`; that of the first line when there is none.
QTextCharFormat formatAt(const QTextDocument *doc, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(doc));
    if (position >= 0 && position < doc->characterCount() - 1)
        cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Sizes are the layout's points, drawn as pixels.
void setSize(QTextCharFormat &format, int size)
{
    format.clearProperty(QTextFormat::FontPointSize);
    format.setProperty(QTextFormat::FontPixelSize, qMax(1, size));
}

void setStyleOf(QTextCharFormat &format, int style, bool on)
{
    switch (style) {
    case Bold: format.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case Italic: format.setFontItalic(on); break;
    default: format.setFontUnderline(on); break;
    }
}

Qt::Alignment qtAlignment(int alignment)
{
    switch (alignment) {
    case displayWindow::AlignLeft: return Qt::AlignLeft;
    case displayWindow::AlignRight: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
    }
}

} // namespace

displayWindow::displayWindow()
    : platform::Window(QStringLiteral("displayWindow"))
{
    AutoButton::registerControlClass();
    // Layout: the menu bar first, then the window record.
    setMenuBarModel(DisplayMenu::instance());
    setWindowTitle(QStringLiteral("Font Display"));
    setFrame(Document);
    // A close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setContentSize(kWidth, kHeight);
    CreateControls();
    // Not resizable.
    setContentSize(kWidth, kHeight);
    setFixedSize(size());
    centreOnMainScreen();
    AddMenuHandlers();
    connectControlEvents();
    followCatalogue();
    // The controls' Open events, before the window's.
    EditField1_Open();
    AutoButton2()->Event_Open();
}

displayWindow *displayWindow::instance()
{
    return platform::SharedInstance<displayWindow>::get();
}

displayWindow *displayWindow::existing()
{
    return platform::SharedInstance<displayWindow>::existing();
}

void displayWindow::answerDisplayRequests(QObject *context)
{
    QObject::connect(&CatalogueState::instance(), &CatalogueState::displayRequested, context,
                     [](const QString &family) {
                         displayWindow *display = instance();
                         display->showFamily(family);
                         display->bringUp();
                     });
}

void displayWindow::CreateControls()
{
    // The toolbar is the window's own, across its top; every other control lies in the content
    // area.
    applyLayoutWithToolbars(displayWindowLayout(), "Toolbar2",
                            [this](const platform::ControlSpec &) { return new Toolbar2(this); });

    QTextEdit *area = EditField1();
    // The text shows its own family alone: a character the family lacks shows as the
    // family's own empty box, never in another font.
    QFont font = area->font();
    font.setStyleStrategy(QFont::NoFontMerging);
    area->setFont(font);
    // Characters the shown family lacks are drawn by the short list of fallback families.
    fonts::FallbackFamilies::instance().attach(area);
    area->setTabChangesFocus(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every glyph whole: an italic's slant at the end of a right-aligned line, a hook reaching
    // back at the start of a left-aligned one.
    new fonts::InkMargins(area);
    // The text's own colours, black on white until the user gives others: kept through every
    // change of the desktop's palette.
    platform::OwnColours *colours = platform::OwnColours::of(area);
    colours->set(QPalette::Text, Qt::black);
    colours->set(QPalette::Base, Qt::white);

    // Focus order: the text, the slideshow panel, the size, the case buttons.
    QWidget *const order[] = {EditField1(), CheckBox1(), Slider1(), EditField11(), Slider2(),
                              EditField2(), RadioButton4(), RadioButton2(), RadioButton1()};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    EditField11()->setFocusPolicy(Qt::ClickFocus);
}

void displayWindow::connectControlEvents()
{
    // Where the text changed comes just before the change is told (textChanged).
    connect(EditField1()->document(), &QTextDocument::contentsChange, this,
            [this](int from, int removed, int added) { m_change = {from, removed, added}; });
    connect(EditField1(), &QTextEdit::textChanged, this, &displayWindow::EditField1_TextChange);
    connect(CheckBox1(), &QCheckBox::clicked, this, &displayWindow::CheckBox1_Action);
    connect(AutoButton2(), &AutoButton::opened, this, &displayWindow::AutoButton2_open);
    connect(AutoButton2(), &AutoButton::action, this, &displayWindow::AutoButton2_Action);
    connect(Slider1(), &QSlider::valueChanged, this, &displayWindow::Slider1_ValueChanged);
    connect(Slider2(), &QSlider::valueChanged, this, &displayWindow::Slider2_ValueChanged);
    connect(RadioButton2(), &QRadioButton::clicked, this, &displayWindow::RadioButton2_Action);
    connect(RadioButton1(), &QRadioButton::clicked, this, &displayWindow::RadioButton1_Action);
    connect(Toolbar21(), &Toolbar2::action, this, &displayWindow::Toolbar21_Action);
    connect(RadioButton4(), &QRadioButton::clicked, this, &displayWindow::RadioButton4_Action);
    connect(UpDownArrows1(), &platform::UpDownArrows::down, this, &displayWindow::UpDownArrows1_Down);
    connect(UpDownArrows1(), &platform::UpDownArrows::up, this, &displayWindow::UpDownArrows1_Up);
    const std::pair<platform::Canvas *, bool (displayWindow::*)(int, int)> mouseDowns[] = {
        {Canvas1(), &displayWindow::Canvas1_MouseDown},
        {alignLeftIcon(), &displayWindow::alignLeftIcon_MouseDown},
        {Canvas3(), &displayWindow::Canvas3_MouseDown},
        {boldOnIcon(), &displayWindow::boldOnIcon_MouseDown},
        {ItalicOnIcon(), &displayWindow::ItalicOnIcon_MouseDown},
        {underlineOnIcon(), &displayWindow::underlineOnIcon_MouseDown},
    };
    for (const auto &[canvas, handler] : mouseDowns) {
        connect(canvas, &platform::Canvas::mouseDown, this,
                [this, handler = handler](QPoint at) { (this->*handler)(at.x(), at.y()); });
    }
}

void displayWindow::followCatalogue()
{
    CatalogueState &state = CatalogueState::instance();
    // While the window is open, every newly selected family is shown.
    connect(&state, &CatalogueState::selectionChanged, this, [this](const QString &family, const QString &) {
        if (!family.isEmpty())
            showFamily(family);
    });
    // A list's selection shown while the window is open, without bringing it forward.
    connect(&state, &CatalogueState::previewRequested, this, &displayWindow::showFamily);
    // The slideshow ended at an end of the list or on the cancel key.
    connect(&state, &CatalogueState::slideshowStopped, this, [this] { setRunning(false); });
}

// --- Controls.

QTextEdit *displayWindow::EditField1() const { return control<QTextEdit>(QStringLiteral("EditField1")); }
QLabel *displayWindow::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }
platform::RectangleControl *displayWindow::RoundRectangle1() const
{
    return control<platform::RectangleControl>(QStringLiteral("RoundRectangle1"));
}
QCheckBox *displayWindow::CheckBox1() const { return control<QCheckBox>(QStringLiteral("CheckBox1")); }
AutoButton *displayWindow::AutoButton2() const { return control<AutoButton>(QStringLiteral("AutoButton2")); }
QLabel *displayWindow::StaticText8() const { return control<QLabel>(QStringLiteral("StaticText8")); }
QLabel *displayWindow::StaticText10() const { return control<QLabel>(QStringLiteral("StaticText10")); }
QLabel *displayWindow::StaticText9() const { return control<QLabel>(QStringLiteral("StaticText9")); }
QSlider *displayWindow::Slider1() const { return control<QSlider>(QStringLiteral("Slider1")); }
QLineEdit *displayWindow::EditField11() const { return control<QLineEdit>(QStringLiteral("EditField11")); }
QSlider *displayWindow::Slider2() const { return control<QSlider>(QStringLiteral("Slider2")); }
QLineEdit *displayWindow::EditField2() const { return control<QLineEdit>(QStringLiteral("EditField2")); }
QRadioButton *displayWindow::RadioButton2() const { return control<QRadioButton>(QStringLiteral("RadioButton2")); }
QRadioButton *displayWindow::RadioButton1() const { return control<QRadioButton>(QStringLiteral("RadioButton1")); }
Toolbar2 *displayWindow::Toolbar21() const
{
    return findChild<Toolbar2 *>(QStringLiteral("Toolbar21"), Qt::FindDirectChildrenOnly);
}
QRadioButton *displayWindow::RadioButton4() const { return control<QRadioButton>(QStringLiteral("RadioButton4")); }
platform::UpDownArrows *displayWindow::UpDownArrows1() const
{
    return control<platform::UpDownArrows>(QStringLiteral("UpDownArrows1"));
}
platform::Canvas *displayWindow::Canvas1() const { return control<platform::Canvas>(QStringLiteral("Canvas1")); }
platform::Canvas *displayWindow::alignLeftIcon() const
{
    return control<platform::Canvas>(QStringLiteral("alignLeftIcon"));
}
platform::Canvas *displayWindow::alignCenterIcon() const
{
    return control<platform::Canvas>(QStringLiteral("alignCenterIcon"));
}
platform::Canvas *displayWindow::alignRightIcon() const
{
    return control<platform::Canvas>(QStringLiteral("alignRightIcon"));
}
platform::Canvas *displayWindow::Canvas3() const { return control<platform::Canvas>(QStringLiteral("Canvas3")); }
platform::Canvas *displayWindow::boldOnIcon() const { return control<platform::Canvas>(QStringLiteral("boldOnIcon")); }
platform::Canvas *displayWindow::ItalicOnIcon() const
{
    return control<platform::Canvas>(QStringLiteral("ItalicOnIcon"));
}
platform::Canvas *displayWindow::underlineOnIcon() const
{
    return control<platform::Canvas>(QStringLiteral("underlineOnIcon"));
}

// --- The display text.

void displayWindow::setTextFont(const QString &family)
{
    // "System" is the interface's font; a family that is not installed leaves the text in the
    // area's own font (Qt is never asked to look for it).
    QString installed = family.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0
        ? fonts::FontKit::instance().resolveFamily(family)
        : fonts::installedFamily(family);
    if (installed.isEmpty())
        installed = EditField1()->font().family();
    if (installed.isEmpty())
        return;
    changeWhole(EditField1(), [&installed](QTextCharFormat &format) {
        format.clearProperty(QTextFormat::FontFamily);
        format.setFontFamilies(QStringList{installed});
        format.setFontStyleStrategy(QFont::NoFontMerging);
    });
}

QString displayWindow::textFont() const
{
    const QTextCharFormat format = formatAt(EditField1()->document(), 0);
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? EditField1()->document()->defaultFont().family() : families.first();
}

void displayWindow::setDisplayText(const QString &text)
{
    QTextDocument *doc = EditField1()->document();
    const QTextCharFormat first = formatAt(doc, 0);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text, first);
    cursor.endEditBlock();
    // Set by code: the text "Case Off" brings back, even when it reads as the text shown.
    m_typedCase.reset(EditField1()->toPlainText());
    if (!casechange)
        presentText = m_typedCase.typed();
}

QString displayWindow::displayText() const
{
    return EditField1()->toPlainText();
}

void displayWindow::setTextAlignment(int alignment)
{
    QTextDocument *doc = EditField1()->document();
    const Qt::Alignment aligned = qtAlignment(alignment);
    QTextOption option = doc->defaultTextOption();
    option.setAlignment(aligned);
    doc->setDefaultTextOption(option);
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    QTextBlockFormat lines;
    lines.setAlignment(aligned);
    all.mergeBlockFormat(lines);
    showAlignmentHighlight();
}

int displayWindow::textAlignment() const
{
    const QTextDocument *doc = EditField1()->document();
    const QTextBlockFormat first = doc->begin().blockFormat();
    const Qt::Alignment aligned = first.hasProperty(QTextFormat::BlockAlignment)
        ? first.alignment()
        : doc->defaultTextOption().alignment();
    if (aligned & Qt::AlignHCenter)
        return AlignCentre;
    if (aligned & (Qt::AlignRight | Qt::AlignTrailing))
        return AlignRight;
    return AlignLeft;
}

void displayWindow::setTextSize(int size)
{
    changeWhole(EditField1(), [size](QTextCharFormat &format) { setSize(format, size); });
}

void displayWindow::setSelTextSize(int size)
{
    const QTextCursor selection = EditField1()->textCursor();
    changeChars(EditField1(), selection.selectionStart(), selection.selectionEnd(),
                [size](QTextCharFormat &format) { setSize(format, size); });
}

int displayWindow::textSizeAt(int position) const
{
    const QTextCharFormat format = formatAt(EditField1()->document(), position);
    if (format.hasProperty(QTextFormat::FontPixelSize))
        return format.intProperty(QTextFormat::FontPixelSize);
    if (format.hasProperty(QTextFormat::FontPointSize))
        return qRound(format.doubleProperty(QTextFormat::FontPointSize));
    const QFont fallback = EditField1()->document()->defaultFont();
    return fallback.pixelSize() > 0 ? fallback.pixelSize() : qRound(fallback.pointSizeF());
}

bool displayWindow::textBold() const
{
    return formatAt(EditField1()->document(), 0).fontWeight() >= QFont::Bold;
}

bool displayWindow::textItalic() const
{
    return formatAt(EditField1()->document(), 0).fontItalic();
}

bool displayWindow::textUnderline() const
{
    return formatAt(EditField1()->document(), 0).fontUnderline();
}

void displayWindow::setTextBold(bool on)
{
    setStyle(Bold, on);
}

void displayWindow::setTextItalic(bool on)
{
    setStyle(Italic, on);
}

void displayWindow::setTextUnderline(bool on)
{
    setStyle(Underline, on);
}

void displayWindow::setStyle(int which, bool on)
{
    changeWhole(EditField1(), [which, on](QTextCharFormat &format) { setStyleOf(format, which, on); });
    platform::Canvas *const highlights[] = {boldOnIcon(), ItalicOnIcon(), underlineOnIcon()};
    highlights[which]->setVisible(on);
}

QColor displayWindow::textColorAt(int position) const
{
    const QTextCharFormat format = formatAt(EditField1()->document(), position);
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                            : EditField1()->palette().color(QPalette::Text);
}

QColor displayWindow::backColor() const
{
    return EditField1()->palette().color(QPalette::Base);
}

void displayWindow::showFamily(const QString &family)
{
    showFamilyText(family);
    scrollToTop();
}

void displayWindow::showFamilyText(const QString &family)
{
    const bool found = fonts::FontRenderer::instance().fileFound(family);
    setWindowTitle(found ? family : family + QStringLiteral(" (file not found)"));
    EditField1()->setVisible(found);
    if (found)
        setTextFont(family);
}

void displayWindow::scrollToTop()
{
    // The caret goes to the start as well: a text area keeps its caret in view whenever it
    // lays its text out again, and a caret at the end would scroll the first lines away.
    QTextEdit *area = EditField1();
    QTextCursor start = area->textCursor();
    start.movePosition(QTextCursor::Start);
    area->setTextCursor(start);
    area->verticalScrollBar()->setValue(0);
}

void displayWindow::showToolbarSample(const QString &family)
{
    if (family.isEmpty()) {
        // No family to show: the interface's own font.
        setWindowTitle(QStringLiteral("System"));
        EditField1()->setVisible(true);
        setTextFont(QStringLiteral("System"));
    } else {
        showFamilyText(family);
        setDisplayText(QString::fromUtf8(kToolbarSample));
        setTextAlignment(AlignCentre);
    }
    bringUp();
}

void displayWindow::bringUp()
{
    show();
    raise();
    activateWindow();
}

// --- Handlers.

void displayWindow::EditField1_Open()
{
    setDisplayText(StaticText1()->text());
    setTextSize(48);
    Slider2()->setValue(48);
    presentText = EditField1()->toPlainText();
    scrollToTop();
}

void displayWindow::EditField1_TextChange()
{
    const QString now = EditField1()->toPlainText();
    const Change change = std::exchange(m_change, Change{});
    // A change of the styles alone leaves the text as it was.
    if (now == m_lastText)
        return;
    m_lastText = now;
    // Typed while a case button's rewrite shows: the text as typed, the rest in the case it
    // was typed in.
    if (!casechange) {
        m_typedCase.edited(change.from, change.removed, change.added, now);
        presentText = m_typedCase.typed();
    }
}

void displayWindow::RadioButton1_Action()
{
    rewriteCase(RadioButton1(), Upper);
}

void displayWindow::RadioButton2_Action()
{
    rewriteCase(RadioButton2(), Lower);
}

void displayWindow::RadioButton4_Action()
{
    rewriteCase(RadioButton4(), Off);
}

void displayWindow::rewriteCase(QRadioButton *button, int which)
{
    casechange = true;
    if (button->isChecked()) {
        if (which == Off) {
            setDisplayText(presentText);
        } else {
            // Run by run from the end, so that each run keeps its own size, styles and colour.
            QTextDocument *doc = EditField1()->document();
            QTextCursor cursor(doc);
            cursor.beginEditBlock();
            const QList<Run> runs = runsOf(doc, 0, INT_MAX);
            for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
                cursor.setPosition(it->start);
                cursor.setPosition(it->end, QTextCursor::KeepAnchor);
                const QString part = cursor.selectedText();
                cursor.insertText(which == Upper ? part.toUpper() : part.toLower(), it->format);
            }
            cursor.endEditBlock();
            m_typedCase.rewritten(which == Upper, EditField1()->toPlainText());
        }
    }
    casechange = false;
}

void displayWindow::Slider2_ValueChanged()
{
    const int size = Slider2()->value();
    if (EditField1()->textCursor().hasSelection())
        setSelTextSize(size);
    else
        setTextSize(size);
    EditField2()->setText(platform::text::str(size));
}

void displayWindow::Toolbar21_Action(QAction *item)
{
    if (!item)
        return;
    const QString name = item->objectName();
    if (platform::text::equals(name, QStringLiteral("Characters"))) {
        setDisplayText(StaticText1()->text());
    } else if (platform::text::equals(name, QStringLiteral("Text"))) {
        favoritesWindow::instance()->bringUp();
    } else if (platform::text::equals(name, QStringLiteral("Colors"))) {
        QTextEdit *area = EditField1();
        if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) {
            QColor colour = backColor();
            if (platform::selectColor(colour, QStringLiteral("Select a background color"), this))
                platform::OwnColours::of(area)->set(QPalette::Base, colour);
            return;
        }
        const QTextCursor before = area->textCursor();
        QColor colour = before.hasSelection() ? textColorAt(before.selectionStart()) : textColorAt(0);
        if (!platform::selectColor(colour, QStringLiteral("Select a text color"), this))
            return;
        const auto recolour = [&colour](QTextCharFormat &format) { format.setForeground(colour); };
        const QTextCursor selection = area->textCursor();
        if (selection.hasSelection())
            changeChars(area, selection.selectionStart(), selection.selectionEnd(), recolour);
        else
            changeWhole(area, recolour);
    }
}

void displayWindow::UpDownArrows1_Down()
{
    // Nothing selected: the first family. At the end of the list a running slideshow stops.
    CatalogueState::instance().requestStep(true);
}

void displayWindow::UpDownArrows1_Up()
{
    // At the start of the list a running slideshow stops.
    CatalogueState::instance().requestStep(false);
}

bool displayWindow::Canvas1_MouseDown(int x, int)
{
    if (x >= 5 && x <= 65)
        setTextAlignment(AlignLeft);
    else if (x >= 67 && x <= 125)
        setTextAlignment(AlignCentre);
    else if (x >= 127)
        setTextAlignment(AlignRight);
    return true;
}

bool displayWindow::alignLeftIcon_MouseDown(int, int)
{
    // The text stays left-aligned, so its highlight stays too.
    return false;
}

void displayWindow::showAlignmentHighlight()
{
    const int alignment = textAlignment();
    alignLeftIcon()->setVisible(alignment == AlignLeft);
    alignCenterIcon()->setVisible(alignment == AlignCentre);
    alignRightIcon()->setVisible(alignment == AlignRight);
}

bool displayWindow::Canvas3_MouseDown(int x, int)
{
    if (x >= 5 && x <= 43)
        setStyle(Bold, !textBold());
    else if (x >= 45 && x <= 81)
        setStyle(Italic, !textItalic());
    else if (x >= 83)
        setStyle(Underline, !textUnderline());
    return true;
}

bool displayWindow::boldOnIcon_MouseDown(int, int)
{
    setStyle(Bold, false);
    return true;
}

bool displayWindow::ItalicOnIcon_MouseDown(int, int)
{
    setStyle(Italic, false);
    return true;
}

bool displayWindow::underlineOnIcon_MouseDown(int, int)
{
    setStyle(Underline, false);
    return true;
}

// --- Window events and menu commands.

void displayWindow::Event_Open()
{
    const qint32 size = Preferences::instance().gDisplayTextSize();
    Slider2()->setValue(size);
    // The setting itself, also outside the slider's range.
    setTextSize(size);
    EditField2()->setText(platform::text::str(size));
    // The box shows the direction the slideshow takes.
    CheckBox1()->setChecked(Module1::gDirection == SlideshowDirection::Reverse);
    EditField11()->setFocus();
}

void displayWindow::Event_Close()
{
    if (m_running)
        runSlideshow(true);
}

void displayWindow::Event_EnableMenuItems(platform::MenuBar *bar)
{
    bar->setEnabled(QStringLiteral("SlideshowStartSlideshow"), true);
    bar->setEnabled(QStringLiteral("EditSelectAll"), true);
}

void displayWindow::AddMenuHandlers()
{
    addMenuHandler(QStringLiteral("EditSelectAll"), [this] { return _EditSelectAll_Action(); });
}

bool displayWindow::_EditSelectAll_Action()
{
    EditField1()->selectAll();
    return true;
}

QAction *displayWindow::SlideshowStartSlideshow() const
{
    return platform::MenuBar::action(qtMenuBar(), QStringLiteral("SlideshowStartSlideshow"));
}
