/*
 * Builds the font folders and isolated environments that measuring child processes run in.
 * ensureFonts makes a folder of generated one-face fonts once and marks it whole; ensureCollection
 * builds on it, and the mixed set is made beside it. makeWorld and makeSystemFontsWorld create a
 * private home under a caller-given root and write a fontconfig file that lists an interface-font
 * folder, the chosen font folders and the home's user font folder. They return an environment
 * pointing the child at all of it. Collection folders and the fontconfig cache sit under the data
 * folder and are reused between worlds, while each world's own files sit under its root.
 */
#include "BenchFonts.h"

#include "support/FontMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace bench {

namespace {

const char *const kWords[] = {"Grotesk", "Antiqua", "Mono", "Script", "Display", "Text",
                              "Rounded", "Slab", "Stencil", "Serif"};

} // namespace

// Writes i in base 26 as four lowercase letters, most significant first, then capitalises the
// first: i = 27 gives "aabb", then "Aabb", and word 27 % 10 = 7, so "Bench Slab Aabb". Codes
// repeat after 26^4 = 456,976 families.
QString familyName(int i)
{
    // Letters only, so the character filter keeps every family; word 9 is "Serif", so a tenth
    // of the families match a search for it.
    QString code;
    int rest = i;
    for (int k = 0; k < 4; ++k) {
        code.prepend(QChar(QLatin1Char(char('a' + rest % 26))));
        rest /= 26;
    }
    code[0] = code[0].toUpper();
    return QStringLiteral("Bench %1 %2").arg(QString::fromLatin1(kWords[i % 10]), code);
}

QString ensureFonts(const QString &dir, int n, const std::function<QString(int)> &familyOf)
{
    // The marker is written only after every font is made, so a folder left half built by an
    // interrupted run has no marker and is wiped and rebuilt. The marker does not record n, which
    // is why ensureCollection puts n in the folder name.
    const QString marker = dir + QStringLiteral("/.complete");
    if (QFileInfo::exists(marker))
        return dir;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (int i = 0; i < n; ++i)
        testsupport::FontMaker::makeFontFile(familyOf(i), dir);
    QFile f(marker);
    f.open(QIODevice::WriteOnly);
    return dir;
}

QString ensureCollection(const QString &dataDir, int n)
{
    return ensureFonts(dataDir + QStringLiteral("/fonts-%1").arg(n), n, familyName);
}

QString ensureMixedSet(const QString &dataDir)
{
    using namespace testsupport::FontMaker;
    // Unlike ensureFonts, this set has no marker and is deleted and made again on every call.
    const QString dir = dataDir + QStringLiteral("/fonts-mixed");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    // Each character drawn with a base letter: a font that has that script and nothing else.
    auto only = [&](const QString &family, const QList<char32_t> &characters) {
        FaceSpec faceSpec;
        faceSpec.family = family;
        char32_t letter = U'A';
        for (char32_t c : characters) {
            faceSpec.characters.append({c, letter});
            // Base letters cycle from A to Z, so the 27th character is drawn with A again.
            letter = letter == U'Z' ? U'A' : letter + 1;
        }
        makeFontFile(faceSpec, dir, defaultFileName(family));
    };
    auto range = [](char32_t from, char32_t to) {
        QList<char32_t> list;
        for (char32_t c = from; c <= to; ++c)
            list << c;
        return list;
    };
    only(QStringLiteral("Mixed Arabic Only"), range(0x0621, 0x064A) << U' ');
    only(QStringLiteral("Mixed Thai Only"), range(0x0E01, 0x0E3A) << range(0x0E40, 0x0E4E) << U' ');
    only(QStringLiteral("Mixed Private Symbols"), range(0xE000, 0xE0FF));
    only(QStringLiteral("Mixed Pictographs"), range(0x2600, 0x26FF) << range(0x2700, 0x27BF));
    FaceSpec lacking;
    lacking.family = QStringLiteral("Mixed Lacking Q");
    // Each base character is drawn with its own glyph and Q is left out, so this font cannot
    // render that one letter.
    for (char32_t c : baseCharacters()) {
        if (c != U'Q')
            lacking.characters.append({c, c});
    }
    makeFontFile(lacking, dir, defaultFileName(lacking.family));
    makeLegacyNamedFamily(QStringLiteral("Mixed Styled"), dir);
    makeFontFile(QStringLiteral("Mixed Latin"), dir);
    // The machine's own, where installed (the bench does not need them).
    const QStringList host = {
        QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansTamil-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"),
        QStringLiteral("/usr/share/fonts/type1/urw-base35/D050000L.t1"),
        QStringLiteral("/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1"),
    };
    for (const QString &file : host) {
        // Only files present on this machine are linked. The links keep the file's name and point
        // at the installed file instead of copying it.
        if (QFileInfo::exists(file))
            QFile::link(file, dir + QLatin1Char('/') + QFileInfo(file).fileName());
    }
    return dir;
}

World makeWorld(const QString &dataDir, int n, const QString &root)
{
    // With n = 0 an empty folder is passed, which the overload below turns into no collection
    // entry at all, leaving the interface font and the home's user fonts.
    return makeWorld(dataDir, n > 0 ? ensureCollection(dataDir, n) : QString(), root);
}

namespace {

// The world with these folders of fonts, sans-serif drawn in `interfaceFamily`.
World makeWorld(const QString &dataDir, const QStringList &fontsDirs, const QString &interfaceFamily,
                const QString &root)
{
    World w;
    w.root = root;
    w.home = root + QStringLiteral("/home");
    const QString uiFonts = root + QStringLiteral("/ui-fonts");
    for (const QString &d : {w.home + QStringLiteral("/.config"), w.home + QStringLiteral("/.local/share/fonts"),
                             w.home + QStringLiteral("/.cache"), root + QStringLiteral("/runtime"), uiFonts,
                             root + QStringLiteral("/tmp")})
        QDir().mkpath(d);
    // The runtime folder is made owner-only, the access that XDG_RUNTIME_DIR is expected to have.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testsupport::FontMaker::makeFontFile(QStringLiteral("Quillory Fixture Sans"), uiFonts);

    w.fontsConf = root + QStringLiteral("/fonts.conf");
    QFile conf(w.fontsConf);
    conf.open(QIODevice::WriteOnly);
    QTextStream out(&conf);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    // Folder order is the interface font folder, then the caller's folders, then the home's user
    // font folder. Paths are escaped because they go into XML.
    out << "  <dir>" << uiFonts.toHtmlEscaped() << "</dir>\n";
    for (const QString &fontsDir : fontsDirs)
        out << "  <dir>" << fontsDir.toHtmlEscaped() << "</dir>\n";
    out << "  <dir>" << (w.home + QStringLiteral("/.local/share/fonts")).toHtmlEscaped() << "</dir>\n";
    // The collection's cache is kept with it, so it is built once.
    out << "  <cachedir>" << (dataDir + QStringLiteral("/fc-cache")).toHtmlEscaped() << "</cachedir>\n";
    // Makes the generic sans-serif name resolve to the interface family first.
    out << "  <alias><family>sans-serif</family><prefer><family>" << interfaceFamily.toHtmlEscaped()
        << "</family></prefer></alias>\n";
    out << "</fontconfig>\n";
    conf.close();

    // Starts from the parent's environment and redirects every home, XDG, temporary and fontconfig
    // path into the root, so the child neither reads nor writes the user's own configuration.
    w.environment = QProcessEnvironment::systemEnvironment();
    w.environment.insert(QStringLiteral("HOME"), w.home);
    w.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), w.home + QStringLiteral("/.config"));
    w.environment.insert(QStringLiteral("XDG_DATA_HOME"), w.home + QStringLiteral("/.local/share"));
    w.environment.insert(QStringLiteral("XDG_CACHE_HOME"), w.home + QStringLiteral("/.cache"));
    w.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    w.environment.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    w.environment.insert(QStringLiteral("FONTCONFIG_FILE"), w.fontsConf);
    w.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Dropping the session bus and display variables, together with the offscreen platform above,
    // keeps the child off the user's desktop session.
    w.environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    w.environment.remove(QStringLiteral("DISPLAY"));
    w.environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return w;
}

} // namespace

World makeWorld(const QString &dataDir, const QString &fontsDir, const QString &root)
{
    // An empty fontsDir adds no extra font folder entry.
    return makeWorld(dataDir, fontsDir.isEmpty() ? QStringList() : QStringList{fontsDir},
                     QStringLiteral("Quillory Fixture Sans"), root);
}

QStringList systemFontFolders()
{
    QStringList folders;
    // Only folders that exist are returned, in this fixed order.
    for (const QString &dir : {QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts")}) {
        if (QFileInfo(dir).isDir())
            folders << dir;
    }
    return folders;
}

World makeSystemFontsWorld(const QString &dataDir, int n, const QString &root)
{
    QStringList dirs = systemFontFolders();
    // Prepended so the collection comes before the machine's folders in the configuration.
    if (n > 0)
        dirs.prepend(ensureCollection(dataDir, n));
    return makeWorld(dataDir, dirs, QStringLiteral("DejaVu Sans"), root);
}

} // namespace bench
