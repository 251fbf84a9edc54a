#pragma once

#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

namespace fonts {

// Where a font file lies: the user's own tree, the distribution's font folders, the fonts
// installed for every user of the computer, or anywhere else.
enum class FontLocation { Users, System, Library, Other };

// The folders the location classifier tells apart. Settings, so that tests point them at
// fixture folders.
struct FontRoots
{
    QString home;          // "Users": anything under it (the user's Fonts folder among them)
    QStringList system;    // "System": /usr/share/fonts and the distribution's other font folders
    QStringList library;   // "Library": /usr/local/share/fonts
    static FontRoots defaults();
};

// One face of an installed family: a file (and the face's index in a collection file, with a
// variable font's named instance in the upper 16 bits, as FreeType numbers them) and its
// style as fontconfig reads it.
struct FontFace
{
    QString file;
    int index = 0;
    int weight = -1; // fontconfig's weight (80 regular, 200 bold); -1 when it is a range
    int slant = -1;  // fontconfig's slant (0 roman, 100 italic, 110 oblique)
    int width = -1;  // fontconfig's width (100 normal)
    QString style;   // the style name ("Bold", "Condensed Medium")
    bool isBold() const { return weight >= 180; }
    bool isItalic() const { return slant > 0; }
    bool operator==(const FontFace &other) const { return file == other.file && index == other.index; }
};

// The font kit: installed families, the file behind a family, activation of font files for
// this process or for all programs. A thin layer over fontconfig, FreeType and Qt's font
// database, which it keeps in agreement.
class FontKit
{
public:
    // Results of activate() and deactivate().
    enum Result {
        Success = 0,
        NoSuchFile = 1,       // missing, or a folder
        NotAFont = 2,         // FreeType cannot open it, or it has no family name
        Refused = 3,          // Qt's font database refused the file
        NotActivated = 4,     // deactivate(): the file was not activated by this program
        AlreadyInstalled = 5, // a different file of that name is in the user's Fonts folder
        MoveFailed = 6,       // the file could not be moved into the user's Fonts folder
    };

    static FontKit &instance();
    ~FontKit();

    // Every installed typographic family once, sorted ignoring case: the first family name of
    // each font in fontconfig (in the user's language where the font has one, else English),
    // the family its styles live in. Legacy per-weight and per-width names ("DejaVu Sans
    // Condensed") are no families of their own. Includes the fonts activated for this process;
    // picks up fonts other programs installed (the one call that looks whether the font
    // folders changed; the lookups below use the index as the last families() left it).
    // When the folders changed, fontconfig is read again on a worker thread: called by a walk
    // (at its own level, never from drawing code) the wait breathes, the lookups answering
    // from the last index meanwhile and a families() from an event of the breath sharing that
    // re-read; outside a walk it waits without events. A walk asked to stop (the quit) gets the
    // last index at once; the re-read goes on and the next families() takes it in.
    QStringList families();
    // Family by name, ignoring case: any name of an installed font, a legacy name included.
    bool hasFamily(const QString &family);
    // The installed typographic family a name stands for (a legacy name gives the family it
    // belongs to), or "" when it is not installed. installedFamily() below asks this.
    QString familyName(const QString &family);
    // The file of the family's plain instance (style 0, size 0): its regular roman face of
    // normal width, else the nearest; "" when fontconfig knows no font of that family name.
    QString familyFile(const QString &family);
    // Every file holding a face of the family (sorted by path).
    QStringList familyFiles(const QString &family);
    // Every face of the family, with its style (sorted by file and index).
    QList<FontFace> familyFaces(const QString &family);
    // The family's own face nearest the style: bold and italic where the family has them,
    // else its nearest face (the caller synthesises what is missing). An empty file when the
    // family is not installed.
    FontFace styleFace(const QString &family, bool bold, bool italic);

    // Activates a font file. onlyLocal: for this process only, until it quits. Otherwise for
    // all programs: the file is moved into the user's Fonts folder (when it is not there
    // already), fontconfig's cache of that folder is refreshed and this process registers it
    // at its new path (given in `installedPath`). 0 on success; a file that is not a font
    // answers non-zero and nothing is activated.
    int activate(const QString &file, bool onlyLocal, QString *installedPath = nullptr);
    // Takes back a local activation of this program (the file stays where it is). Fonts are
    // only ever taken back for this process: onlyLocal false does the same.
    int deactivate(const QString &file, bool onlyLocal = true);
    // Takes back every local activation (Qt reads its database once).
    void deactivateAll();
    // Takes back the local activations of these files, those of them this program activated
    // (Qt reads its database once for them all: with thousands of fonts installed, each read
    // takes seconds).
    void deactivateFiles(const QStringList &files);
    bool isActivated(const QString &file) const;
    // Files activated for this process, in activation order.
    QStringList activatedFiles() const;

    // --- Install of many files: each moved on its own, everything refreshed once.
    // Moves a font file into the user's Fonts folder and nothing else: Success (the new path
    // in `installedPath`), NoSuchFile, NotAFont, AlreadyInstalled (a file of that name is
    // there; it is never replaced) or MoveFailed, with the system's words in `reason`. A file
    // already in the folder stays. A move from another file system never leaves part of a
    // file in the folder: the copy is put in place only whole, and the original removed only then.
    int moveIntoUserFonts(const QString &file, QString *installedPath, QString *reason = nullptr);
    // After the moves (old path -> new path): local activations of the old paths are taken
    // back, fontconfig's cache of the user's Fonts folder is refreshed and this process
    // registers the new files, once for all of them. RecordsOnly (the program is ending) only
    // takes the activations back and marks the index out of date: the folder's new time makes
    // fontconfig read it again in whichever program looks next.
    enum class AfterInstall { Refresh, RecordsOnly };
    void installsDone(const QList<QPair<QString, QString>> &moved, AfterInstall after = AfterInstall::Refresh);

    // A font file that this process has registered was moved: registers it again at its new
    // path (Qt would keep the old path and draw a fallback face) and refreshes fontconfig's
    // cache of the new folder when it is the user's Fonts folder.
    void fileMoved(const QString &oldPath, const QString &newPath);
    // Refreshes fontconfig's cache of one font folder, so that other programs see its fonts.
    // Breathing, inside a walk, events run while a worker reads the folder.
    bool refreshFolder(const QString &dir, bool breathing = false);

    // Registers with Qt the fonts fontconfig lists that Qt has not seen (installed by another
    // program during the run). families() does it; drawing code may call it before drawing
    // (its wait for a re-read lets no events run).
    void syncWithFontconfig();

    // The location of a font file path.
    FontLocation location(const QString &path) const;
    void setRoots(const FontRoots &roots);
    FontRoots roots() const { return m_roots; }
    // $XDG_DATA_HOME/fonts (~/.local/share/fonts) unless set.
    QString userFontsFolder() const;
    void setUserFontsFolder(const QString &dir);
    // Whether the path lies in the user's Fonts folder (the "own Fonts folder" case of Users).
    bool isInUserFontsFolder(const QString &path) const;

    // A concrete installed family for a name a layout asks for that may not be installed
    // ("Lucida Grande", "Geneva", "Verdana", "System"...): the name itself when installed,
    // "System" the application's default family, else fontconfig's match, once per name.
    QString resolveFamily(const QString &requested);
    // The concrete family of the application's default font (fontconfig's sans-serif when the
    // application font names no installed family): set it as the application font at start.
    QString defaultFamily();
    // Builds the index now (and lets Qt read every font), so that later lookups are instant.
    void warmUp() { ensureIndex(false); }
    // Lists the installed fonts into the kit's first index on the calling thread, once
    // fontconfig has read them (the fonts' start thread): with 20,000 families the listing takes
    // a few hundred milliseconds, which the main thread's first question then does not spend.
    // It touches nothing of the kit: the index waits aside, and the main thread takes it in
    // when it first asks, if fontconfig's configuration and folders are still those it listed
    // and nothing was activated meanwhile (else it lists them again itself). `stop`, when set,
    // gives the listing up (the program quits).
    static void prepareFirstIndex(const std::atomic<bool> *stop = nullptr);
    // A font of an installed family (a missing name is resolved first, so Qt never looks up
    // a family that is not installed). pixelSize <= 0 keeps the default size.
    QFont fontFor(const QString &family, int pixelSize = -1, bool bold = false, bool italic = false);
    // The same for a sample drawn with Qt's text: laid out in the family's own face alone,
    // whatever the text's script, and Qt never looks through other fonts for it (characters
    // the family lacks show as the font's own empty box). The font comes loaded: text laid out
    // with a font of the same definition uses this face while a copy of it is held (keep the
    // copy as long as the text shows). Interface text keeps fontFor.
    QFont sampleFont(const QString &family, int pixelSize = -1, bool bold = false, bool italic = false);

    // Whether FreeType opens the file as a font that has a family name (given in `family`).
    static bool isFontFile(const QString &path, QString *family = nullptr);

    // Forgets the index; the next question rebuilds it.
    void invalidate();
    // How many times the index was built (for tests).
    int rebuildCount() const { return m_rebuilds; }
    // Whether a re-read of fontconfig runs on its worker (for tests).
    bool isRereading() const { return m_reread != nullptr; }

private:
    FontKit();

    using Face = FontFace;
    struct Family
    {
        QString name;
        std::vector<Face> faces;
        int regular = -1; // index into faces, -1 until sorted
    };
    static int nearestFace(const Family &family, bool bold, bool italic);
    // An index as one listing of a fontconfig configuration makes it (FontKit.cpp).
    struct Index;
    // A re-read of fontconfig on a worker thread, and what it found (FontKit.cpp).
    struct Reread;
    // False when `stop` was set before the listing ended (the index is then incomplete).
    static bool buildIndex(Index &index, const QString &language, const std::atomic<bool> *stop = nullptr);
    // The index prepareFirstIndex() left aside, when it still tells the current configuration.
    bool takeFirstIndex(Index &index);
    struct FirstIndex;
    static FirstIndex &firstIndex();

    // The index, read again when the program changed the fonts or (checkUpToDate) the font
    // folders changed. `breathing`: a walk's own call, whose wait for a re-read breathes.
    void ensureIndex(bool checkUpToDate, bool breathing = false);
    void rebuildIndex();
    void adoptIndex(Index &index);
    // The font folders changed: a new configuration and its index are made on a worker
    // thread, then taken in on this one.
    void reread(bool breathing);
    // Starts that re-read, with the activations carried over, and leaves it running.
    void startReread();
    void waitForReread(bool breathing);
    void takeReread(const std::shared_ptr<Reread> &job, bool breathing);
    void forgetForQt(const QString &file);
    // Files taken back from this process: out of the index and of what waits to be listed.
    void tookBack(const QSet<QString> &files);
    void hideFiles(const QSet<QString> &files);
    // Whether the index lists what fontconfig holds, as far as the program changed it.
    bool isListed() const { return m_valid && m_unlisted.isEmpty(); }
    void registerNewFilesWithQt();
    QString matchFamily(const QString &requested);
    QString earlyMatch(const QString &requested);
    void computeFamilies();
    // Qt opens a font file by a UTF-8 name only: the faces of the family whose file names are
    // not UTF-8 are given to Qt from their bytes (once each), so that it draws them from their
    // own files and not from another font.
    void giveQtRawNamedFaces(const QString &family);
    const Family *findFamily(const QString &name);
    // Whether a file of the family still stands where the last listing found it (true for a
    // family the last index does not hold).
    bool anyFaceOnDisk(const QString &family);
    int registerWithQt(const QString &file);
    void dropAppFont(const QString &file);
    int installForAllPrograms(const QString &file, QString *installedPath);
    // NoSuchFile, NotAFont or Success with the file's clean absolute path.
    int fontFilePath(const QString &file, QString *path);

    FontRoots m_roots;
    QString m_userFontsFolder;

    bool m_valid = false;
    bool m_needReload = false;
    bool m_waitingForReread = false; // a wait for the re-read lets events run
    std::shared_ptr<Reread> m_reread; // the re-read under way, while its caller waits
    int m_rebuilds = 0;
    quint64 m_dirsSignature = 0;
    std::vector<Family> m_index;
    QHash<QString, int> m_byName;      // lower-case name (typographic or legacy) -> m_index
    QSet<QString> m_indexFiles;        // every file the index holds
    // file -> each of its faces' other names (lower-case) with the family it leads to
    QHash<QString, QList<QPair<QString, int>>> m_otherNames;
    QSet<QString> m_unlisted;          // activated files the index does not list yet
    QSet<QString> m_filesKnownToQt;    // files Qt's database has (listed at start or registered)
    bool m_familiesValid = false;
    QStringList m_families;
    QHash<QString, QString> m_installed; // lower-case -> spelling of families()

    QStringList m_activated;          // files activated for this process, in order
    QSet<QString> m_activatedSet;
    QHash<QString, int> m_qtIds;      // file -> Qt application font id
    QSet<QString> m_rawNamedFamilies; // case-folded families with a file name that is not UTF-8
    QSet<QString> m_givenByBytes;     // such files given to Qt from their bytes
    QHash<QString, QString> m_resolved;
};

// The one look-up for every font made from a name that may not be installed (a pasted run's,
// a group member's, a favourite's, one read from a file): the installed family's own name for
// `name`, ignoring case (a legacy per-style name gives the family it belongs to), or "" when
// no installed family has that name. It answers from the program's own index of installed
// families alone, a hash look-up. A name it does not answer is never handed to Qt: Qt's search
// for a family it does not know goes over every installed family and then its fallbacks,
// seconds a name with 20,000 families installed; draw such text in the area's own font.
QString installedFamily(const QString &name);

} // namespace fonts
