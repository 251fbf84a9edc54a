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
};

namespace smartWindowsGlobals {

// Slot 0 holds no entry; entries are only appended.
inline QList<std::shared_ptr<windowSpecsClass>> windowSpecs{nullptr};

// Reads "Quillory_WindowData" in the Preferences folder and appends its entries.
void getWindowSpecs();
// Sets the entry's line in the file as the file holds it then (platform::LineFile): every other
// line stays as it is, and what other copies saved comes into the list. Never a file that could
// not be read (that the positions were not saved is told once, with why). A write that fails is
// told with the file and the reason.
void saveWindowSpecs(const windowSpecsClass &specs);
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
