// File > "Make WYSIWYG List": every listed family's name, then the sample phrase in that
// family, built into the list window under a progress sheet.

#include "specimens/WysiwygListBuilder.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/FamilyRows.h"
#include "catalogue/ListPainting.h"
#include "fonts/FallbackFamilies.h"
#include "fonts/FontRenderer.h"
#include "fonts/InkMargins.h"
#include "platform/Application.h"
#include "platform/Printing.h"
#include "platform/Walk.h"
#include "specimens/ProgressWindow.h"
#include "specimens/SpecimenFonts.h"
#include "specimens/WysiwygListWindow.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QRawFont>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The size of the name lines and line breaks, and of the mark of a sample that is not the
// phrase (as the main list draws it).
constexpr int kNameSize = 12;
constexpr int kMarkSize = 10;

// Device pixels per point of a sample drawn as a picture (for a font Qt cannot draw from).
constexpr qreal kPictureScale = 4.0;
// The widest such picture, in points of the printed block.
constexpr qreal kWidestPicture = wysiwygListWindow::kBlockWidth - 120;

// The family's name as text on its phrase format. The document finds a format it already holds
// by a hash that tells a list of family names only by its type, so without this every phrase
// format would be compared with every other one; with it each finds its own at once. Nothing
// draws or writes it.
constexpr int kPhraseFamily = QTextFormat::UserProperty + 1;

// How often the list area's scroll bar is drawn while the build runs. It changes with every
// entry, and drawing it after each one cost more than making the entries.
constexpr qint64 kScrollBarPaceMs = 250;

// Whether Qt draws every character of the text from the font, on screen and on paper. A
// symbol font that Qt reads through its symbol character map draws none of the characters
// FreeType finds in it, and Qt's PDF writer leaves out the glyphs of a colour font.
bool drawnByQt(const QFont &font, const QString &text)
{
    const QRawFont raw = QRawFont::fromFont(font);
    for (const char *colourTable : {"CBDT", "sbix", "COLR"}) {
        if (!raw.fontTable(colourTable).isEmpty())
            return false;
    }
    const QFontMetrics metrics(font);
    const QList<uint> characters = text.toUcs4();
    return std::all_of(characters.cbegin(), characters.cend(),
                       [&metrics](uint c) { return QChar::isSpace(c) || metrics.inFontUcs4(c); });
}

// The family's sample row as the main list draws it, as a picture at the cursor: sharp on
// paper too. `room` is the width it may take, in points of the printed block.
void insertDrawnSample(QTextCursor &cursor, const QString &family, const QString &words, int size, qreal room)
{
    const fonts::RenderedSample row = fonts::FontRenderer::instance().sample(
        family, words, size, false, false, wysiwygListWindow::kInk, QColor(), kPictureScale);
    if (row.image.isNull())
        return;
    const QString name = QStringLiteral("quillory-sample:%1/%2/%3").arg(family).arg(size).arg(qHash(words));
    cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), QVariant(row.image));
    QTextImageFormat picture;
    picture.setName(name);
    // The layout rounds the picture's size to whole points: a width rounded down stays in the room.
    const qreal widest = std::floor(std::min(kWidestPicture, room));
    QSizeF shown = row.image.deviceIndependentSize();
    if (shown.width() > widest)
        shown = shown * (widest / shown.width());
    picture.setWidth(shown.width());
    picture.setHeight(shown.height());
    cursor.insertImage(picture);
}

// A name at the cursor in the system font; the characters that font lacks in the family of
// the short list that draws them, so that a family named in any script an installed font
// covers reads, on screen and on paper. Each font used is held with the list.
void insertName(QTextCursor &cursor, const QTextCharFormat &plain, const QString &name, HeldFonts &held)
{
    const QFont font = plain.font();
    qsizetype from = 0;
    for (const QTextLayout::FormatRange &range : fonts::FallbackFamilies::instance().fallbackRanges(name, font)) {
        if (range.start > from)
            cursor.insertText(name.mid(from, range.start - from), plain);
        const QStringList families = range.format.fontFamilies().toStringList();
        QFont other = font;
        other.setFamilies(families);
        held.hold(fonts::FallbackFamilies::ownFace(other));
        // The family as a name, not a list of one: the document's format hash tells names
        // apart but not lists.
        QTextCharFormat inFamily = plain;
        inFamily.setProperty(QTextFormat::FontFamilies, families.value(0));
        cursor.insertText(name.mid(range.start, range.length), inFamily);
        from = range.start + range.length;
    }
    if (from < name.size())
        cursor.insertText(name.mid(from), plain);
}

// Appends one entry at the cursor as one edit (the document lays it out once): the name line
// in the system font with its fallbacks, then what the family's row in the main list shows
// (the phrase, else its own sample followed by the same mark) in the family at the slider's
// size, each line ended by a line break in the system font. The cursor stands behind the
// entry afterwards.
void appendEntry(QTextCursor &cursor, const QTextCharFormat &plain, const QString &family, const QString &words,
                 int phraseSize, HeldFonts &held)
{
    const QTextBlockFormat block;
    cursor.beginEditBlock();
    // A family whose file is gone is named with the mark instead of being drawn in another font.
    if (!specimens::familyFileFound(family)) {
        insertName(cursor, plain, specimens::markedNotFound(family), held);
        cursor.insertBlock(block, plain);
    } else {
        const listpainting::ShownSample shown = listpainting::shownSample(family, words);
        // The mark takes on the script of the sample before it: it is set in the system font's
        // face alone, so that Qt never looks for that script in other fonts.
        QTextCharFormat mark = plain;
        const QFont markFont = specimens::systemFaceAlone(kMarkSize);
        mark.setFont(markFont);
        const QString markText = shown.mark.isEmpty() ? QString() : QStringLiteral("  ") + shown.mark;
        QTextCharFormat phrase = plain;
        const QFont phraseFont = specimens::familyFont(family, phraseSize);
        phrase.setFont(phraseFont);
        phrase.setProperty(kPhraseFamily, family);
        insertName(cursor, plain, family, held);
        // On paper the name stands on the page of its sample.
        QTextBlockFormat name;
        name.setProperty(platform::StyledTextPrinter::kKeepWithNext, true);
        cursor.mergeBlockFormat(name);
        cursor.insertBlock(block, plain);
        if (drawnByQt(phraseFont, shown.text)) {
            // The list lays the phrase out in the family's face alone while it holds the font.
            held.hold(phraseFont);
            cursor.insertText(shown.text, phrase);
            // Ink that reaches past the face's ascent or descent (a subscript, a stack of
            // marks) is given room on its line, so that it never reaches into the next entry.
            const QMarginsF ink = fonts::InkMargins::lineInk(shown.text, phraseFont);
            if (ink.top() > 0 || ink.bottom() > 0) {
                QTextBlockFormat room;
                room.setTopMargin(std::ceil(ink.top()));
                room.setBottomMargin(std::ceil(ink.bottom()));
                cursor.mergeBlockFormat(room);
            }
        } else
            // A picture and its mark share one line of the printed block, whatever the
            // system font makes of the mark's width.
            insertDrawnSample(cursor, family, words, phraseSize,
                              wysiwygListWindow::kBlockWidth
                                  - std::ceil(QFontMetricsF(mark.font()).horizontalAdvance(markText)) - 1);
        if (!shown.mark.isEmpty()) {
            held.hold(markFont);
            // The mark stands at the sample's right, whatever the direction of its script.
            QTextBlockFormat leftToRight = cursor.blockFormat();
            leftToRight.setLayoutDirection(Qt::LeftToRight);
            cursor.setBlockFormat(leftToRight);
            cursor.insertText(markText, mark);
        }
        cursor.insertBlock(block, plain);
    }
    cursor.endEditBlock();
}

// Gives the whole text the colour. Only text of another colour is changed: a change lays out
// again what it touches, and the entries are black already.
void colourWhole(QTextDocument &document, const QColor &colour)
{
    const QBrush brush(colour);
    QList<std::pair<int, int>> others;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().foreground() != brush)
                others.append({fragment.position(), fragment.position() + fragment.length()});
        }
    }
    QTextCharFormat coloured;
    coloured.setForeground(brush);
    QTextCursor cursor(&document);
    for (const auto &[from, to] : others) {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(coloured);
    }
}

// Holds back the drawing of a scroll bar while the build runs: it is drawn a few times a
// second, and once more when the build ends.
class PacedScrollBar
{
public:
    ~PacedScrollBar()
    {
        if (m_bar)
            m_bar->setUpdatesEnabled(true);
    }

    void follow(QScrollBar *bar)
    {
        m_bar = bar;
        m_bar->setUpdatesEnabled(false);
        m_clock.start();
    }

    // Draws the bar when its time has come.
    void pace()
    {
        if (!m_bar || !m_clock.hasExpired(kScrollBarPaceMs))
            return;
        m_bar->setUpdatesEnabled(true);
        m_bar->repaint();
        m_bar->setUpdatesEnabled(false);
        m_clock.start();
    }

private:
    QPointer<QScrollBar> m_bar;
    QElapsedTimer m_clock;
};

} // namespace

WysiwygListBuilder::WysiwygListBuilder(QStringList families, QString words)
    : m_families(std::move(families))
    , m_words(std::move(words))
{
}

bool WysiwygListBuilder::build(platform::Window *owner)
{
    // One walk at a time: while the build runs, the commands that would change the list wait.
    platform::Walk walk{owner};
    if (!walk.started())
        return false;
    auto *app = platform::Application::instance();
    // A cancel key pressed before the build does not stop it.
    if (app)
        app->userCancelled();

    QPointer<progressWindow> sheet = progressWindow::instance();
    // The user closes the sheet only as a cancel of the build.
    walk.use(sheet, platform::Walk::Closing::Cancels);
    sheet->show();

    // Two rows for each family, as the main list shows it: the family's name row, then its
    // sample row, where its entry is made.
    const int rowCount = familypair::nameRow(int(m_families.size()));
    const int lastRow = rowCount - 1;
    sheet->ProgressBar1()->setRange(0, qMax(0, lastRow));

    // Where the entries go: the list window's insertion point at the first entry, then behind
    // each entry, whatever the user clicks meanwhile. A close of the list window stops the build.
    QPointer<wysiwygListWindow> listWindow = wysiwygListWindow::existing();
    const bool hadWindow = listWindow;
    if (listWindow)
        walk.use(listWindow, platform::Walk::Closing::Cancels);
    std::optional<QTextCursor> insertion;
    int firstPosition = 0;
    PacedScrollBar scrollBar;

    // A cancelled build shows no list: a window it opened closes, and a window that was open
    // before loses what this build added.
    auto cancelled = [&] {
        walk.release(sheet);
        if (sheet && !sheet->isClosed())
            sheet->close();
        if (listWindow) {
            // A close the user asked for happens here.
            walk.release(listWindow);
            if (listWindow && !listWindow->isClosed()) {
                if (!hadWindow) {
                    listWindow->close();
                } else if (insertion) {
                    QTextCursor added = *insertion;
                    added.setPosition(firstPosition, QTextCursor::KeepAnchor);
                    added.removeSelectedText();
                }
            }
        }
        return true;
    };

    // Each entry is appended at the insertion point through one cursor, straight into the list
    // window's document: no scratch copy, no clipboard, and nothing laid out again but the
    // entry itself.
    QTextCharFormat plain;
    plain.setFont(specimens::systemFont(kNameSize));
    plain.setForeground(wysiwygListWindow::kInk);
    for (int i = 0; i <= lastRow; ++i) {
        if ((app && app->userCancelled()) || walk.stopped())
            return cancelled();
        sheet->ProgressBar1()->setValue(i);
        if (familypair::isSampleRow(i)) {
            const QString &name = m_families.at(familypair::familyOf(i));
            sheet->StaticText1()->setText(name);
            sheet->StaticText1()->repaint();
            // The family's position counted from 1, of the families taken at the start.
            sheet->StaticText3()->setText(QStringLiteral("%1 of %2").arg(familypair::familyOf(i) + 1).arg(familypair::familyCount(rowCount)));
            if (!listWindow) {
                listWindow = wysiwygListWindow::instance();
                walk.use(listWindow, platform::Walk::Closing::Cancels);
            }
            if (!insertion) {
                insertion = listWindow->TextArea1()->textCursor();
                insertion->clearSelection();
                firstPosition = insertion->position();
                scrollBar.follow(listWindow->TextArea1()->verticalScrollBar());
            }
            appendEntry(*insertion, plain, name, m_words, CatalogueState::instance().sampleSize(),
                        listWindow->heldFonts());
            scrollBar.pace();
        }
        if (!walk.breatheNow())
            return cancelled();
    }

    walk.release(sheet);
    sheet->close();
    if (!listWindow)
        listWindow = wysiwygListWindow::instance();
    QTextEdit *area = listWindow->TextArea1();
    area->setReadOnly(false);
    // The insertion point stands behind the last entry, where a next build goes on.
    if (insertion)
        area->setTextCursor(*insertion);
    // One text colour for the whole list: black.
    colourWhole(*area->document(), wysiwygListWindow::kInk);
    area->verticalScrollBar()->setValue(0);
    listWindow->setWindowTitle(QStringLiteral("Font List"));
    listWindow->show();
    listWindow->raise();
    listWindow->activateWindow();
    area->setReadOnly(true);
    return false;
}
