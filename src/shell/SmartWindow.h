#pragma once

#include "platform/Window.h"

#include <QList>
#include <memory>

// One remembered window geometry, keyed by the window's title.
class windowSpecsClass
{
public:
    QString theName;
    qint32 theLeft = 0;
    qint32 theTop = 0;
    qint32 theWidth = 0;
    qint32 theHeight = 0;
    // The bytes of the line the entry was read from, and the entry's line as it read then: an
    // entry that still reads so is written back as those bytes (a title that is not UTF-8,
    // fields after the height).
    QByteArray readFrom;
    QString readAs;
};

namespace smartWindowsGlobals {

// Slot 0 holds no entry; entries are only appended.
inline QList<std::shared_ptr<windowSpecsClass>> windowSpecs{nullptr};

// Reads "Quillory_WindowData" in the Preferences folder and appends its entries.
void getWindowSpecs();
// Replaces the file with the entries in memory when they differ from it; never a file that was
// there but could not be read (that the positions were not saved is told once, with why). A
// write that fails is told with the file and the system's reason.
void saveWindowSpecs();
// Why the file could not be read, when it was there (empty otherwise).
QString &unreadableReason();
// Empties the list back to its one empty slot (start of a run).
void reset();

} // namespace smartWindowsGlobals

// A window that remembers its position and size under its title between runs.
class smartWindow : public platform::Window
{
    Q_OBJECT
public:
    using platform::Window::Window;

    void getMySpecs();
    void saveMySpecs();

protected:
    void eventOpen() final { Event_Open(); }
    void eventClose() final { Event_Close(); }
    void Event_Open();
    void Event_Close();
    // Raised to the subclass after the geometry was applied or saved.
    virtual void Open() {}
    virtual void Close() {}
};
