// The row of controls under the main list: the sample phrase with "Apply", the size field,
// the info button and the disclosure triangle of the character display.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/CatalogueState.h"

#include "mainwindow/AutoButton.h"
#include "platform/Application.h"
#include "platform/DisclosureTriangle.h"
#include "settings/Preferences.h"
#include "shell/Module1.h"

#include <QTextCursor>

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

} // namespace

void FontViewerWindow::EditField2_TextChange()
{
    PushButton1()->setEnabled(!EditField2()->text().isEmpty());
}

void FontViewerWindow::PushButton1_Action()
{
    platform::Listbox *list = MainListbox();
    if (!Module1::openingApp && list->listCount() > 0) {
        const QString phrase = EditField2()->text();
        for (int i = 1; i < list->listCount(); i += 2)
            list->setCell(i, 0, phrase);
    }
    // The Group Manager's member lists follow the sample through the shared state.
    CatalogueState::instance().setSampleText(EditField2()->text());
    replaceKeepingStyle(styleFld(), EditField2()->text());
}

void FontViewerWindow::EditField3_Open()
{
    EditField3()->setText(Preferences::instance().vSize());
}

void FontViewerWindow::Canvas8_Action()
{
    platform::Listbox *list = MainListbox();
    const int current = list->listIndex();
    if (current < 0)
        return;
    const QString path = list->cell(current, 2);
    if (path.isEmpty())
        return;
    // A file that went after the listing is told by the information window's opener.
    CatalogueState::instance().requestFileInformation(platform::FolderItem(path).absolutePath());
}

void FontViewerWindow::DisclosureTriangle1_Action()
{
    platform::Listbox *list = MainListbox();
    const int height = contentHeight();
    // A control's rectangle as it stands now, in the content area's coordinates.
    auto placed = [this](QWidget *w) { return QRect(w->mapTo(content(), QPoint(0, 0)), w->size()); };

    QRect listRect = placed(list);
    if (DisclosureTriangle1()->value()) {
        displayfld()->hide();
        listRect.setHeight(height - listRect.top() - 70);
        setDesignRect(QStringLiteral("MainListbox"), listRect);
    } else {
        listRect.setHeight(height - listRect.top() - 220);
        setDesignRect(QStringLiteral("MainListbox"), listRect);
        displayfld()->show();
    }

    const int edge = listRect.top() + listRect.height();
    const std::pair<QWidget *, int> moved[] = {
        {DisclosureTriangle1(), 6}, {EditField2(), 10}, {PushButton1(), 9},
        {Canvas8(), 5},             {boldBtn(), 6},     {ItalicBtn(), 6},
        {Slider1(), 10},            {EditField3(), 10}, {italicLabel(), 8},
    };
    for (const auto &[control, offset] : moved) {
        if (!control)
            continue;
        QRect r = placed(control);
        r.moveTop(edge + offset);
        setDesignRect(control->objectName(), r);
    }
}
