#pragma once

#include "platform/FolderItem.h"
#include "platform/Window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// What the file information text says of a font file: its kind and its version, cut out of the
// text by the program's field rules (segments split at "«", fields at ":").
namespace fileinfo {
// Field 2 of segment 16, without its last two characters.
QString kind(const QString &info);
// Segment 37 at field 3 when it has three or more fields, else at field 2.
QString version(const QString &info);
// Whether a version value stands for no version (it holds "false", letter case ignored).
bool isNoVersion(const QString &version);
// The folder a file lies in, as the window shows it: beginning and ending with "/".
QString whereText(const QString &absolutePath);
} // namespace fileinfo

// The information of one font file: name, kind, size, folder, dates and version.
class infoWindow : public platform::Window
{
    Q_OBJECT
public:
    infoWindow();
    static infoWindow *instance();
    static infoWindow *existing();

    QLineEdit *TextField1() const;
    QLineEdit *TextField2() const;
    QLabel *nameText() const;
    QLabel *kindtext() const;
    QLabel *sizeText() const;
    QLabel *whereText() const;
    QLabel *createdText() const;
    QLabel *modifiedText() const;
    QLabel *versionText() const;
    QPushButton *PushButton1() const;

    // OK: closes the window.
    void PushButton1_Action();
    // Fills the window for a file; an invalid item changes nothing. Inside a walk (see the
    // info button) the script's wait lets events run, and a walk stopped meanwhile fills nothing.
    void getInfo(const platform::FolderItem &file);
};

// The information window's layout table.
const platform::LayoutTable &infoWindowLayout();
