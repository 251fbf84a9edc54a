#pragma once

// Opening and closing the specimen windows the way a user does.

#include "mainwindow/EditorBtn.h"
#include "mainwindow/FontViewerWindow.h"

#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace testsupport {

// Clicks the main toolbar's item of that name.
inline void clickToolbarItem(const QString &name)
{
    EditorBtn *toolbar = FontViewerWindow::instance()->Toolbar11();
    auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(toolbar->item(name)));
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Closes the open window of a class, if any, and waits until it has gone.
template<typename W>
void closeOpenWindow()
{
    if (QPointer<W> window = W::existing()) {
        window->close();
        QTRY_VERIFY(!window);
    }
}

} // namespace testsupport
