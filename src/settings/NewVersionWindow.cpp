/*
 * Builds the update prompt as a movable modal window centred on the main screen. Download Now
 * opens the new version's download address in the browser and then closes; Download Later, Escape
 * and the close box only close. The message label has no text in the layout and is set to plain
 * text here.
 */
#include "settings/NewVersionWindow.h"

#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "settings/DialogHelpers.h"
#include "settings/VersionCheck.h"

newVersionWindow::newVersionWindow()
    : platform::Window(QStringLiteral("newVersionWindow"))
{
    setWindowTitle(QStringLiteral("New Version Available"));
    setFrame(MovableModal);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setContentSize(457, 147);
    applyLayout(newVersionWindowLayout());
    setFixedSize(size());
    // The message holds text from the network: it is shown as plain text, never as markup.
    StaticText1()->setTextFormat(Qt::PlainText);
    settings::pressOnReturn(this, PushButton1());
    // Escape closes it as "Download Later" does.
    setClosesOnEscape(true);
    connect(PushButton1(), &QPushButton::clicked, this, &newVersionWindow::PushButton1_Action);
    connect(PushButton2(), &QPushButton::clicked, this, &newVersionWindow::PushButton2_Action);
    settings::centreOnMainScreen(this);
}

newVersionWindow *newVersionWindow::instance()
{
    return platform::SharedInstance<newVersionWindow>::get();
}

newVersionWindow *newVersionWindow::existing()
{
    return platform::SharedInstance<newVersionWindow>::existing();
}

QString newVersionWindow::downloadUrl()
{
    // The fixed archive path is appended to makerServer() with no slash check, so a server value
    // that ends in "/" gives a double slash.
    return VersionCheck::makerServer() + QStringLiteral("/cobblecraft.zip");
}

QLabel *newVersionWindow::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }
QPushButton *newVersionWindow::PushButton1() const { return control<QPushButton>(QStringLiteral("PushButton1")); }
QPushButton *newVersionWindow::PushButton2() const { return control<QPushButton>(QStringLiteral("PushButton2")); }
platform::Canvas *newVersionWindow::Canvas1() const { return control<platform::Canvas>(QStringLiteral("Canvas1")); }

void newVersionWindow::PushButton1_Action()
{
    // The result of showUrl is not checked, so the prompt closes either way.
    platform::showUrl(downloadUrl());
    close();
}

void newVersionWindow::PushButton2_Action()
{
    close();
}
