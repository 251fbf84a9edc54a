#pragma once

#include <QPixmap>
#include <QTextEdit>

class QTextCharFormat;

namespace platform {

// The family a text format is drawn in: the first of the families it names that is installed,
// spelt as installed, or "" when it names none (the area's own font draws it). Qt is never
// handed a name to look for: its search for a family it does not know goes over every
// installed family and then its fallbacks, seconds a name with 20,000 families installed (a
// paste from a web page or a word processor names "Segoe UI", "Calibri" and the like).
QString installedFamilyOf(const QTextCharFormat &format);

// The styled text area: Qt's text edit with a paste (and a drop) that the window survives.
// A paste with no data, or with no format the area takes, does nothing: Qt 6.4's own text
// control would read the empty clipboard's missing data and fail. A paste that would make the
// text longer than pasteLimit() characters, or that holds more than runLimit() characters in a
// row with no place to break a line, is refused with a message: Qt's layout of a text much
// longer, or of one much longer "word", keeps the window busy for minutes. Both count the
// characters of the text the paste brings in, never the length of its markup. Pasted styled
// text is drawn in its own fonts only, with no other font filling in characters they lack:
// Qt would look for such fonts once for every new family, among all the installed ones. Each
// new font still costs Qt a match over every installed font, so a paste that names many fonts,
// or holds many runs, goes in by parts, each after its fonts are loaded, in a walk that shows
// its progress over the area and stops on Esc or Ctrl+. (the text then stays as it was). Qt
// lays a changed paragraph out whole, so while a styled paste goes in by parts the area's text
// is laid out at no part: once the whole paste is in, what follows the text (its fallback
// families, its margins) is set at a breath of its own, and the text is laid out once at the
// next; until then the area shows what it showed before. A long plain paste of many paragraphs goes in the same way by parts
// of whole paragraphs, each laid out (and its characters given their fallback families) as it
// goes in, so that no part holds the window longer than a breath, whatever its scripts cost.
class TextArea : public QTextEdit
{
    Q_OBJECT
public:
    explicit TextArea(QWidget *parent = nullptr);

    // The most characters a text holds after a paste or drop.
    static qsizetype pasteLimit();
    // The most characters the text holds in a row with no place to break a line, counted with
    // the text a paste or a key joins at the cursor.
    static qsizetype runLimit();
    // The most fonts new to a paste that are loaded without letting events run.
    static int fontsAtOnce();
    // What the progress shown over the area while a paste goes in says (%p: percent).
    static const QString kLoadingText;

    // Whether styled text pasted or dropped here keeps its text and ground colours (it does
    // unless told otherwise). An area that shows a paste for its fonts alone gives it the
    // area's own colours, which follow the desktop's palette: a paste's black is its source's
    // default, and would not read on a dark ground.
    void setPastedColoursKept(bool kept) { m_pastedColoursKept = kept; }
    bool pastedColoursKept() const { return m_pastedColoursKept; }

    // Whether a styled paste is going in by parts: what follows the text waits for the whole
    // paste (aboutToLayOutHeldText()).
    bool isPasteGoingIn() const { return m_pasteGoingIn; }
    // Whether the text is held from its layout: from a styled paste by parts until the text is
    // laid out, a breath after the whole paste is in.
    bool isLayoutHeld() const { return m_layoutHeld; }

signals:
    // The text held while a paste went in by parts will be laid out at a later breath, the
    // paste (or, when it was stopped, the text as before it) in place: what follows the text
    // is set now. The paste is no longer going in; the layout is still held.
    void aboutToLayOutHeldText();

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    // While the layout is held: the area shows what it showed before, takes no clicks or
    // keys, and a resize is laid out once the layout is let go.
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    // Every edit that takes text away (Cut, Delete, the erasing keys, a drag that moves text
    // out or within the area) is held to the run limit as a paste or a key is.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent *event) override;

private:
    // The longest run with no place to break a line that holds a character of `inserted` once
    // it stands in place of the characters from `start` to `end`, counted with the text it
    // joins on either side in their paragraphs; with nothing inserted, the run that the text on
    // either side then makes.
    // Only the text within `reach` of the change on either side is read (all of it when
    // negative). With a reach no longer than the limit's, a text none of whose paragraphs is
    // longer than the limit answers its longest paragraph (no run is longer) instead.
    qsizetype unbrokenRunAt(int start, int end, const QString &inserted, qsizetype reach) const;
    // What a refusal of the change tells ("" when the change keeps the run limit): the run the
    // text would then hold.
    QString runRefusal(const QTextCursor &at, const QString &inserted) const;
    // Whether the change keeps the run limit; if not, tells so (a typed change after the key).
    bool keepsRunLimit(const QTextCursor &at, const QString &inserted, bool typed);
    // The edit a key makes, as Qt's text control makes it: the characters it takes away (the
    // selection of `at`) and the text it puts in their place. False for a key that edits no
    // text, or only adds a line break.
    bool editOfKey(const QKeyEvent *event, QTextCursor &at, QString &inserted) const;
    // The run message, told after the event that was refused.
    void tellRunLater(const QString &message);

    // Lays the text out no more until releaseLayout(), which lays it out at the area's width.
    void holdLayout();
    void releaseLayout();

    // Reads what a paste of `source` brings in, as Qt's own paste takes it: Markdown when it
    // comes first, else styled text where the area takes it (into `styled`; answers true),
    // else plain text (into `plain`).
    bool readPaste(const QMimeData *source, QTextDocument &styled, QString &plain) const;
    // Inserts `styled` at the cursor by parts, each after Qt has loaded its fonts.
    void insertStyled(QTextDocument &styled);
    // Inserts plain `text` at the cursor: a long text of many paragraphs by parts of whole
    // paragraphs, each laid out as it goes in.
    void insertPlain(const QString &text);

    bool m_runMessagePending = false;
    // A drag may begin in this mouse move; a drag that would join runs past the limit copies.
    bool m_mayStartDrag = false;
    mutable bool m_dragCopiesOnly = false;
    QString m_dragMessage;
    // A move of text within the area, checked whole before Qt takes the text away.
    bool m_movingWithin = false;
    bool m_pastedColoursKept = true;
    bool m_pasteGoingIn = false;
    bool m_layoutHeld = false;
    bool m_resizedWhileHeld = false;
    QSizeF m_heldPageSize;
    QPixmap m_heldView;
};

} // namespace platform
