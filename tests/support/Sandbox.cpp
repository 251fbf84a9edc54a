/*
 * Builds a throwaway folder tree for one test program and, before the application object exists,
 * points HOME, the XDG folders, TMPDIR, fontconfig and Qt's platform into it, then fills its font
 * folders with generated fixture fonts. The constructor publishes itself in g_sandbox, which every
 * static path accessor reads, so the accessors and restoreFixtureFonts work only while that
 * sandbox lives. runTestsWithApp fixes the order: sandbox, application, applicationReady to point
 * the font kit at the folders, then the tests; restoreFixtureFonts brings the font folders back
 * between tests.
 */
#include "support/Sandbox.h"

#include "support/FontMaker.h"

#include "fonts/FontKit.h"
#include "fonts/PlatformFontServices.h"
#include "platform/Application.h"
#include "platform/Picture.h"
#include "settings/SplashWindow.h"
#include "shell/ProjectPictures.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

namespace testsupport {

namespace {

// Set only once the temporary folder is valid; while it is null sandboxRoot() is empty, so
// homeDir(), for example, yields "/home".
Sandbox *g_sandbox = nullptr;

struct FixtureFont
{
    const char *family;
    // Anything other than "system" or "library" is put in the user's Fonts folder by
    // installFixtureFonts.
    const char *where; // "system", "library", "user"
};

// The default set; keep it small so every test program starts fast.
const FixtureFont kFixtureFonts[] = {
    {"Alpha Bold", "system"},
    {"Beta Italic", "system"},
    {"Gamma-Italic", "system"},
    {"Delta Light", "system"},
    {"Boldface", "system"},
    {"Lightning", "system"},
    {"\xc3\x89psilon Sans", "system"},
    {"Zeta 2", "system"},
    {"Library Serif", "library"},
    {"User Script", "user"},
};

// One name serves the fontconfig aliases for the generic families and the application font, so
// text in an unknown family is drawn with it.
const char kFixtureFamily[] = "Quillory Fixture Sans";

bool writeText(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a short write leaves no partial file; false
    // when any step fails.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

} // namespace

Sandbox::Sandbox(const SandboxOptions &options)
    : m_options(options)
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillory-test-XXXXXX"));
    if (!m_dir->isValid()) {
        std::fprintf(stderr, "sandbox: cannot create a temporary folder\n");
        return;
    }
    // The canonical form has no symlinked parts, so the fixture paths recorded from it compare
    // equal, as strings, to the absolute paths restoreFixtureFonts lists.
    m_root = QDir(m_dir->path()).canonicalPath();
    // Must come before the writes below: makeDir uses m_root, but fontconfigFile(), the font
    // folder accessors and installFixtureFonts all read g_sandbox.
    g_sandbox = this;

    const QString home = makeDir(QStringLiteral("home"));
    const QString config = makeDir(QStringLiteral("home/.config"));
    const QString data = makeDir(QStringLiteral("home/.local/share"));
    const QString cache = makeDir(QStringLiteral("home/.cache"));
    const QString runtime = makeDir(QStringLiteral("runtime"));
    // XDG_RUNTIME_DIR must be owner-only, mode 0700.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString temp = makeDir(QStringLiteral("tmp"));
    makeDir(QStringLiteral("home/.local/share/fonts"));
    makeDir(QStringLiteral("fonts/system"));
    makeDir(QStringLiteral("fonts/library"));
    makeDir(QStringLiteral("fontconfig/cache"));

    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("XDG_CACHE_HOME", cache.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("TMPDIR", temp.toLocal8Bit());
    writeFontconfigFile();
    qputenv("FONTCONFIG_FILE", fontconfigFile().toLocal8Bit());
    // Unset so fontconfig reads only the file FONTCONFIG_FILE names, with no search path or root
    // prefix from the host.
    qunsetenv("FONTCONFIG_PATH");
    qunsetenv("FONTCONFIG_SYSROOT");
    // The maker's web server is never reached from a test: a start's version check goes to a
    // local port where nothing listens (tests that serve a version file point it elsewhere).
    qputenv("QUILLORY_SERVER", "http://127.0.0.1:9");
    // Nothing a test runs may reach the real desktop session (a file manager, a browser).
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    writeScreenFile();
    // With desktopScreen the offscreen platform reads screen.json, 1920 x 1080 at 96 dpi by
    // default; otherwise it uses its own screen.
    if (m_options.desktopScreen)
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + (m_root + QStringLiteral("/screen.json")).toLocal8Bit());
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");

    if (m_options.installFixtureFonts)
        installFixtureFonts();
}

Sandbox::~Sandbox()
{
    // Only the sandbox that g_sandbox names clears it, so a later sandbox stays published when an
    // earlier one ends.
    if (g_sandbox == this)
        g_sandbox = nullptr;
    if (m_dir) {
        // Folders a test made read-only must not keep the sandbox alive.
        QDirIterator it(m_root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_dir->remove();
    }
}

Sandbox *Sandbox::instance()
{
    return g_sandbox;
}

bool Sandbox::isValid() const
{
    return m_dir && m_dir->isValid();
}

QString Sandbox::makeDir(const QString &relative)
{
    const QString path = m_root + QLatin1Char('/') + relative;
    // A failing mkpath is not reported; the path is returned either way.
    QDir().mkpath(path);
    return path;
}

void Sandbox::writeFontconfigFile()
{
    // Paths are XML-escaped so a folder name holding & or < still gives a well-formed file.
    auto dir = [](const QString &path) { return "  <dir>" + path.toHtmlEscaped().toUtf8() + "</dir>\n"; };
    const QByteArray family = QByteArray(kFixtureFamily);
    QByteArray text =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<!-- Written by the test sandbox: its own font folders only. -->\n"
        "<fontconfig>\n";
    text += dir(systemFontsDir());
    text += dir(libraryFontsDir());
    text += dir(userFontsDir());
    text += "  <cachedir>" + (m_root + QStringLiteral("/fontconfig/cache")).toHtmlEscaped().toUtf8() + "</cachedir>\n";
    // A name without a generic family falls back to sans-serif, which is the fixture family.
    text += "  <match target=\"pattern\">\n"
            "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>sans-serif</string></test>\n"
            "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>serif</string></test>\n"
            "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>monospace</string></test>\n"
            "    <edit name=\"family\" mode=\"append_last\"><string>sans-serif</string></edit>\n"
            "  </match>\n";
    // The match rule appends sans-serif to any request naming none of the three generics, and
    // these aliases prefer the fixture family for sans-serif, serif, monospace and system-ui, so
    // "Unknown Face" resolves to the fixture family. The include with prefix "xdg" reads
    // fontconfig/fonts.conf under XDG_CONFIG_HOME, that is under <root>/home/.config, and is
    // skipped when absent.
    for (const char *generic : {"sans-serif", "serif", "monospace", "system-ui"}) {
        text += "  <alias><family>" + QByteArray(generic) + "</family><prefer><family>" + family
            + "</family></prefer></alias>\n";
    }
    // The user's own rules, where the desktop's configuration reads them (none unless a test
    // writes them).
    text += "  <include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/fonts.conf</include>\n";
    text += "</fontconfig>\n";
    QDir().mkpath(m_root + QStringLiteral("/fontconfig"));
    writeText(fontconfigFile(), text);
}

void Sandbox::writeScreenFile()
{
    const QByteArray json = QStringLiteral(
        "{\"screens\":[{\"name\":\"main\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
        "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}\n")
        .arg(m_options.screenWidth).arg(m_options.screenHeight).toUtf8();
    // Written whether or not desktopScreen is set; only the platform string decides whether it is
    // read.
    writeText(m_root + QStringLiteral("/screen.json"), json);
}

void Sandbox::installFixtureFonts()
{
    // Cleared first so a second run, from restoreFixtureFonts, records each file once.
    m_fixtureFiles.clear();
    m_allFixtureFiles.clear();
    const QString family = QString::fromUtf8(kFixtureFamily);
    const QString regular = systemFontsDir() + QStringLiteral("/QuilloryFixtureSans-Regular.ttf");
    const QString bold = systemFontsDir() + QStringLiteral("/QuilloryFixtureSans-Bold.ttf");
    // QFile::copy does not overwrite an existing file, so old copies are removed first.
    QFile::remove(regular);
    QFile::remove(bold);
    if (!QFile::copy(FontMaker::baseFontFile(FontMaker::Style::Regular), regular)
        || !QFile::copy(FontMaker::baseFontFile(FontMaker::Style::Bold), bold))
        std::fprintf(stderr, "sandbox: cannot copy the fixture fonts from %s\n", qPrintable(FontMaker::fixtureFontsDir()));
    // The copy keeps the source's permissions; these give the owner write access so a later
    // restore can remove and replace the files.
    QFile::setPermissions(regular, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(bold, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Only the regular face goes in the family map, so fixtureFile gives the Regular file; both
    // faces go in the list restoreFixtureFonts keeps.
    m_fixtureFiles.insert(family, regular);
    m_allFixtureFiles << regular << bold;

    for (const FixtureFont &font : kFixtureFonts) {
        const QString where = QString::fromLatin1(font.where);
        const QString dir = where == QLatin1String("system") ? systemFontsDir()
            : where == QLatin1String("library")              ? libraryFontsDir()
                                                              : userFontsDir();
        const QString name = QString::fromUtf8(font.family);
        const QString path = FontMaker::makeFontFile(name, dir);
        // A failed build is reported, yet its empty path is still recorded, so fixtureFile returns
        // "" for that family.
        if (path.isEmpty())
            std::fprintf(stderr, "sandbox: cannot make the fixture font %s\n", font.family);
        m_fixtureFiles.insert(name, path);
        m_allFixtureFiles << path;
    }
}

void Sandbox::applicationReady()
{
    fonts::FontRoots roots;
    roots.home = homeDir();
    roots.system = {systemFontsDir()};
    roots.library = {libraryFontsDir()};
    auto &kit = fonts::FontKit::instance();
    kit.setRoots(roots);
    kit.setUserFontsFolder(userFontsDir());
    // families() makes the kit list the installed fonts here, before any test runs.
    if (m_options.listFonts)
        kit.families();
    if (m_options.installFixtureFonts)
        QApplication::setFont(QFont(fixtureFamily()));
}

QString Sandbox::sandboxRoot() { return g_sandbox ? g_sandbox->m_root : QString(); }
QString Sandbox::homeDir() { return sandboxRoot() + QStringLiteral("/home"); }
QString Sandbox::configDir() { return sandboxRoot() + QStringLiteral("/home/.config"); }
QString Sandbox::dataDir() { return sandboxRoot() + QStringLiteral("/home/.local/share"); }
QString Sandbox::cacheDir() { return sandboxRoot() + QStringLiteral("/home/.cache"); }
QString Sandbox::runtimeDir() { return sandboxRoot() + QStringLiteral("/runtime"); }
QString Sandbox::tempDir() { return sandboxRoot() + QStringLiteral("/tmp"); }
QString Sandbox::systemFontsDir() { return sandboxRoot() + QStringLiteral("/fonts/system"); }
QString Sandbox::libraryFontsDir() { return sandboxRoot() + QStringLiteral("/fonts/library"); }
QString Sandbox::userFontsDir() { return sandboxRoot() + QStringLiteral("/home/.local/share/fonts"); }
QString Sandbox::fontconfigFile() { return sandboxRoot() + QStringLiteral("/fontconfig/fonts.conf"); }

QString Sandbox::fixtureFamily()
{
    return QString::fromUtf8(kFixtureFamily);
}

QStringList Sandbox::fixtureFamilies()
{
    QStringList families{fixtureFamily()};
    for (const FixtureFont &font : kFixtureFonts)
        families << QString::fromUtf8(font.family);
    // Case is ignored but not accents: "Épsilon Sans" folds to é, whose code lies above every
    // ASCII letter, so it sorts after "Zeta 2".
    std::sort(families.begin(), families.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return families;
}

QStringList Sandbox::fixtureFamilies(fonts::FontLocation where)
{
    QStringList families;
    if (where == fonts::FontLocation::System)
        families << fixtureFamily();
    // Any other location gives "", which no fixture entry has, so the list comes back empty.
    const char *folder = where == fonts::FontLocation::System ? "system"
        : where == fonts::FontLocation::Library            ? "library"
        : where == fonts::FontLocation::Users              ? "user"
                                                              : "";
    for (const FixtureFont &font : kFixtureFonts) {
        if (qstrcmp(font.where, folder) == 0)
            families << QString::fromUtf8(font.family);
    }
    std::sort(families.begin(), families.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return families;
}

QString Sandbox::fixtureFile(const QString &family)
{
    return g_sandbox ? g_sandbox->m_fixtureFiles.value(family) : QString();
}

QString Sandbox::fixtureBoldFile()
{
    // The path is built whether or not the file was copied.
    return systemFontsDir() + QStringLiteral("/QuilloryFixtureSans-Bold.ttf");
}

QProcessEnvironment Sandbox::processEnvironment()
{
    // The sandbox's qputenv calls changed this process's own environment, so what is read here
    // already holds HOME, the XDG folders, FONTCONFIG_FILE and the rest.
    return QProcessEnvironment::systemEnvironment();
}

void Sandbox::restoreFixtureFonts()
{
    if (!g_sandbox)
        return;
    if (QCoreApplication::instance())
        fonts::FontKit::instance().deactivateAll();
    const QSet<QString> keep(g_sandbox->m_allFixtureFiles.cbegin(), g_sandbox->m_allFixtureFiles.cend());
    bool complete = true;
    for (const QString &root : {systemFontsDir(), libraryFontsDir(), userFontsDir()}) {
        QDir().mkpath(root);
        const QFileInfoList entries = QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo &entry : entries) {
            // Subfolders are removed whole; other entries, symlinks included, only when they are
            // not a recorded fixture file. If any recorded file is then gone, all fixture fonts
            // are made again, and only when the options install them.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else if (!keep.contains(entry.absoluteFilePath()))
                QFile::remove(entry.absoluteFilePath());
        }
    }
    for (const QString &file : g_sandbox->m_allFixtureFiles)
        complete = complete && QFileInfo::exists(file);
    if (!complete && g_sandbox->m_options.installFixtureFonts)
        g_sandbox->installFixtureFonts();
    fonts::FontKit::instance().invalidate();
}

int runTestsWithApp(int argc, char **argv,
                    const std::function<std::unique_ptr<QApplication>(int &, char **)> &makeApp,
                    const std::function<int(int, char **)> &run, const SandboxOptions &options)
{
    Sandbox sandbox(options);
    // An unusable temporary folder ends the program with 1 before any application is made.
    if (!sandbox.isValid())
        return 1;
    int result = 0;
    {
        // Application attributes must be set before the application object is constructed.
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
        // As the program's start does, before the application object: the program's fonts.
        fonts::registerPlatformFontServices();
        std::unique_ptr<QApplication> app = makeApp(argc, argv);
        // As the program's start does: the layout tables' pictures.
        platform::setPictureResolver(&ProjectPictures::byName);
        // A start under test does not wait the splash's whole second (the start-up test
        // checks that second itself).
        SplashWindow::setShowTime(kTestSplashTime);
        // Runs after makeApp because its font kit calls and QApplication::setFont need an
        // application.
        sandbox.applicationReady();
        result = run(argc, argv);
    }
    return result;
}

int runTests(int argc, char **argv, const std::function<int(int, char **)> &run, const SandboxOptions &options)
{
    return runTestsWithApp(
        argc, argv,
        [](int &c, char **v) -> std::unique_ptr<QApplication> { return std::make_unique<platform::Application>(c, v); },
        run, options);
}

} // namespace testsupport
