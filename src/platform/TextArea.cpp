#include "platform/TextArea.h"

#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Walk.h"
#include "platform/Window.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QSet>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace platform {

// A font of pasted text, with some of a run's text in it: what Qt's layout of the run loads.
struct PastedFont {
    QFont font;
    QString text;
};

namespace {

// Measured with the display window's text (668 pixels wide, centred): at 99 pixels a text of
// 800,000 characters lays out in 0.3 s, while the layout of a million never ends; at 60 pixels
// the same happens past 2 million. One paragraph of 500,000 characters takes 0.55 s, of a
// million 1.4 s. So a text area holds at most half a million characters after a paste.
constexpr qsizetype kPasteLimit = 500000;

// A line's layout tries every break of a "word" wider than the line, so its time grows with the
// square of the word: at 300 pixels one run of 10,000 characters with no break takes 0.24 s, of
// 30,000 2.5 s, and of 500,000 most of a minute. Prose, and text of scripts without spaces,
// has places to break every few characters.
constexpr qsizetype kRunLimit = 10000;

// Each font loaded by Qt costs a fontconfig match over every installed font (about 8 ms with
// 20,000 installed): this many are loaded at once, more in a walk that breathes after every
// kBreathMs and every kFontsAtOnce fonts.
constexpr int kFontsAtOnce = 16;
constexpr int kBreathMs = 50;

// Loads a font as the layout of its text does, for every script of the text.
void load(const PastedFont &sample)
{
    QTextLayout layout(sample.text.isEmpty() ? QStringLiteral(" ") : sample.text, sample.font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

// The same styled text, every run of it in its own font alone: Qt then never looks for other
// fonts to fill in characters the font lacks (a search among every installed family, made once
// for each new family, which for thousands of families held the window for minutes). With
// `fonts`, also the fonts of its runs, each once, as a document whose default font is `base`
// resolves them. Qt matches the formats of runs in distinct families one against another, so
// the text goes through as few documents as it can.
QTextDocumentFragment withoutFallbackFonts(const QTextDocumentFragment &styled, const QFont &base,
                                           std::vector<PastedFont> *fonts)
{
    QTextDocument scratch;
    scratch.setUndoRedoEnabled(false);
    QTextCursor all(&scratch);
    all.insertFragment(styled);
    all.select(QTextCursor::Document);
    QTextCharFormat ownFontOnly;
    ownFontOnly.setFontStyleStrategy(QFont::NoFontMerging);
    all.mergeCharFormat(ownFontOnly);
    if (fonts) {
        QSet<int> formats; // the scratch's format indexes seen
        QSet<QString> keys;
        for (QTextBlock block = scratch.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment run = it.fragment();
                if (!run.isValid() || formats.contains(run.charFormatIndex()))
                    continue;
                formats.insert(run.charFormatIndex());
                const QFont font = run.charFormat().font().resolve(base);
                if (keys.contains(font.key()))
                    continue;
                keys.insert(font.key());
                fonts->push_back({font, run.text().left(64)});
            }
        }
    }
    return QTextDocumentFragment(&scratch);
}

} // namespace

TextArea::TextArea(QWidget *parent)
    : QTextEdit(parent)
{
}

qsizetype TextArea::pasteLimit()
{
    return kPasteLimit;
}

qsizetype TextArea::runLimit()
{
    return kRunLimit;
}

int TextArea::fontsAtOnce()
{
    return kFontsAtOnce;
}

const QString TextArea::kLoadingText = QStringLiteral("Pasting: loading its fonts, %p% (Esc or Ctrl+. stops)");

qsizetype TextArea::longestUnbrokenRun(const QString &text)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype from = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        longest = std::max(longest, at - from);
        from = at;
    }
    return std::max(longest, text.size() - from);
}

std::optional<QTextDocumentFragment> TextArea::pastedText(const QMimeData *source) const
{
    return pastedText(source, nullptr);
}

std::optional<QTextDocumentFragment> TextArea::pastedText(const QMimeData *source, std::vector<PastedFont> *fonts) const
{
    if (!source)
        return std::nullopt;
    if (acceptRichText()) {
        std::optional<QTextDocumentFragment> styled;
        const QStringList formats = source->formats();
        if (!formats.isEmpty() && formats.constFirst() == QLatin1String("text/markdown"))
            styled = QTextDocumentFragment::fromMarkdown(QString::fromUtf8(source->data(QStringLiteral("text/markdown"))));
        else if (source->hasFormat(QStringLiteral("application/x-qrichtext")))
            // The styled text of Qt's own text areas.
            styled = QTextDocumentFragment::fromHtml(
                QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />")
                    + QString::fromUtf8(source->data(QStringLiteral("application/x-qrichtext"))),
                document());
        else if (source->hasHtml())
            styled = QTextDocumentFragment::fromHtml(source->html(), document());
        if (styled)
            return withoutFallbackFonts(*styled, document()->defaultFont(), fonts);
    }
    if (source->hasText())
        return QTextDocumentFragment::fromPlainText(source->text());
    return std::nullopt;
}

bool TextArea::canInsertFromMimeData(const QMimeData *source) const
{
    return source && QTextEdit::canInsertFromMimeData(source);
}

void TextArea::insertFromMimeData(const QMimeData *source)
{
    if (!source || isReadOnly())
        return;
    std::vector<PastedFont> fonts;
    std::optional<QTextDocumentFragment> pasted = pastedText(source, &fonts);
    if (!pasted || pasted->isEmpty())
        return;
    const QString text = pasted->toPlainText();
    // What the text would hold: its characters (the last paragraph's end aside), less the
    // selection the paste replaces, plus the paste's.
    QTextCursor cursor = textCursor();
    const qsizetype after = document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart()) + text.size();
    if (after > pasteLimit()) {
        const QLocale locale;
        msgBox(QStringLiteral("The text is too long to paste here: this text holds at most %1 characters, and the "
                              "paste would make it %2.")
                   .arg(locale.toString(pasteLimit()), locale.toString(after)),
               window());
        return;
    }
    const qsizetype run = longestUnbrokenRun(text);
    if (run > runLimit()) {
        const QLocale locale;
        msgBox(QStringLiteral("The text is too long to paste here: it holds %1 characters in a row with no place to "
                              "break a line, and this text lays out at most %2.")
                   .arg(locale.toString(run), locale.toString(runLimit())),
               window());
        return;
    }
    std::vector<QFont> loaded;
    if (!loadFonts(fonts, loaded))
        return;
    cursor = textCursor();
    cursor.insertFragment(*pasted);
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool TextArea::loadFonts(const std::vector<PastedFont> &fonts, std::vector<QFont> &loaded)
{
    for (const PastedFont &sample : fonts)
        loaded.push_back(sample.font);
    if (fonts.size() <= size_t(kFontsAtOnce)) {
        for (const PastedFont &sample : fonts)
            load(sample);
        return true;
    }
    Walk walk;
    if (!walk.started())
        return false;
    walk.use(qobject_cast<Window *>(window()), Walk::Closing::Cancels);
    auto *app = Application::instance();
    // A cancel key pressed before the paste does not stop it.
    if (app)
        app->userCancelled();
    // The area takes nothing else while its paste loads; the progress shows over its foot.
    QPointer<TextArea> self = this;
    const bool wasReadOnly = isReadOnly();
    setReadOnly(true);
    QPointer<QProgressBar> progress = new QProgressBar(viewport());
    progress->setRange(0, int(fonts.size()));
    progress->setFormat(kLoadingText);
    progress->setGeometry(0, std::max(0, viewport()->height() - 24), viewport()->width(), 24);
    progress->show();
    bool stopped = false;
    QElapsedTimer sinceBreath;
    sinceBreath.start();
    for (size_t i = 0; i < fonts.size() && !stopped; ++i) {
        load(fonts[i]);
        if (sinceBreath.elapsed() < kBreathMs && (i + 1) % kFontsAtOnce != 0)
            continue;
        if (progress)
            progress->setValue(int(i + 1));
        stopped = !walk.breatheNow() || !self || (app && app->userCancelled());
        sinceBreath.restart();
    }
    delete progress;
    if (self)
        setReadOnly(wasReadOnly);
    return !stopped && self;
}

} // namespace platform
