#pragma once

#include <QTextEdit>

namespace platform {

// The styled text area: Qt's text edit with a paste (and a drop) that the window survives.
// A paste with no data, or with no format the area takes, does nothing: Qt 6.4's own text
// control would read the empty clipboard's missing data and fail. A paste that would make the
// text longer than pasteLimit() characters, or that holds more than runLimit() characters in a
// row with no place to break a line, is refused with a message: Qt's layout of a text much
// longer, or of one much longer "word", keeps the window busy for minutes.
class TextArea : public QTextEdit
{
    Q_OBJECT
public:
    explicit TextArea(QWidget *parent = nullptr);

    // The most characters a text holds after a paste or drop.
    static qsizetype pasteLimit();
    // The most characters a paste holds in a row with no place to break a line.
    static qsizetype runLimit();
    // The longest run of characters in `text` with no place to break a line between them.
    static qsizetype longestUnbrokenRun(const QString &text);
    // The characters a paste of `source` would bring in (its plain text, else its styled text's
    // markup, which is never shorter); 0 when it holds nothing the area takes.
    qsizetype pasteLength(const QMimeData *source) const;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

} // namespace platform
