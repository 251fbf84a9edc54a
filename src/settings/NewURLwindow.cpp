/*
 * A sheet that collects a font site's name and URL. OK requires both fields to be filled and
 * refuses "###" or a line break in either. It then shows the Font Links window and appends the
 * site there. Cancel adds nothing.
 */
#include "settings/NewURLwindow.h"

#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "settings/DialogHelpers.h"
#include "settings/FontURLs.h"

namespace {

// A name or URL that the sites file could not hold as one field of one line.
bool breaksTheSitesFile(const QString &text)
{
    // Either would split the saved line: a name "A###B" would read back as the name "A" with the
    // URL "B".
    return text.contains(QStringLiteral("###")) || text.contains(QLatin1Char('\n'))
           || text.contains(QLatin1Char('\r'));
}

} // namespace

// FontURLs::PushButton1_Action re-parents the dialog to the Font Links window whenever its parent
// differs, so the parent passed here does not have to be right.
NewURLwindow::NewURLwindow()
    : platform::Window(QStringLiteral("NewURLwindow"), FontURLs::existing())
{
    setWindowTitle(QStringLiteral("Add a Site"));
    setFrame(Sheet);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint);
    setContentSize(385, 144);
    applyLayout(newURLwindowLayout());
    setFixedSize(size());
    settings::pressOnReturn(this, PushButton1());
    // Escape closes it as Cancel does: nothing is added.
    setClosesOnEscape(true);
    connect(PushButton1(), &QPushButton::clicked, this, &NewURLwindow::PushButton1_Action);
    connect(PushButton2(), &QPushButton::clicked, this, &NewURLwindow::PushButton2_Action);
    // Tab moves from the name to the URL, then to OK, then to Cancel.
    setTabOrder(EditField1(), EditField2());
    setTabOrder(EditField2(), PushButton1());
    setTabOrder(PushButton1(), PushButton2());
    EditField1()->setFocus();
}

NewURLwindow *NewURLwindow::instance()
{
    return platform::SharedInstance<NewURLwindow>::get();
}

NewURLwindow *NewURLwindow::existing()
{
    return platform::SharedInstance<NewURLwindow>::existing();
}

QLabel *NewURLwindow::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }
QLineEdit *NewURLwindow::EditField1() const { return control<QLineEdit>(QStringLiteral("EditField1")); }
QLabel *NewURLwindow::StaticText2() const { return control<QLabel>(QStringLiteral("StaticText2")); }
QLineEdit *NewURLwindow::EditField2() const { return control<QLineEdit>(QStringLiteral("EditField2")); }
QPushButton *NewURLwindow::PushButton1() const { return control<QPushButton>(QStringLiteral("PushButton1")); }
QPushButton *NewURLwindow::PushButton2() const { return control<QPushButton>(QStringLiteral("PushButton2")); }

void NewURLwindow::PushButton1_Action()
{
    const QString name = EditField1()->text();
    // With no name the URL is not read, so either empty field gets the same message.
    const QString url = name.isEmpty() ? QString() : EditField2()->text();
    if (name.isEmpty() || url.isEmpty()) {
        platform::msgBox(QStringLiteral("Both the name and URL must be filled in."), this);
        return;
    }
    // The sites file keeps one site a line, its fields apart by "###".
    if (breaksTheSitesFile(name) || breaksTheSitesFile(url)) {
        platform::msgBox(QStringLiteral("The name and URL cannot contain \"###\" or a line break."), this);
        return;
    }
    FontURLs *links = FontURLs::instance();
    // Shown first, so a Font Links window that was closed is open again when the site is appended;
    // that window saves the site when it closes.
    links->show();
    links->addSite(name, url);
    close();
}

void NewURLwindow::PushButton2_Action()
{
    close();
}
