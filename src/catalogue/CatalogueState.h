#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// The font sets a listing can show. Their spelled names are the ones the program stores and
// compares ("All", "uninstalled", "fontbookcollections", ...).
enum class FontSet {
    None,
    All,
    Users,
    System,
    Library,
    Search,
    Uninstalled,
    Group,
    Ungrouped,
    FontBookCollections,
};

// What one announcement of the group files tells: the groups whose files changed (written,
// made, removed, renamed: a renamed group is its old name and its new one), as their files
// spell them, and whether the list of group names changed with them.
struct GroupChanges {
    QStringList groups;
    bool namesChanged = false;
    // What the changed groups' files hold, each file read once at the look that found the change
    // (every entry, empty ones included), for every view to share. A group the look did not read
    // (its file unreadable, or the group names changed) is not here: a view reads it itself.
    QHash<QString, QStringList> entries;
    // The installed members of the changed groups (by the group's name case-folded), looked up
    // by the first view that needs them and shared with every other view of this announcement,
    // copies of it included: one look-up of the font files per change, however many views show
    // the group.
    std::shared_ptr<QHash<QString, QStringList>> installed = std::make_shared<QHash<QString, QStringList>>();

    // Whether the group of that name (letter case ignored) is among the changed ones.
    bool touches(const QString &group) const { return groups.contains(group, Qt::CaseInsensitive); }
    bool isEmpty() const { return groups.isEmpty() && !namesChanged; }
    // The entries read of the group (its own spelling first, else letter case ignored); nullptr
    // when the look did not read it.
    const QStringList *entriesOf(const QString &group) const
    {
        if (const auto exact = entries.constFind(group); exact != entries.constEnd())
            return &*exact;
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            if (it.key().compare(group, Qt::CaseInsensitive) == 0)
                return &*it;
        }
        return nullptr;
    }
};

namespace fontsets {
// The set's spelled name ("" for None).
QString name(FontSet set);
// The set a spelled name stands for, letter case ignored (None for an unknown name).
FontSet fromName(const QString &name);
} // namespace fontsets

// What the program's windows share: the selected family and its file, the listing in force,
// the sample text, size and style, and the current group. The main window's handlers write
// it; every other window reads it and follows its signals, connecting with itself as the
// context object so that a window that has gone is disconnected.
class CatalogueState : public QObject
{
    Q_OBJECT
public:
    // The program's one state, owned by the application object (created on first use).
    static CatalogueState &instance();

    // --- The selected family (empty: none) and the file of its plain face.
    QString family() const { return m_family; }
    QString familyFile() const { return m_familyFile; }
    void setCurrentFamily(const QString &family, const QString &file);

    // --- The listing in force: its font set and its families in list order.
    FontSet fontSet() const { return m_fontSet; }
    QString fontSetName() const { return fontsets::name(m_fontSet); }
    const QStringList &listedFamilies() const { return m_listed; }
    void setListing(FontSet set, const QStringList &families);
    // The font set alone (a listing announces its set before its rows are known; a listing
    // that is refused keeps the set in force).
    void setFontSet(FontSet set);

    // --- The sample: its text, its size in pixels, bold and italic.
    QString sampleText() const { return m_sampleText; }
    int sampleSize() const { return m_sampleSize; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    void setSampleText(const QString &text);
    void setSampleSize(int size);
    void setStyle(bool bold, bool italic);

    // --- The group chosen in the group editor (empty: none).
    QString currentGroup() const { return m_currentGroup; }
    void setCurrentGroup(const QString &group);

    // --- Announcements and requests.
    // The group store wrote, created, renamed or deleted a group file.
    void announceGroupsChanged() { emit groupsChanged(); }
    // The store is about to write a group file (the write's groupsChanged follows when it was
    // made).
    void announceGroupWriteStarting() { emit groupWriteStarting(); }
    // The group files changed, by this program or another: what the Groups folder's watcher
    // found since its last look. Every view of a group follows this, not groupsChanged.
    void announceGroupFiles(const GroupChanges &changes) { emit groupFilesChanged(changes); }
    void requestDisplay(const QString &family) { emit displayRequested(family); }
    // An open display window shows the family without coming forward.
    void requestPreview(const QString &family) { emit previewRequested(family); }
    void requestFileInformation(const QString &path) { emit fileInformationRequested(path); }
    void requestAddToGroup(const QString &group, const QString &family) { emit addToGroupRequested(group, family); }
    void announceSlideshowStopped() { emit slideshowStopped(); }

    // --- What the other windows ask of the main window, which answers them.
    // The slideshow runs on the main window's timer and steps its list (a start opens the main
    // window hidden when it is not open).
    void requestSlideshowStart(int periodMs) { emit slideshowStartRequested(periodMs); }
    void requestSlideshowStop() { emit slideshowStopRequested(); }
    void requestSlideshowPeriod(int periodMs) { emit slideshowPeriodRequested(periodMs); }
    // The selection moves one family down (next) or up the main list; at an end the slideshow
    // stops.
    void requestStep(bool next) { emit stepRequested(next); }
    // A favourite phrase becomes the sample, and the display window's text with `toDisplay`.
    void requestSamplePhrase(const QString &phrase, bool toDisplay) { emit samplePhraseRequested(phrase, toDisplay); }
    // A new default sample text becomes the sample where the sample field differs from it.
    void requestDefaultSample(const QString &phrase) { emit defaultSampleRequested(phrase); }
    // The main list lists its font set again (a filter changed).
    void requestRelisting() { emit relistingRequested(); }

    // Puts everything back as at start (for tests that start the program again).
    void reset();

signals:
    void selectionChanged(const QString &family, const QString &file);
    void listingChanged();
    void sampleChanged();
    void currentGroupChanged(const QString &group);
    void groupsChanged();
    void groupWriteStarting();
    void groupFilesChanged(const GroupChanges &changes);
    void displayRequested(const QString &family);
    void previewRequested(const QString &family);
    void fileInformationRequested(const QString &path);
    void addToGroupRequested(const QString &group, const QString &family);
    void slideshowStopped();
    void slideshowStartRequested(int periodMs);
    void slideshowStopRequested();
    void slideshowPeriodRequested(int periodMs);
    void stepRequested(bool next);
    void samplePhraseRequested(const QString &phrase, bool toDisplay);
    void defaultSampleRequested(const QString &phrase);
    void relistingRequested();

private:
    explicit CatalogueState(QObject *parent);

    QString m_family;
    QString m_familyFile;
    FontSet m_fontSet = FontSet::None;
    QStringList m_listed;
    QString m_sampleText;
    int m_sampleSize = 0;
    bool m_bold = false;
    bool m_italic = false;
    QString m_currentGroup;
};
