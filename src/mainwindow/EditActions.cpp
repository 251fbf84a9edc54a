// The main window's Edit commands "Copy Selection" and "Find", and its menu update.

#include "mainwindow/FontViewerWindow.h"

#include "fonts/FontKit.h"
#include "mainwindow/NewSearchWindow.h"
#include "platform/MenuBar.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>
#include <vector>

namespace {

// Copies the selection of the focused text field, when it has one. Answers whether it did.
bool copyFocusedFieldSelection()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->lineEdit())
        focus = combo->lineEdit();
    if (auto *field = qobject_cast<QLineEdit *>(focus)) {
        if (!field->hasSelectedText())
            return false;
        field->copy();
        return true;
    }
    if (auto *area = qobject_cast<QTextEdit *>(focus)) {
        if (!area->textCursor().hasSelection())
            return false;
        area->copy();
        return true;
    }
    if (auto *area = qobject_cast<QPlainTextEdit *>(focus)) {
        if (!area->textCursor().hasSelection())
            return false;
        area->copy();
        return true;
    }
    return false;
}

// A copy of the document in which every run names its family and size itself, so that
// the styles survive without the field's default font.
std::unique_ptr<QTextDocument> withExplicitFonts(const QTextDocument *source)
{
    std::unique_ptr<QTextDocument> doc(source->clone());
    const QFont base = source->defaultFont();
    struct Run {
        int start;
        int length;
        QFont font;
    };
    std::vector<Run> runs;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                runs.push_back({fragment.position(), fragment.length(), fragment.charFormat().font().resolve(base)});
        }
    }
    for (const Run &run : runs) {
        QTextCharFormat explicitFont;
        // Named as installed; a name that is not installed is left out, as the field draws it
        // in its own font.
        const QString family = fonts::installedFamily(run.font.family());
        if (!family.isEmpty())
            explicitFont.setFontFamilies(QStringList{family});
        // The sample size is in points (the 72-dpi points the size field shows, drawn as
        // pixels on screen): word processors read CSS pixels as three quarters of a point.
        if (run.font.pixelSize() > 0)
            explicitFont.setFontPointSize(run.font.pixelSize());
        else
            explicitFont.setFontPointSize(run.font.pointSizeF());
        QTextCursor cursor(doc.get());
        cursor.setPosition(run.start);
        cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(explicitFont);
    }
    return doc;
}

// Lets Ctrl+C reach "Copy Selection" from a text field that has no selection (the field
// would take the key and copy nothing).
class CopyKeyPassThrough : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride
            || !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy))
            return false;
        bool hasSelection = true;
        if (auto *field = qobject_cast<QLineEdit *>(watched))
            hasSelection = field->hasSelectedText();
        else if (auto *area = qobject_cast<QTextEdit *>(watched))
            hasSelection = area->textCursor().hasSelection();
        // Taken here unaccepted, the key goes on to the menu's shortcut.
        return !hasSelection;
    }
};

} // namespace

void FontViewerWindow::connectEditActions()
{
    addMenuHandler(QStringLiteral("EditCopySelection"), [this] { return _EditCopySelection_Action(); });
    addMenuHandler(QStringLiteral("EditFind"), [this] { return _EditFind_Action(); });
    auto *passThrough = new CopyKeyPassThrough(this);
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->installEventFilter(passThrough);
    for (QTextEdit *area : findChildren<QTextEdit *>())
        area->installEventFilter(passThrough);
}

bool FontViewerWindow::_EditCopySelection_Action()
{
    // Ctrl+C in a text field with a selection copies what the user selected there.
    if (copyFocusedFieldSelection())
        return true;

    // The whole of the hidden copy field, as styled text and as plain text. The field's own
    // selection is left alone, so the desktop's selection buffer keeps what the user put there;
    // with nothing to copy the clipboard keeps its content.
    const QTextDocument *source = styleFld()->document();
    if (source->isEmpty())
        return true;
    const std::unique_ptr<QTextDocument> styled = withExplicitFonts(source);
    auto *data = new QMimeData;
    data->setHtml(styled->toHtml());
    data->setText(styled->toPlainText());
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return true;
}

bool FontViewerWindow::_EditFind_Action()
{
    newSearchWindow::bringUp();
    return true;
}

void FontViewerWindow::Event_EnableMenuItems(platform::MenuBar *bar)
{
    if (bar)
        bar->setEnabled(QStringLiteral("OptionsMakeWYSIWYGList"), true);
}

QAction *FontViewerWindow::menuItem(const QString &name) const
{
    return platform::MenuBar::action(qtMenuBar(), name);
}
