#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

// The family fonts one window shows, loaded and held while it shows them. A family's font is
// laid out in its own face only while a loaded copy of it is held (Qt's font cache forgets a
// font nothing holds and would look it up again, through every installed family for some
// scripts); a window holds each of its fonts once. When the holder goes (its window closed),
// the fonts are let go a part at a time across the event loop's breaths, first made first, so
// that Qt's cache deletes them and the memory they took goes back to the system (every few
// hundred fonts, in a breath of its own) without holding the program.
class HeldFonts
{
public:
    HeldFonts() = default;
    ~HeldFonts();
    HeldFonts(const HeldFonts &) = delete;
    HeldFonts &operator=(const HeldFonts &) = delete;

    // The family's own font at `size` (specimens::familyFont), held from now on.
    QFont familyFont(const QString &family, int size);
    // Holds a loaded font from now on (once for each definition).
    void hold(const QFont &font);
    // How many fonts are held.
    int count() const { return int(m_fonts.size()); }
    // Lets go of every font held, a part at a time (see above).
    void letGo();

    // Fonts let go and not yet given back to Qt's cache (for tests and the bench).
    static int pendingCount();

private:
    QHash<QString, QFont> m_fonts;
    // The same fonts in the order they were made.
    QList<QFont> m_made;
};
