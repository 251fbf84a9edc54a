// The sample bar under the main list: the sample phrase with "Apply", the info button, the
// disclosure triangle of the character display, the B and I toggles and the size slider.

#include "mainwindow/SampleBar.h"

#include "catalogue/CatalogueState.h"
#include "fonts/FallbackFamilies.h"
#include "mainwindow/MainList.h"
#include "platform/Desktop.h"
#include "platform/DisclosureTriangle.h"
#include "platform/FolderItem.h"
#include "platform/Listbox.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "settings/Preferences.h"
#include "shell/AutoButton.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextCursor>
#include <QTextEdit>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QToolButton>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <utility>

namespace text = platform::text;

namespace {

// The text of a text area replaced, keeping the font and size of its first character.
void replaceKeepingStyle(QTextEdit *field, const QString &content)
{
    QTextCursor all(field->document());
    all.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat format = all.charFormat();
    all.select(QTextCursor::Document);
    all.insertText(content, format);
}

// Refuses an edit (typed, pasted, dropped) that would make the phrase longer than the limit,
// and keeps the length it refused for the message.
class PhraseLimit : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        const qsizetype length = SampleBar::phraseLength(input);
        if (length <= SampleBar::kPhraseLimit)
            return Acceptable;
        refused = length;
        return Invalid;
    }
    mutable qsizetype refused = 0;
};

} // namespace

qsizetype SampleBar::phraseLength(const QString &phrase)
{
    qsizetype surrogates = 0;
    for (QChar c : phrase)
        surrogates += c.isLowSurrogate() ? 1 : 0;
    return phrase.size() - surrogates;
}

QString SampleBar::cutToLimit(const QString &phrase)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        if (!phrase.at(i).isLowSurrogate() && ++characters > kPhraseLimit)
            return phrase.left(i);
    }
    return phrase;
}

SampleBar::SampleBar(platform::Window *window, MainList *mainList)
    : QObject(window)
    , m_window(window)
    , m_mainList(mainList)
    , m_phrase(window->control<QLineEdit>(QStringLiteral("EditField2")))
    , m_apply(window->control<QPushButton>(QStringLiteral("PushButton1")))
    , m_sizeField(window->control<QLineEdit>(QStringLiteral("EditField3")))
    , m_info(window->control<AutoButton>(QStringLiteral("Canvas8")))
    , m_triangle(window->control<platform::DisclosureTriangle>(QStringLiteral("DisclosureTriangle1")))
    , m_slider(window->control<QSlider>(QStringLiteral("Slider1")))
    , m_bold(window->control<QToolButton>(QStringLiteral("boldBtn")))
    , m_italic(window->control<QToolButton>(QStringLiteral("ItalicBtn")))
    , m_italicLabel(window->control<QLabel>(QStringLiteral("italicLabel")))
    , m_copyField(window->control<QTextEdit>(QStringLiteral("styleFld")))
{
    // The "I" drawn over the italic toggle is its caption: clicks go through to the toggle.
    m_italicLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The phrase's characters the field's font lacks are drawn by the short list of fallback
    // families (before the field is fitted to them).
    fonts::FallbackFamilies::instance().attach(m_phrase);

    // The phrase is laid out once for every family of the printable list: the field takes no
    // longer one. A longer edit is refused with a message; a longer phrase the program gives it
    // (a favourite) is cut.
    auto *limit = new PhraseLimit(m_phrase);
    m_phrase->setValidator(limit);
    connect(m_phrase, &QLineEdit::inputRejected, this, [this, limit] {
        // Read once the edit is over: a longer phrase the program gives the field is not refused
        // but cut (below).
        QMetaObject::invokeMethod(
            this,
            [this, limit] {
                const qsizetype refused = std::exchange(limit->refused, 0);
                if (refused != 0)
                    tellTooLong(refused);
            },
            Qt::QueuedConnection);
    });
    m_phrase->installEventFilter(this);
    connect(m_phrase, &QLineEdit::textChanged, this, [this, limit](const QString &phrase) {
        if (phraseLength(phrase) > kPhraseLimit) {
            limit->refused = 0;
            m_phrase->setText(cutToLimit(phrase));
        }
    });
    connect(m_phrase, &QLineEdit::textChanged, this, &SampleBar::EditField2_TextChange);
    m_phraseBaseHeight = m_window->designRect(m_phrase->objectName()).height();
    connect(m_phrase, &QLineEdit::textChanged, this, &SampleBar::fitPhraseHeight);
    fitPhraseHeight();
    connect(m_apply, &QPushButton::clicked, this, &SampleBar::PushButton1_Action);
    connect(m_info, &AutoButton::action, this, &SampleBar::Canvas8_Action);
    connect(m_triangle, &platform::DisclosureTriangle::action, this, &SampleBar::DisclosureTriangle1_Action);
    connect(m_slider, &QSlider::valueChanged, this, &SampleBar::Slider1_ValueChanged);
    connect(m_bold, &QToolButton::clicked, this, &SampleBar::boldBtn_Action);
    connect(m_italic, &QToolButton::clicked, this, &SampleBar::ItalicBtn_Action);
    // The toggles show the style the sample is drawn in, whoever set it.
    connect(&CatalogueState::instance(), &CatalogueState::sampleChanged, this, [this] {
        const CatalogueState &state = CatalogueState::instance();
        m_bold->setChecked(state.bold());
        m_italic->setChecked(state.italic());
    });
}

void SampleBar::tellTooLong(qsizetype length)
{
    // Told once the edit is over, not in the middle of the field's own handling.
    QMetaObject::invokeMethod(
        this,
        [this, length] {
            const QLocale locale;
            platform::msgBox(QStringLiteral("The sample phrase is too long: it holds at most %1 characters, and "
                                            "this would make it %2.")
                                 .arg(locale.toString(kPhraseLimit), locale.toString(length)),
                             m_window);
        },
        Qt::QueuedConnection);
}

bool SampleBar::phraseTakes(const QString &inserted, bool replacing)
{
    const QString now = m_phrase->text();
    const qsizetype kept = replacing && m_phrase->hasSelectedText()
        ? phraseLength(now.left(m_phrase->selectionStart())) + phraseLength(now.mid(m_phrase->selectionEnd()))
        : phraseLength(now);
    const qsizetype length = kept + phraseLength(inserted);
    if (length <= kPhraseLimit)
        return true;
    tellTooLong(length);
    return false;
}

bool SampleBar::eventFilter(QObject *watched, QEvent *event)
{
    // A field being destroyed is a QLineEdit no more, and takes no paste.
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field || field != m_phrase || field->isReadOnly())
        return QObject::eventFilter(watched, event);
    QClipboard *clipboard = QGuiApplication::clipboard();
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->matches(QKeySequence::Paste))
            break;
        // Ctrl+Shift+Insert pastes the desktop's selection, as the field takes it.
        const bool selection = clipboard->supportsSelection()
            && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_Insert;
        if (!phraseTakes(clipboard->text(selection ? QClipboard::Selection : QClipboard::Clipboard), true)) {
            key->accept();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        // The middle button puts the desktop's selection in at the caret, the field's own
        // selection left alone.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::MiddleButton && clipboard->supportsSelection()
            && !phraseTakes(clipboard->text(QClipboard::Selection), false)) {
            mouse->accept();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        // Text dropped from elsewhere goes in at the drop (a move within the field keeps its
        // length once the field has taken the moved text away).
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->source() != m_phrase && drop->mimeData() && drop->mimeData()->hasText()
            && !phraseTakes(drop->mimeData()->text(), false)) {
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            return true;
        }
        break;
    }
    case QEvent::ContextMenu: {
        // The menu's Paste is measured as the key is.
        auto *request = static_cast<QContextMenuEvent *>(event);
        QMenu *menu = m_phrase->createStandardContextMenu();
        if (!menu)
            break;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The field's menu names its actions only by their text.
        const QList<QAction *> actions = menu->actions();
        const auto paste = std::find_if(actions.begin(), actions.end(), [](const QAction *action) {
            return action->text().startsWith(QLineEdit::tr("&Paste"));
        });
        if (paste != actions.end()) {
            QObject::disconnect(*paste, nullptr, m_phrase, nullptr);
            connect(*paste, &QAction::triggered, this, [this] {
                // The text measured is the text put in: the clipboard is read once. (A second
                // read by the field's own paste could come back cut, or different, from a
                // clipboard whose owner hands a long text over slowly.)
                const QString text = QGuiApplication::clipboard()->text();
                if (!m_phrase->isReadOnly() && !text.isEmpty() && phraseTakes(text, true))
                    m_phrase->insert(text);
            });
        }
        menu->popup(request->globalPos());
        request->accept();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QString SampleBar::phrase() const
{
    return m_phrase->text();
}

int SampleBar::sampleSize() const
{
    return m_slider->value();
}

void SampleBar::setStyleEnabled(bool enabled)
{
    m_bold->setEnabled(enabled);
    m_italic->setEnabled(enabled);
}

namespace {

// The phrase's line as the field lays it out, in its font and the fonts that stand in for it.
struct PhraseLine {
    int height = 0;        // the line box's height, as the field reckons it
    bool inked = false;    // whether any glyph draws
    qreal inkTop = 0;      // the ink's reach above the baseline (negative) and below it
    qreal inkBottom = 0;
};

PhraseLine phraseLine(const QLineEdit *field)
{
    QTextLayout layout(field->text(), field->font());
    layout.setFormats(fonts::FallbackFamilies::instance().fallbackRanges(field->text(), field->font()));
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    PhraseLine out;
    out.height = qMax(int(std::ceil(layout.boundingRect().height())), field->fontMetrics().height());
    if (out.height == field->fontMetrics().height())
        return out;
    // Where the glyphs' ink reaches, from their own fonts' outlines.
    const qreal baseline = line.y() + line.ascent();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF ink = font.boundingRect(glyphs.at(i));
            if (ink.isEmpty())
                continue;
            const qreal top = positions.at(i).y() - baseline + ink.top();
            const qreal bottom = positions.at(i).y() - baseline + ink.bottom();
            out.inkTop = out.inked ? qMin(out.inkTop, top) : top;
            out.inkBottom = out.inked ? qMax(out.inkBottom, bottom) : bottom;
            out.inked = true;
        }
    }
    return out;
}

} // namespace

int SampleBar::phraseHeightNeeded() const
{
    const int textHeight = phraseLine(m_phrase).height;
    // What the field's frame and margins take from its height.
    QStyleOptionFrame option;
    option.initFrom(m_phrase);
    option.lineWidth = m_phrase->hasFrame() ? m_phrase->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_phrase) : 0;
    option.rect = QRect(0, 0, m_phrase->width(), m_phrase->height());
    const QRect contents = m_phrase->style()->subElementRect(QStyle::SE_LineEditContents, &option, m_phrase);
    return textHeight + (m_phrase->height() - contents.height());
}

void SampleBar::centrePhraseInk(int contentsHeight)
{
    // A line edit centres its text's line box (all its fonts' ascent and descent) but puts the
    // baseline where its own font's ascent has it from the box's top: a line that fonts of
    // other scripts make taller draws the text at the field's top edge. In a field grown for
    // such a line, the text's ink is centred: the field's text margins place the rectangle the
    // line edit centres the line in (and draws within) so that the baseline comes there.
    const PhraseLine line = phraseLine(m_phrase);
    QMargins margins;
    if (line.inked) {
        const int ownAscent = m_phrase->fontMetrics().ascent();
        // The box the field centres is its own font's: the text's bounds in that font alone.
        const int box = qMax(m_phrase->fontMetrics().boundingRect(m_phrase->text()).height(),
                             m_phrase->fontMetrics().height());
        const int baseline = qRound((contentsHeight - (line.inkTop + line.inkBottom)) / 2.0);
        // Tall enough to hold the whole field; the line edit's baseline is its top, plus half
        // of what it has beyond the line box, plus its own font's ascent.
        const int rectHeight = 2 * (contentsHeight + line.height);
        const int rectTop = baseline - ownAscent - (rectHeight - box + 1) / 2;
        margins = QMargins(0, rectTop, 0, contentsHeight - (rectTop + rectHeight));
    }
    if (m_phrase->textMargins() != margins)
        m_phrase->setTextMargins(margins);
}

void SampleBar::fitPhraseHeight()
{
    // Where the field stands now, in the content area's coordinates.
    QRect rect(m_phrase->mapTo(m_window->content(), QPoint(0, 0)), m_phrase->size());
    int height = qMax(m_phraseBaseHeight, phraseHeightNeeded());
    // Grown by an even number of pixels, so that its middle stays exactly where it was.
    height += (height - m_phraseBaseHeight) % 2;
    if (!rect.isEmpty() && height != rect.height()) {
        const int twiceMiddle = 2 * rect.top() + rect.height();
        rect.setTop((twiceMiddle - height) / 2);
        rect.setHeight(height);
        m_window->setDesignRect(m_phrase->objectName(), rect);
    }
    centrePhraseInk(height - (phraseHeightNeeded() - phraseLine(m_phrase).height));
}

void SampleBar::EditField2_TextChange()
{
    m_apply->setEnabled(!m_phrase->text().isEmpty());
}

void SampleBar::PushButton1_Action()
{
    if (!Preferences::instance().openingApp())
        m_mainList->setSampleText(m_phrase->text());
    // The Group Manager's member lists follow the sample through the shared state.
    CatalogueState::instance().setSampleText(m_phrase->text());
    replaceKeepingStyle(m_copyField, m_phrase->text());
}

void SampleBar::EditField3_Open()
{
    m_sizeField->setText(Preferences::instance().vSize());
}

void SampleBar::Canvas8_Action()
{
    const platform::Listbox *list = m_mainList->list();
    const int current = list->listIndex();
    if (current < 0)
        return;
    const QString path = list->cell(current, 2);
    if (path.isEmpty())
        return;
    // A file that went after the listing is told by the information window's opener.
    CatalogueState::instance().requestFileInformation(platform::FolderItem(path).absolutePath());
}

void SampleBar::DisclosureTriangle1_Action()
{
    platform::Listbox *list = m_mainList->list();
    QTextEdit *display = m_window->control<QTextEdit>(QStringLiteral("displayfld"));
    const int height = m_window->contentHeight();
    // A control's rectangle as it stands now, in the content area's coordinates.
    auto placed = [this](QWidget *w) { return QRect(w->mapTo(m_window->content(), QPoint(0, 0)), w->size()); };

    QRect listRect = placed(list);
    if (m_triangle->value()) {
        display->hide();
        listRect.setHeight(height - listRect.top() - 70);
        m_window->setDesignRect(list->objectName(), listRect);
    } else {
        listRect.setHeight(height - listRect.top() - 220);
        m_window->setDesignRect(list->objectName(), listRect);
        display->show();
    }

    const int edge = listRect.top() + listRect.height();
    const std::pair<QWidget *, int> moved[] = {
        {m_triangle, 6}, {m_phrase, 10}, {m_apply, 9},     {m_info, 5},       {m_bold, 6},
        {m_italic, 6},   {m_slider, 10}, {m_sizeField, 10}, {m_italicLabel, 8},
    };
    for (const auto &[control, offset] : moved) {
        QRect r = placed(control);
        r.moveTop(edge + offset);
        // A phrase field grown for its text keeps its middle where the layout's height has it.
        if (control == m_phrase)
            r.translate(0, -(r.height() - m_phraseBaseHeight) / 2);
        m_window->setDesignRect(control->objectName(), r);
    }
}

void SampleBar::Slider1_Open()
{
    // A setting without a number keeps the layout's value.
    const int size = text::valInt(Preferences::instance().vSize());
    if (size > 0)
        m_slider->setValue(size);
    CatalogueState::instance().setSampleSize(m_slider->value());
}

void SampleBar::Slider1_ValueChanged()
{
    const int size = m_slider->value();
    CatalogueState::instance().setSampleSize(size);
    const bool selectionShown = m_mainList->selectionInView();
    m_mainList->list()->setTextSize(size);
    if (selectionShown)
        m_mainList->keepSelectionInView();
    m_sizeField->setText(text::str(size));
    // The copy field's text, and what is typed into it later, takes the size.
    QFont font = m_copyField->font();
    font.setPixelSize(size);
    m_copyField->setFont(font);
    QTextCharFormat sized;
    sized.setProperty(QTextFormat::FontPixelSize, size);
    QTextCursor all(m_copyField->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(sized);
    QTextCharFormat typing = m_copyField->currentCharFormat();
    typing.setProperty(QTextFormat::FontPixelSize, size);
    m_copyField->setCurrentCharFormat(typing);
}

void SampleBar::boldBtn_Action()
{
    CatalogueState &state = CatalogueState::instance();
    state.setStyle(m_bold->isChecked(), state.italic());
    emit styleChanged();
}

void SampleBar::ItalicBtn_Action()
{
    CatalogueState &state = CatalogueState::instance();
    state.setStyle(state.bold(), m_italic->isChecked());
    emit styleChanged();
}
