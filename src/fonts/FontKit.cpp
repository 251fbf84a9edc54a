#include "fonts/FontKit.h"

#include "fonts/FontSetIndex.h"
#include "platform/FolderItem.h"
#include "platform/PathNames.h"
#include "platform/ProgramEnd.h"
#include "platform/Walk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace fonts {

namespace {

QString foldCase(const QString &name)
{
    return name.toCaseFolded();
}

bool lessIgnoringCase(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

FT_Library freeType()
{
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return lib;
    }();
    return library;
}

bool isUnder(const QString &path, const QString &root)
{
    if (root.isEmpty())
        return false;
    const QString r = QDir::cleanPath(root);
    if (r == QLatin1String("/"))
        return false;
    return path.startsWith(r + QLatin1Char('/'));
}

} // namespace

FontRoots FontRoots::defaults()
{
    FontRoots roots;
    roots.home = QDir::homePath();
    roots.system = {
        QStringLiteral("/usr/share/fonts"),
        QStringLiteral("/usr/share/X11/fonts"),
        QStringLiteral("/usr/lib/X11/fonts"),
        QStringLiteral("/usr/X11R6/lib/X11/fonts"),
        QStringLiteral("/usr/share/texmf/fonts"),
        QStringLiteral("/usr/share/texlive/texmf-dist/fonts"),
        QStringLiteral("/usr/share/poppler"),
        QStringLiteral("/var/lib/defoma"),
    };
    roots.library = {QStringLiteral("/usr/local/share/fonts")};
    return roots;
}

FontKit &FontKit::instance()
{
    static FontKit kit;
    return kit;
}

FontKit::FontKit()
    : m_roots(FontRoots::defaults())
{
}

// ---- The index -------------------------------------------------------------------------

struct FontKit::Index
{
    FcConfig *config = nullptr; // listed: a re-read's own configuration, or the current one
    quint64 dirsSignature = 0;
    std::vector<Family> families;
    QHash<QString, int> byName;      // lower-case name (typographic or legacy) -> families
    QSet<QString> files;             // every file the index holds
    QSet<QString> rawNamedFamilies;  // case-folded families with a file name that is not UTF-8
    QStringList sorted;              // the typographic families, sorted ignoring case
    QHash<QString, QString> spelling; // lower-case name -> spelling of its typographic family
    // file -> each of its faces' other names (lower-case) with the family the face is of
    QHash<QString, QList<QPair<QString, int>>> otherNames;
};

// What Qt's font database holds of each file: Qt reads a file once, when it reads fontconfig
// (every installed file, at its first look) or when the file is given to it. Another program
// may put a new font in place of a file Qt read (a copy or a save over it, a file removed and
// another made under its name): fontconfig then lists the new font's family, which Qt does not
// hold until it is given the file again. A file whose status changed (its inode's change
// time, which a write, a rename or a new file all move on) after Qt read it is given to Qt
// again. The kit's own (one instance, on the main thread); a re-read's worker gets a copy.
struct QtReadings
{
    // When Qt read the files it found at its first look: no later than the program's start.
    qint64 firstLook = 0;
    // The change time of each file as it was when the file was given to Qt.
    QHash<QString, qint64> given;
    qint64 readAt(const QString &file) const { return given.value(file, firstLook); }
};

static qint64 nowNs()
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The file's status change time (ns), or -1 when it cannot be read or is not a regular file
// (a pipe, a device: never given to Qt, whose reading would open it).
static qint64 changedAt(const QString &file)
{
    struct stat info;
    if (::stat(platform::encodePath(file).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

static QtReadings &qtReadings()
{
    static QtReadings readings{nowNs(), {}};
    return readings;
}

// Whether the file changed after Qt read it (one Qt never read is not asked here).
static bool changedSinceQtRead(const QtReadings &readings, const QString &file)
{
    return changedAt(file) > readings.readAt(file);
}

// Notes that Qt was given the file as it is now.
static void qtWasGiven(const QString &file)
{
    const qint64 changed = changedAt(file);
    qtReadings().given.insert(file, changed >= 0 ? changed : nowNs());
}

struct FontKit::Reread
{
    Index index;
    QStringList activated;        // the activations it carried over
    // Files of the index Qt did not hold when it began: new ones, and ones that changed after
    // Qt read them.
    QStringList freshFiles;
    std::future<void> done;       // the worker's end
    qsizetype registered = 0;     // fresh files given to Qt so far
    bool taken = false;
};

FontKit::~FontKit()
{
    // A re-read a stopped walk left behind ends here, its configuration never taken in.
    if (m_reread) {
        m_reread->done.wait();
        if (m_reread->index.config)
            FcConfigDestroy(m_reread->index.config);
    }
}

void FontKit::invalidate()
{
    m_valid = false;
    m_needReload = true;
    m_familiesValid = false;
}

// fontconfig compares folder times in whole seconds: a change in the same second as its last
// look goes unseen. The folders' times to the nanosecond catch it.
static quint64 fontDirsSignature(FcConfig *config)
{
    quint64 signature = 0;
    if (FcStrList *dirs = FcConfigGetFontDirs(config)) {
        while (FcChar8 *dir = FcStrListNext(dirs)) {
            struct stat info;
            const bool present = ::stat(reinterpret_cast<const char *>(dir), &info) == 0;
            signature = signature * 1099511628211ull
                + qHashMulti(0, QByteArray(reinterpret_cast<const char *>(dir)), present,
                             present ? qint64(info.st_mtim.tv_sec) : 0, present ? qint64(info.st_mtim.tv_nsec) : 0);
        }
        FcStrListDone(dirs);
    }
    return signature;
}

void FontKit::ensureIndex(bool checkUpToDate, bool breathing)
{
    if (m_reread) {
        // A re-read under way (one a wait let events run from, or one a stopped walk left):
        // the last index answers a lookup, and a look at the font folders takes that re-read
        // in instead of starting another. A walk's own listing breathes while it ends; one
        // asked from an event of a wait's breath waits without events.
        if (!checkUpToDate)
            return;
        waitForReread(breathing && !m_waitingForReread);
        if (isListed())
            return;
    }
    if (isListed() && !m_needReload) {
        if (!checkUpToDate || (FcConfigUptoDate(nullptr) && fontDirsSignature(nullptr) == m_dirsSignature))
            return;
        m_needReload = true;
    }
    if (m_rebuilds == 0 && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QFontDatabase::families(); // Qt reads fontconfig first, so that the first index matches it
    // A walk's own call reads on the worker after an activation too (a fresh configuration
    // with the activations carried over lists what the current one would).
    if (m_rebuilds > 0 && (m_needReload || breathing)) {
        reread(breathing);
        if (isListed() || m_reread)
            return; // (a re-read a stopped walk left goes on: the last index answers)
        // The activations changed while it read: listed once more, from the new configuration.
    }
    m_needReload = false;
    m_dirsSignature = fontDirsSignature(nullptr);
    rebuildIndex();
    // Qt's lookup of each face it loads finds the face by file from here on.
    FontSetIndex::instance().prepare();
}

// The application fonts of a configuration, copied, keeping those whose file passes `keep`.
static QList<FcPattern *> copyAppFonts(FcConfig *config, const std::function<bool(const QString &)> &keep)
{
    QList<FcPattern *> copies;
    if (FcFontSet *set = FcConfigGetFonts(config, FcSetApplication)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8 *file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
                continue;
            // The pattern itself, one more reference to it: a copy of each would cost more
            // than reading the list when thousands of fonts are activated.
            if (keep(platform::decodePath(reinterpret_cast<const char *>(file)))) {
                FcPatternReference(set->fonts[i]);
                copies << set->fonts[i];
            }
        }
    }
    return copies;
}

// Makes a configuration's application fonts exactly these (taking them over).
static void setAppFonts(FcConfig *config, const QList<FcPattern *> &patterns)
{
    FcConfigAppFontClear(config);
    FcFontSet *set = nullptr;
    if (!patterns.isEmpty()) {
        set = FcConfigGetFonts(config, FcSetApplication);
        if (!set) {
            // fontconfig makes the set on the first file added, even one that fails.
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>(":/non-existent"));
            set = FcConfigGetFonts(config, FcSetApplication);
        }
    }
    for (FcPattern *pattern : patterns) {
        if (!set || !FcFontSetAdd(set, pattern))
            FcPatternDestroy(pattern);
    }
}

// The fonts activated for this process as a configuration holds them in its application
// fonts: copies of their patterns, and the activated files it lacks.
struct Activations
{
    QList<FcPattern *> patterns;
    QStringList unread;
};

static Activations activationsIn(FcConfig *config, const QStringList &activated)
{
    const QSet<QString> wanted(activated.cbegin(), activated.cend());
    QSet<QString> carried;
    Activations activations;
    activations.patterns = copyAppFonts(config, [&](const QString &file) {
        if (!wanted.contains(file))
            return false;
        carried.insert(file);
        return true;
    });
    for (const QString &file : activated) {
        if (!carried.contains(file))
            activations.unread << file;
    }
    return activations;
}

// Makes the activations a configuration's application fonts (taking the patterns over),
// without reading the files again (those it lacked are read).
static void giveActivations(FcConfig *config, const Activations &activations)
{
    setAppFonts(config, activations.patterns);
    for (const QString &file : activations.unread) {
        const QByteArray path = platform::encodePath(file);
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>(path.constData()));
    }
}

void FontKit::dropAppFont(const QString &file)
{
    bool found = false;
    const QList<FcPattern *> patterns = copyAppFonts(nullptr, [&](const QString &f) {
        if (f == file) {
            found = true;
            return false;
        }
        return true;
    });
    if (found) {
        setAppFonts(nullptr, patterns);
    } else {
        for (FcPattern *pattern : patterns)
            FcPatternDestroy(pattern);
    }
}

// The user's language as fontconfig names languages ("en", "pt-br").
static QString userLanguage()
{
    return QLocale().name().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// A font's typographic family among its family names: the first in the user's language where
// the font has one, else the first English one, else the first.
static int typographicName(const QStringList &names, const QStringList &languages, const QString &user)
{
    const QString base = user.section(QLatin1Char('-'), 0, 0);
    int english = -1;
    for (int n = 0; n < names.size(); ++n) {
        const QString lang = n < languages.size() ? languages.at(n) : QString();
        if (!base.isEmpty() && (lang == user || lang == base || lang.startsWith(base + QLatin1Char('-'))))
            return n;
        if (english < 0 && (lang == QLatin1String("en") || lang.startsWith(QLatin1String("en-"))))
            english = n;
    }
    return english >= 0 ? english : 0;
}

// Lists index.config's fonts into the index. Touches nothing else: a worker thread runs it on
// a configuration of its own.
bool FontKit::buildIndex(Index &index, const QString &user, const std::atomic<bool> *stop)
{
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_STYLE, FC_WEIGHT, FC_SLANT,
                                            FC_WIDTH, FC_INDEX, nullptr);
    FcFontSet *set = FcFontList(index.config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    // Each font's typographic family holds its faces; its other names (legacy per-weight and
    // per-width names, names in other languages) lead to that family unless a font has the
    // name as its own typographic family.
    QList<QPair<QString, QPair<int, QStringList>>> otherNames; // file, slot, names
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            if (stop && i % 256 == 0 && stop->load(std::memory_order_relaxed)) {
                FcFontSetDestroy(set);
                return false;
            }
            FcPattern *font = set->fonts[i];
            FcChar8 *file = nullptr;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
                continue;
            QStringList names, languages;
            FcChar8 *value = nullptr;
            for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
                names << QString::fromUtf8(reinterpret_cast<const char *>(value));
                FcChar8 *lang = nullptr;
                languages << (FcPatternGetString(font, FC_FAMILYLANG, n, &lang) == FcResultMatch
                                  ? QString::fromUtf8(reinterpret_cast<const char *>(lang)).toLower()
                                  : QString());
            }
            if (names.isEmpty())
                continue;
            const QString family = names.at(typographicName(names, languages, user));
            if (family.isEmpty())
                continue;
            // Qt's fonts given from their bytes have no file: not a face of the index.
            if (file[0] != '/')
                continue;
            Face face;
            face.file = platform::decodePath(reinterpret_cast<const char *>(file));
            FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
            FcPatternGetInteger(font, FC_WEIGHT, 0, &face.weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &face.slant);
            FcPatternGetInteger(font, FC_WIDTH, 0, &face.width);
            if (FcPatternGetString(font, FC_STYLE, 0, &value) == FcResultMatch)
                face.style = QString::fromUtf8(reinterpret_cast<const char *>(value));
            index.files.insert(face.file);

            const QString key = foldCase(family);
            auto it = index.byName.constFind(key);
            int slot;
            if (it == index.byName.constEnd()) {
                slot = int(index.families.size());
                index.families.push_back({family, {}, -1});
                index.byName.insert(key, slot);
            } else {
                slot = *it;
            }
            index.families[size_t(slot)].faces.push_back(face);
            otherNames.append({face.file, {slot, names}});
        }
        FcFontSetDestroy(set);
    }
    for (const auto &entry : std::as_const(otherNames)) {
        const QString &file = entry.first;
        const int slot = entry.second.first;
        const QString own = foldCase(index.families[size_t(slot)].name);
        for (const QString &name : entry.second.second) {
            if (name.isEmpty())
                continue;
            const QString key = foldCase(name);
            index.byName.insert(key, index.byName.value(key, slot));
            if (key != own)
                index.otherNames[file].append({key, slot});
        }
    }

    for (Family &family : index.families) {
        auto &faces = family.faces;
        for (const Face &face : faces) {
            if (platform::hasRawBytes(face.file))
                index.rawNamedFamilies.insert(foldCase(family.name));
        }
        std::sort(faces.begin(), faces.end(), [](const Face &a, const Face &b) {
            return a.file != b.file ? a.file < b.file : a.index < b.index;
        });
        faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
        family.regular = nearestFace(family, false, false);
    }

    for (const Family &family : index.families)
        index.sorted << family.name;
    std::sort(index.sorted.begin(), index.sorted.end(), lessIgnoringCase);
    // Every name leads to its typographic family's spelling.
    for (auto it = index.byName.cbegin(); it != index.byName.cend(); ++it)
        index.spelling.insert(it.key(), index.families[size_t(it.value())].name);
    return true;
}

// The first index, listed on the fonts' start thread, until the main thread takes it in.
struct FontKit::FirstIndex
{
    QMutex mutex;
    std::unique_ptr<Index> index; // its config: the configuration it lists (a reference of its own)
    QString language;
};

FontKit::FirstIndex &FontKit::firstIndex()
{
    static FirstIndex first;
    return first;
}

void FontKit::prepareFirstIndex(const std::atomic<bool> *stop)
{
    FcConfig *config = FcConfigReference(nullptr);
    if (!config)
        return;
    auto index = std::make_unique<Index>();
    index->config = config;
    index->dirsSignature = fontDirsSignature(config);
    const QString language = userLanguage();
    if (!buildIndex(*index, language, stop)) {
        FcConfigDestroy(config);
        return;
    }
    FirstIndex &first = firstIndex();
    QMutexLocker lock(&first.mutex);
    if (first.index)
        FcConfigDestroy(first.index->config);
    first.index = std::move(index);
    first.language = language;
}

bool FontKit::takeFirstIndex(Index &index)
{
    std::unique_ptr<Index> early;
    QString language;
    {
        FirstIndex &first = firstIndex();
        QMutexLocker lock(&first.mutex);
        early = std::move(first.index);
        language = first.language;
    }
    if (!early)
        return false;
    // Taken only while it tells what fontconfig holds now: the same configuration, and no
    // font activated since (the activations are added to the current configuration, which
    // the listing may have missed). The folders as they were when it listed them: a font
    // another program installed since is found at the next look, as after any listing.
    FcConfig *current = FcConfigReference(nullptr);
    const bool same = current == early->config && m_activated.isEmpty() && language == userLanguage();
    if (current)
        FcConfigDestroy(current);
    FcConfigDestroy(early->config);
    early->config = nullptr;
    if (!same)
        return false;
    m_dirsSignature = early->dirsSignature;
    index = std::move(*early);
    return true;
}

void FontKit::rebuildIndex()
{
    Index index;
    if (m_rebuilds > 0 || !takeFirstIndex(index))
        buildIndex(index, userLanguage());
    const bool first = m_rebuilds == 0;
    adoptIndex(index);
    if (first) {
        // Qt listed these same files when it read fontconfig.
        m_filesKnownToQt.unite(m_indexFiles);
        qtReadings();
    } else {
        registerNewFilesWithQt();
    }
}

// Takes the index in (what it held before is left in `index`).
void FontKit::adoptIndex(Index &index)
{
    std::swap(m_index, index.families);
    std::swap(m_byName, index.byName);
    std::swap(m_indexFiles, index.files);
    std::swap(m_rawNamedFamilies, index.rawNamedFamilies);
    std::swap(m_families, index.sorted);
    std::swap(m_installed, index.spelling);
    std::swap(m_otherNames, index.otherNames);
    // Every activation is in it: a listing of the current configuration, or a re-read that
    // carried them (one that lacks some marks the index invalid itself).
    m_unlisted.clear();
    m_familiesValid = true;
    m_resolved.clear();
    ++m_rebuilds;
    m_valid = true;
}

// How often the wait for a re-read lets events run.
constexpr auto kRereadBreath = std::chrono::milliseconds(10);

void FontKit::reread(bool breathing)
{
    startReread();
    waitForReread(breathing);
}

void FontKit::startReread()
{
    // A new configuration reads the changed folders, on a worker thread: fontconfig keeps
    // separate configurations apart, so this one, current, serves every lookup meanwhile.
    // The activated fonts are carried over from the current one's application fonts.
    auto job = std::make_shared<Reread>();
    job->activated = m_activated;
    const Activations activations = activationsIn(nullptr, m_activated);
    const QSet<QString> knownToQt = m_filesKnownToQt;
    const QtReadings readings = qtReadings();
    const QString language = userLanguage();
    const bool withQt = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    Reread *work = job.get();
    job->done = std::async(std::launch::async, [work, activations, knownToQt, readings, language, withQt] {
        // It reads every font folder (a font on a mount that does not answer holds it for good)
        // and writes only fontconfig's caches, whole: the program's end need not wait for it.
        const platform::ProgramEnd::Leavable leavable("the font folders' re-reading");
        FcConfig *config = FcInitLoadConfigAndFonts();
        if (!config) {
            for (FcPattern *pattern : activations.patterns)
                FcPatternDestroy(pattern);
            return;
        }
        giveActivations(config, activations);
        work->index.config = config;
        work->index.dirsSignature = fontDirsSignature(config);
        buildIndex(work->index, language);
        if (withQt) {
            for (const QString &file : std::as_const(work->index.files)) {
                if (!knownToQt.contains(file) || changedSinceQtRead(readings, file))
                    work->freshFiles << file;
            }
            std::sort(work->freshFiles.begin(), work->freshFiles.end());
        }
    });
    m_needReload = false; // answered by this re-read; asked again only by a later change
    m_reread = job;
}

void FontKit::waitForReread(bool breathing)
{
    const std::shared_ptr<Reread> job = m_reread;
    if (!job)
        return;
    // Inside a walk, events run at once and then every breath until the worker ends. Once the
    // walk is asked to stop (the quit), its caller is let go at once: the re-read goes on,
    // the last index answering until the next families() takes it in.
    platform::Walk *walk = breathing ? platform::Walk::current() : nullptr;
    const bool wasWaiting = std::exchange(m_waitingForReread, m_waitingForReread || walk != nullptr);
    const auto waited = qScopeGuard([this, wasWaiting] { m_waitingForReread = wasWaiting; });
    const auto ready = [&job](std::chrono::milliseconds wait) {
        return job->done.wait_for(wait) == std::future_status::ready;
    };
    if (walk) {
        for (;;) {
            if (!walk->stopped())
                walk->breatheNow();
            if (job->taken)
                return; // a families() of the breath took it
            if (walk->stopped()) {
                if (!ready(std::chrono::milliseconds(0)))
                    return;
                break;
            }
            if (ready(kRereadBreath))
                break;
        }
    }
    takeReread(job, walk != nullptr);
}

void FontKit::takeReread(const std::shared_ptr<Reread> &job, bool breathing)
{
    job->done.wait();
    Index &index = job->index;
    if (!index.config) {
        // No configuration could be made: listed again from the current one.
        job->taken = true;
        m_reread.reset();
        m_valid = false;
        return;
    }
    // Qt knows every new file before the index that names its family is taken in: until
    // then the last index answers, so no font is asked of Qt for a family it does not know.
    platform::Walk *walk = breathing ? platform::Walk::current() : nullptr;
    QElapsedTimer sinceBreath;
    sinceBreath.start();
    while (job->registered < job->freshFiles.size()) {
        const QString file = job->freshFiles.at(job->registered++);
        // (A families() from a breath may have given it already.)
        if (m_filesKnownToQt.contains(file) && !changedSinceQtRead(qtReadings(), file))
            continue;
        m_filesKnownToQt.insert(file);
        qtWasGiven(file);
        if (changedAt(file) < 0)
            continue; // gone, or put in place by something that is no font file
        const int id = QFontDatabase::addApplicationFont(file);
        if (id >= 0)
            m_qtIds.insert(file, id);
        if (walk && !walk->stopped() && sinceBreath.elapsed() >= kRereadBreath.count()) {
            walk->breatheNow();
            sinceBreath.restart();
            if (job->taken)
                return; // a families() of the breath took it
        }
    }
    job->taken = true;
    m_reread.reset();

    FcConfig *old = FcConfigReference(nullptr);
    FcConfigSetCurrent(index.config); // the current configuration holds its own reference
    FcConfigDestroy(index.config);
    index.config = nullptr;
    const bool activationsChanged = m_activated != job->activated;
    if (activationsChanged)
        giveActivations(nullptr, activationsIn(old, m_activated));
    if (old)
        FcConfigDestroy(old);
    m_dirsSignature = index.dirsSignature;
    adoptIndex(index);
    if (activationsChanged) {
        // Fonts taken back while it read leave its index; fonts activated meanwhile are not
        // in it: listed again at the next question.
        QSet<QString> takenBack(job->activated.cbegin(), job->activated.cend());
        takenBack.subtract(m_activatedSet);
        hideFiles(takenBack);
        for (const QString &file : std::as_const(m_activated)) {
            if (!m_indexFiles.contains(file))
                m_unlisted.insert(file);
        }
    }
}

// Takes files out of the index as a listing without them would leave it, in one pass over
// the families (listing every installed font again takes a second with 20,000 installed):
// families left with no face go, and so do the other names only their faces brought. A name
// two families share keeps the family it led to while that family still has it.
void FontKit::hideFiles(const QSet<QString> &files)
{
    QSet<QString> gone;
    for (const QString &file : files) {
        if (m_indexFiles.contains(file))
            gone.insert(file);
    }
    if (gone.isEmpty())
        return;
    std::vector<int> slotNow(m_index.size(), -1);
    QSet<QString> dropped;
    std::vector<Family> kept;
    kept.reserve(m_index.size());
    for (size_t i = 0; i < m_index.size(); ++i) {
        Family &family = m_index[i];
        const auto end = std::remove_if(family.faces.begin(), family.faces.end(),
                                        [&](const Face &face) { return gone.contains(face.file); });
        const bool lost = end != family.faces.end();
        family.faces.erase(end, family.faces.end());
        if (family.faces.empty()) {
            m_rawNamedFamilies.remove(foldCase(family.name));
            dropped.insert(family.name);
            continue;
        }
        if (lost) {
            family.regular = nearestFace(family, false, false);
            const bool raw = std::any_of(family.faces.cbegin(), family.faces.cend(),
                                         [](const Face &face) { return platform::hasRawBytes(face.file); });
            if (!raw)
                m_rawNamedFamilies.remove(foldCase(family.name));
        }
        slotNow[i] = int(kept.size());
        kept.push_back(std::move(family));
    }
    for (const QString &file : std::as_const(gone)) {
        m_indexFiles.remove(file);
        m_otherNames.remove(file);
    }
    // The other names the remaining faces bring, and the families they lead to.
    QSet<QPair<QString, int>> brought;
    QHash<QString, int> firstBringer;
    for (auto it = m_otherNames.begin(); it != m_otherNames.end(); ++it) {
        for (auto &name : it.value()) {
            name.second = slotNow[size_t(name.second)];
            brought.insert(name);
            firstBringer.insert(name.first, std::min(firstBringer.value(name.first, name.second), name.second));
        }
    }
    QHash<QString, int> byName;
    byName.reserve(m_byName.size());
    for (size_t slot = 0; slot < kept.size(); ++slot)
        byName.insert(foldCase(kept[slot].name), int(slot));
    for (auto it = m_byName.cbegin(); it != m_byName.cend(); ++it) {
        if (byName.contains(it.key()))
            continue;
        const int now = slotNow[size_t(it.value())];
        if (now >= 0 && brought.contains({it.key(), now}))
            byName.insert(it.key(), now);
        else if (const auto bringer = firstBringer.constFind(it.key()); bringer != firstBringer.constEnd())
            byName.insert(it.key(), *bringer);
    }
    m_index = std::move(kept);
    m_byName = std::move(byName);
    if (!m_familiesValid)
        return;
    // The sorted list keeps its order without the families gone.
    m_families.removeIf([&](const QString &name) { return dropped.contains(name); });
    m_installed.clear();
    for (auto it = m_byName.cbegin(); it != m_byName.cend(); ++it)
        m_installed.insert(it.key(), m_index[size_t(it.value())].name);
}

void FontKit::registerNewFilesWithQt()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QStringList fresh;
    for (const QString &file : std::as_const(m_indexFiles)) {
        if (!m_filesKnownToQt.contains(file))
            fresh << file;
    }
    std::sort(fresh.begin(), fresh.end());
    for (const QString &file : std::as_const(fresh)) {
        m_filesKnownToQt.insert(file);
        qtWasGiven(file);
        if (changedAt(file) < 0)
            continue; // gone, or put in place by something that is no font file
        const int id = QFontDatabase::addApplicationFont(file);
        if (id >= 0)
            m_qtIds.insert(file, id);
    }
}

void FontKit::computeFamilies()
{
    if (m_familiesValid)
        return;
    m_families.clear();
    m_installed.clear();
    for (const Family &family : m_index)
        m_families << family.name;
    std::sort(m_families.begin(), m_families.end(), lessIgnoringCase);
    // Every name leads to its typographic family's spelling.
    for (auto it = m_byName.cbegin(); it != m_byName.cend(); ++it)
        m_installed.insert(it.key(), m_index[size_t(it.value())].name);
    m_familiesValid = true;
}

// The face nearest a style: the slant first, then the width nearest normal, then the weight
// nearest regular or bold (heavier rather than lighter for bold); a variable font's range
// counts as its default, regular instance.
int FontKit::nearestFace(const Family &family, bool bold, bool italic)
{
    int best = -1;
    double bestScore = 0;
    const int target = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    for (size_t i = 0; i < family.faces.size(); ++i) {
        const Face &face = family.faces[i];
        const int weight = face.weight < 0 ? FC_WEIGHT_REGULAR : face.weight;
        const int width = face.width < 0 ? FC_WIDTH_NORMAL : face.width;
        double score = (face.isItalic() != italic ? 10000 : 0) + 4.0 * std::abs(width - FC_WIDTH_NORMAL)
            + std::abs(weight - target) + (bold && weight < target ? 0.5 : 0) + (face.weight < 0 ? 0.25 : 0);
        if (best < 0 || score < bestScore) {
            best = int(i);
            bestScore = score;
        }
    }
    return best;
}

const FontKit::Family *FontKit::findFamily(const QString &name)
{
    ensureIndex(false);
    auto it = m_byName.constFind(foldCase(name));
    return it == m_byName.constEnd() ? nullptr : &m_index[size_t(*it)];
}

// ---- Families --------------------------------------------------------------------------

QStringList FontKit::families()
{
    ensureIndex(true, true);
    computeFamilies();
    return m_families;
}

void FontKit::syncWithFontconfig()
{
    ensureIndex(true);
}

bool FontKit::hasFamily(const QString &family)
{
    return !familyName(family).isEmpty();
}

QString FontKit::familyName(const QString &family)
{
    if (family.isEmpty())
        return {};
    ensureIndex(false);
    computeFamilies();
    return m_installed.value(foldCase(family));
}

QString installedFamily(const QString &name)
{
    return FontKit::instance().familyName(name);
}

QString FontKit::familyFile(const QString &family)
{
    const Family *f = findFamily(family);
    if (!f || f->faces.empty())
        return {};
    return f->faces[size_t(std::max(0, f->regular))].file;
}

bool FontKit::anyFaceOnDisk(const QString &family)
{
    // The last index as it stands: asking it must not make it list the fonts again.
    if (m_rebuilds == 0)
        return true;
    auto it = m_byName.constFind(foldCase(family));
    if (it == m_byName.constEnd())
        return true; // not the index's: nothing to tell
    const Family *f = &m_index[size_t(*it)];
    return std::any_of(f->faces.cbegin(), f->faces.cend(), [](const Face &face) { return changedAt(face.file) >= 0; });
}

QList<FontFace> FontKit::familyFaces(const QString &family)
{
    QList<FontFace> faces;
    if (const Family *f = findFamily(family))
        faces = QList<FontFace>(f->faces.cbegin(), f->faces.cend());
    return faces;
}

FontFace FontKit::styleFace(const QString &family, bool bold, bool italic)
{
    const Family *f = findFamily(family);
    if (!f || f->faces.empty())
        return {};
    if (!bold && !italic)
        return f->faces[size_t(std::max(0, f->regular))];
    return f->faces[size_t(nearestFace(*f, bold, italic))];
}

QStringList FontKit::familyFiles(const QString &family)
{
    QStringList files;
    if (const Family *f = findFamily(family)) {
        for (const Face &face : f->faces) {
            if (!files.contains(face.file))
                files << face.file;
        }
    }
    return files;
}

// ---- Activation ------------------------------------------------------------------------

bool FontKit::isFontFile(const QString &path, QString *family)
{
    if (family)
        family->clear();
    FT_Library library = freeType();
    if (!library || !QFileInfo(path).isFile())
        return false;
    const QByteArray name = platform::encodePath(path);
    FT_Face face = nullptr;
    if (FT_New_Face(library, name.constData(), 0, &face) != 0 || !face)
        return false;
    bool ok = face->num_glyphs > 0
        && FT_Load_Glyph(face, FT_UInt(face->num_glyphs - 1), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0;
    QString familyName;
    if (ok && !family) {
        ok = face->family_name && *face->family_name;
    } else if (ok) {
        // fontconfig reads the names as Qt will (UTF-8, the typographic family first).
        if (FcPattern *pattern = FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8 *>(name.constData()), 0, nullptr)) {
            FcChar8 *value = nullptr;
            if (FcPatternGetString(pattern, FC_FAMILY, 0, &value) == FcResultMatch && value)
                familyName = QString::fromUtf8(reinterpret_cast<const char *>(value));
            FcPatternDestroy(pattern);
        }
        if (familyName.isEmpty() && face->family_name)
            familyName = QString::fromUtf8(face->family_name);
        ok = !familyName.trimmed().isEmpty();
    }
    FT_Done_Face(face);
    if (ok && family)
        *family = familyName;
    return ok;
}

int FontKit::registerWithQt(const QString &file)
{
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0)
        return -1;
    m_qtIds.insert(file, id);
    m_filesKnownToQt.insert(file);
    qtWasGiven(file);
    m_familiesValid = false;
    return id;
}

int FontKit::fontFilePath(const QString &file, QString *path)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile())
        return NoSuchFile;
    *path = QDir::cleanPath(info.absoluteFilePath());
    return isFontFile(*path) ? Success : NotAFont;
}

int FontKit::activate(const QString &file, bool onlyLocal, QString *installedPath)
{
    if (!onlyLocal)
        return installForAllPrograms(file, installedPath);
    if (installedPath)
        installedPath->clear();
    QString path;
    if (const int result = fontFilePath(file, &path); result != Success)
        return result;

    if (m_activatedSet.contains(path))
        return Success;
    if (m_rebuilds == 0)
        ensureIndex(false);
    // (The last index is good enough here: activating a folder must not list all fonts per file.)
    if (m_indexFiles.contains(path) && m_filesKnownToQt.contains(path))
        return Success; // installed already: this process sees it
    if (registerWithQt(path) < 0)
        return Refused;
    m_activated << path;
    m_activatedSet.insert(path);
    // Qt put the file into this process's fontconfig application fonts; list again.
    m_unlisted.insert(path);
    return Success;
}

int FontKit::installForAllPrograms(const QString &file, QString *installedPath)
{
    const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    QString target;
    const int result = moveIntoUserFonts(path, &target);
    if (installedPath)
        installedPath->clear();
    if (result != Success)
        return result;
    installsDone({{path, target}});
    if (installedPath)
        *installedPath = target;
    return Success;
}

int FontKit::moveIntoUserFonts(const QString &file, QString *installedPath, QString *reason)
{
    QString path;
    const int checked = fontFilePath(file, &path); // before installedPath, which may be `file`
    if (installedPath)
        installedPath->clear();
    if (reason)
        reason->clear();
    if (checked != Success)
        return checked;
    const QString folder = QDir::cleanPath(userFontsFolder());
    if (!platform::makeFolders(folder, reason))
        return MoveFailed;
    QString target = path;
    if (!isUnder(path, folder)) {
        target = folder + QLatin1Char('/') + QFileInfo(path).fileName();
        // Never replace a font the user has installed under that name.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return AlreadyInstalled;
        QString why;
        if (!platform::moveFileWhole(path, target, &why)) {
            if (reason)
                *reason = why;
            return QFileInfo(target).isSymLink() || QFileInfo::exists(target) ? AlreadyInstalled : MoveFailed;
        }
    }
    if (installedPath)
        *installedPath = target;
    return Success;
}

void FontKit::installsDone(const QList<QPair<QString, QString>> &moved, AfterInstall after)
{
    if (moved.isEmpty())
        return;
    QSet<QString> gone;
    for (const auto &move : moved) {
        const QString from = QDir::cleanPath(QFileInfo(move.first).absoluteFilePath());
        if (from == QDir::cleanPath(move.second))
            continue;
        gone.insert(from);
        m_activatedSet.remove(from);
        // Qt keeps its entry for the old path; registering the new file for the same family
        // and style takes its place, without Qt reading every font again as a removal would.
        m_qtIds.remove(from);
        m_filesKnownToQt.remove(from);
    }
    if (!gone.isEmpty()) {
        // One pass over the activations for all the files (a folder's worth, of thousands).
        m_activated.removeIf([&](const QString &f) { return gone.contains(f); });
        setAppFonts(nullptr, copyAppFonts(nullptr, [&](const QString &f) { return !gone.contains(f); }));
    }
    if (after == AfterInstall::RecordsOnly) {
        m_needReload = true;
        m_valid = false;
        m_familiesValid = false;
        return;
    }
    // fontconfig lists the files from the folder; the new index registers them with Qt.
    refreshFolder(userFontsFolder(), true);
    m_valid = false;
    m_familiesValid = false;
    // A walk asked to stop meanwhile (the quit, mostly) reads nothing more: the next look at
    // the fonts lists them again.
    if (const platform::Walk *walk = platform::Walk::current(); walk && walk->stopped()) {
        m_needReload = true;
        return;
    }
    ensureIndex(true, true);
}

void FontKit::fileMoved(const QString &oldPath, const QString &newPath)
{
    const QString from = QDir::cleanPath(QFileInfo(oldPath).absoluteFilePath());
    const QString to = QDir::cleanPath(QFileInfo(newPath).absoluteFilePath());
    const bool wasActivated = m_activatedSet.remove(from);
    if (wasActivated)
        m_activated.removeAll(from);
    // Qt keeps its entry for the old path; registering the new file for the same family and
    // style takes its place, without Qt reading every font again as a removal would make it.
    m_qtIds.remove(from);
    m_filesKnownToQt.remove(from);
    dropAppFont(from);

    if (isInUserFontsFolder(to)) {
        // Installed: fontconfig lists it from the folder; the next index registers it with Qt.
        refreshFolder(QFileInfo(to).absolutePath());
    } else if (wasActivated && isFontFile(to) && registerWithQt(to) >= 0) {
        m_activated << to;
        m_activatedSet.insert(to);
    }
    m_valid = false;
    m_familiesValid = false;
}

// Writes fontconfig's cache of one folder anew from its files (`config` null: the current
// configuration).
static bool rescanFolder(const QString &dir, FcConfig *config)
{
    const QByteArray path = platform::encodePath(dir);
    if (FcCache *cache = FcDirCacheRescan(reinterpret_cast<const FcChar8 *>(path.constData()), config)) {
        FcDirCacheUnload(cache);
        return true;
    }
    QProcess fcCache;
    fcCache.start(QStringLiteral("fc-cache"), {dir});
    return fcCache.waitForFinished(60000) && fcCache.exitStatus() == QProcess::NormalExit
        && fcCache.exitCode() == 0;
}

bool FontKit::refreshFolder(const QString &dir, bool breathing)
{
    const QString folder = QDir::cleanPath(dir);
    platform::Walk *walk = breathing ? platform::Walk::current() : nullptr;
    if (!walk || walk->stopped()) {
        m_needReload = true;
        return rescanFolder(folder, nullptr);
    }
    // A folder of thousands of new files takes seconds to read: a worker reads it, with a
    // configuration of its own, while events run. A walk asked to stop lets it finish alone
    // (the cache is written whole or not at all).
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    std::thread([done, folder] {
        const platform::ProgramEnd::Leavable leavable("the reading of a font folder");
        FcConfig *config = FcInitLoadConfig();
        const bool rescanned = config && rescanFolder(folder, config);
        if (config)
            FcConfigDestroy(config);
        done->set_value(rescanned);
    }).detach();
    // Meanwhile the last index answers lookups (a re-read now would not see the new files).
    for (;;) {
        walk->breatheNow();
        if (walk->stopped()) {
            m_needReload = true;
            return false;
        }
        if (result.wait_for(kRereadBreath) == std::future_status::ready) {
            m_needReload = true;
            return result.get();
        }
    }
}

// A file taken back stays in Qt's database: taking it out would make Qt read its whole
// database again at its next look (seconds with 20,000 families installed). The program never
// asks Qt for a family its index does not list, and fontconfig forgets the file (its
// application fonts, Qt's copies among them, lose it), so nothing is drawn from it; activated
// again, it is given to Qt anew, whatever it holds by then.
void FontKit::forgetForQt(const QString &file)
{
    m_filesKnownToQt.remove(file);
    m_qtIds.remove(file);
}

int FontKit::deactivate(const QString &file, bool onlyLocal)
{
    Q_UNUSED(onlyLocal) // fonts are only ever taken back for this process
    const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    if (!m_activatedSet.remove(path))
        return NotActivated;
    m_activated.removeAll(path);
    forgetForQt(path);
    dropAppFont(path);
    tookBack({path});
    return Success;
}

void FontKit::deactivateAll()
{
    deactivateFiles(m_activated);
}

void FontKit::deactivateFiles(const QStringList &files)
{
    QSet<QString> removed;
    for (const QString &file : files) {
        const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        if (m_activatedSet.remove(path))
            removed.insert(path);
    }
    if (removed.isEmpty())
        return;
    // One pass over the activations, whatever the number taken back.
    m_activated.removeIf([&](const QString &file) { return removed.contains(file); });
    for (const QString &file : std::as_const(removed))
        forgetForQt(file);
    setAppFonts(nullptr, copyAppFonts(nullptr, [&](const QString &f) { return !removed.contains(f); }));
    tookBack(removed);
}

void FontKit::tookBack(const QSet<QString> &files)
{
    // The index answers without them at once. A re-read under way carried them; it is
    // taken in without them.
    m_unlisted.subtract(files);
    hideFiles(files);
    m_resolved.clear();
}

bool FontKit::isActivated(const QString &file) const
{
    return m_activatedSet.contains(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
}

QStringList FontKit::activatedFiles() const
{
    return m_activated;
}

// ---- Locations -------------------------------------------------------------------------

FontLocation FontKit::location(const QString &path) const
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return FontLocation::Other;
    const QString clean = QDir::cleanPath(path);
    // The most specific root wins (a library folder inside a system one, say).
    FontLocation best = FontLocation::Other;
    qsizetype bestLength = -1;
    auto consider = [&](const QString &root, FontLocation where) {
        if (isUnder(clean, root) && QDir::cleanPath(root).size() > bestLength) {
            best = where;
            bestLength = QDir::cleanPath(root).size();
        }
    };
    consider(m_roots.home, FontLocation::Users);
    consider(userFontsFolder(), FontLocation::Users);
    for (const QString &root : m_roots.system)
        consider(root, FontLocation::System);
    for (const QString &root : m_roots.library)
        consider(root, FontLocation::Library);
    return best;
}

bool FontKit::isInUserFontsFolder(const QString &path) const
{
    return isUnder(QDir::cleanPath(path), QDir::cleanPath(userFontsFolder()));
}

void FontKit::setRoots(const FontRoots &roots)
{
    m_roots = roots;
}

QString FontKit::userFontsFolder() const
{
    if (!m_userFontsFolder.isEmpty())
        return m_userFontsFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/fonts");
}

void FontKit::setUserFontsFolder(const QString &dir)
{
    m_userFontsFolder = dir.isEmpty() ? QString() : QDir::cleanPath(dir);
}

// ---- Fonts for drawing -----------------------------------------------------------------

// The family names of the file fontconfig matches for a requested name, in its order.
static QStringList matchedFamilies(const QString &requested)
{
    QStringList names;
    FcPattern *pattern = FcPatternCreate();
    const QByteArray name = requested.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8 *value = nullptr;
        for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &value) == FcResultMatch; ++n)
            names << QString::fromUtf8(reinterpret_cast<const char *>(value));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return names;
}

QString FontKit::matchFamily(const QString &requested)
{
    const QStringList names = matchedFamilies(requested);
    for (const QString &name : names) {
        const QString installed = familyName(name);
        if (!installed.isEmpty())
            return installed;
    }
    return QString();
}

QString FontKit::defaultFamily()
{
    if (!m_valid)
        return resolveFamily(QStringLiteral("sans-serif"));
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QString app = familyName(QGuiApplication::font().family());
        if (!app.isEmpty())
            return app;
    }
    return resolveFamily(QStringLiteral("sans-serif"));
}

// Before the index exists (the first moments of a start), a layout font is resolved by
// fontconfig's match alone: the family of the file it matches is installed by definition, and
// the index, with Qt's own reading of every font, is left for later.
QString FontKit::earlyMatch(const QString &requested)
{
    const QStringList names = matchedFamilies(requested);
    return names.isEmpty() ? QString() : names.first();
}

QString FontKit::resolveFamily(const QString &requested)
{
    if (!m_valid) {
        const bool system = requested.isEmpty() || foldCase(requested) == QLatin1String("system");
        const QString matched = system ? QStringLiteral("sans-serif") : requested;
        const QString key = QLatin1String("early:") + foldCase(matched);
        auto it = m_resolved.constFind(key);
        if (it != m_resolved.constEnd())
            return *it;
        const QString found = earlyMatch(matched);
        if (!found.isEmpty()) {
            m_resolved.insert(key, found);
            return found;
        }
    }
    const QString installed = familyName(requested);
    if (!installed.isEmpty())
        return installed;
    const QString key = foldCase(requested);
    auto it = m_resolved.constFind(key);
    if (it != m_resolved.constEnd())
        return *it;

    QString found;
    if (key == QLatin1String("system") || requested.isEmpty()) {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            found = familyName(QGuiApplication::font().family());
        if (found.isEmpty())
            found = matchFamily(QStringLiteral("sans-serif"));
    } else {
        found = matchFamily(requested);
    }
    if (found.isEmpty()) {
        // Any installed family, from the last index (drawing code asks this: no look at the
        // font folders, whose re-read would let events run under a paint).
        ensureIndex(false);
        computeFamilies();
        if (!m_families.isEmpty())
            found = m_families.first();
    }
    m_resolved.insert(key, found);
    return found;
}

// Reads a font file by its path bytes: a regular file, opened without blocking, at most
// kMaxFontFileBytes long.
static QByteArray readFontFile(const QString &path)
{
    constexpr qint64 kMaxFontFileBytes = 256 * 1024 * 1024;
    const int fd = ::open(platform::encodePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= kMaxFontFileBytes) {
        bytes.resize(info.st_size);
        qint64 got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    return bytes;
}

void FontKit::giveQtRawNamedFaces(const QString &family)
{
    const Family *found = findFamily(family);
    if (!found)
        return;
    for (const Face &face : found->faces) {
        if (!platform::hasRawBytes(face.file) || m_givenByBytes.contains(face.file))
            continue;
        m_givenByBytes.insert(face.file);
        const QByteArray bytes = readFontFile(face.file);
        if (!bytes.isEmpty())
            QFontDatabase::addApplicationFontFromData(bytes);
    }
}

QFont FontKit::fontFor(const QString &family, int pixelSize, bool bold, bool italic)
{
    QFont font;
    QString name = resolveFamily(family);
    // A family every file of which another program took away since the last listing: Qt still
    // lists it, fails to load it, and would then try fontconfig's whole fallback list, each name
    // matched against every installed family (seconds with thousands installed). It is drawn
    // in the default family until the next listing drops it.
    if (!name.isEmpty() && !anyFaceOnDisk(name))
        name = defaultFamily();
    if (!name.isEmpty() && m_rawNamedFamilies.contains(foldCase(name)))
        giveQtRawNamedFaces(name);
    if (!name.isEmpty())
        font.setFamilies({name});
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    // Every font the program makes draws its own glyphs alone: Qt's font merging would look
    // for a character the font lacks through fontconfig's whole list, matched against every
    // installed family (seconds to minutes with thousands installed). The user's own text
    // falls back through the program's short list instead (FallbackFamilies). Loaded for the
    // common script first, so that Qt keeps this face for every script (see sampleFont).
    font.setStyleStrategy(QFont::NoFontMerging);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QFontMetricsF(font).height();
    return font;
}

QFont FontKit::sampleFont(const QString &family, int pixelSize, bool bold, bool italic)
{
    QFont font = fontFor(family, pixelSize, bold, italic);
    font.setStyleStrategy(QFont::NoFontMerging);
    // Qt loads a font without merging for the script it is first asked for and keeps that one
    // engine for every script: asked for the common script first, it lays out text of any
    // script in the family's own face. Asked first for a script Qt checks for OpenType support
    // (Thaana, Syriac, the Indic scripts...), it would find the family lacking, try every
    // installed family instead and end with empty boxes.
    QFontMetricsF(font).height();
    return font;
}

} // namespace fonts
