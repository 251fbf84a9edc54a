#include "specimens/FontIdentityWindow.h"

#include "platform/Walk.h"
#include "shell/Menus.h"

#include <QPointer>
#include <QTextCursor>

namespace FontIdentityModule {

namespace {

// The family the area reports for the character before `position`.
QString familyAt(QTextEdit *area, int position)
{
    QTextCursor cursor(area->document());
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.constFirst().isEmpty())
        return families.constFirst();
    return format.font().resolve(area->document()->defaultFont()).family();
}

} // namespace

QString Fonts(QTextEdit *area)
{
    if (!area)
        return QString();
    QPointer<QTextEdit> guard = area;
    const QTextCursor selection = area->textCursor();
    const int start = selection.selectionStart();
    const int length = selection.selectionEnd() - start;
    QStringList names;
    for (int i = start; i < start + length; ++i) {
        // The text may have changed while events ran: positions past its end are gone.
        if (i + 1 >= area->document()->characterCount())
            break;
        const QString name = familyAt(area, i);
        bool listed = false;
        for (const QString &known : std::as_const(names))
            listed = listed || known.compare(name, Qt::CaseInsensitive) == 0;
        if (!listed)
            names.append(name);
        if (!platform::breathe(i - start + 1) || !guard)
            return names.join(QStringLiteral(", "));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace FontIdentityModule

FontIdentityWindow::FontIdentityWindow()
    : platform::Window(QStringLiteral("FontIdentityWindow"))
{
    setMenuBarModel(MainMenu::instance());
    setWindowTitle(QStringLiteral("Identity Fonts"));
    setFrame(Document);
    setContentSize(670, 423);
    setMinimumContentSize(64, 64);
    applyLayout(fontIdentityWindowLayout());
    SampleFld()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SampleFld()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FontNamesFld()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabOrder(SampleFld(), PushButton3());
    setTabOrder(PushButton3(), FontNamesFld());
    SampleFld()->setTabChangesFocus(true);
    FontNamesFld()->setTabChangesFocus(true);
    connect(PushButton3(), &QPushButton::clicked, this, &FontIdentityWindow::PushButton3_Action);
    show();
}

FontIdentityWindow *FontIdentityWindow::instance()
{
    return platform::SharedInstance<FontIdentityWindow>::get();
}

FontIdentityWindow *FontIdentityWindow::existing()
{
    return platform::SharedInstance<FontIdentityWindow>::existing();
}

QTextEdit *FontIdentityWindow::SampleFld() const { return control<QTextEdit>(QStringLiteral("SampleFld")); }
QPushButton *FontIdentityWindow::PushButton3() const { return control<QPushButton>(QStringLiteral("PushButton3")); }
QTextEdit *FontIdentityWindow::FontNamesFld() const { return control<QTextEdit>(QStringLiteral("FontNamesFld")); }
QLabel *FontIdentityWindow::Label2() const { return control<QLabel>(QStringLiteral("Label2")); }
QLabel *FontIdentityWindow::Label1() const { return control<QLabel>(QStringLiteral("Label1")); }

void FontIdentityWindow::PushButton3_Action()
{
    // The window stays while the walk runs; closing it stops the walk, and it gets no result.
    platform::Walk walk;
    if (!walk.started())
        return;
    walk.use(this, platform::Walk::Closing::Cancels);
    const QString names = FontIdentityModule::Fonts(SampleFld());
    if (walk.stopped())
        return;
    FontNamesFld()->setPlainText(names);
}
