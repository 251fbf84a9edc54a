#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "fonts/FontKit.h"

#include <functional>
#include <memory>

namespace testsupport {

struct SandboxOptions
{
    // Qt's offscreen screen is 800 x 800 unless told otherwise; tests get a desktop-sized one.
    bool desktopScreen = true;
    int screenWidth = 1920;
    int screenHeight = 1080;
    // Install the default fixture families (below).
    bool installFixtureFonts = true;
    // The font kit lists the installed fonts before the tests run; false leaves its first
    // listing to the test.
    bool listFonts = true;
};

// A whole temporary world for one test program, set up before QApplication exists:
//
//   <root>/home                     HOME
//   <root>/home/.config             XDG_CONFIG_HOME
//   <root>/home/.local/share        XDG_DATA_HOME
//   <root>/home/.local/share/fonts  the user's Fonts folder (fontconfig reads it)
//   <root>/home/.cache              XDG_CACHE_HOME
//   <root>/runtime                  XDG_RUNTIME_DIR (mode 0700)
//   <root>/tmp                      TMPDIR (so QDir::tempPath() stays inside)
//   <root>/fonts/system             the "System" font root
//   <root>/fonts/library            the "Library" font root
//   <root>/fontconfig/fonts.conf    FONTCONFIG_FILE: <dir> the three font folders only, the
//                                   cache in <root>/fontconfig/cache; no host fonts at all
//   <root>/screen.json              the offscreen screen (QT_QPA_PLATFORM)
//
// The default fixture families, made with FontMaker from the committed base font:
//   System:  "Quillory Fixture Sans" (Regular and Bold, two files; the application font),
//            "Alpha Bold", "Beta Italic", "Gamma-Italic", "Delta Light", "Boldface",
//            "Lightning", "Épsilon Sans" (non-ASCII), "Zeta 2"
//   Library: "Library Serif"
//   Users:   "User Script" (in the user's Fonts folder)
// Every family but "Quillory Fixture Sans" is one Regular face. QUILLORY_RESOURCES is left
// as it is. The folder is removed when the sandbox ends; the real user's folders are never
// touched.
class Sandbox
{
public:
    explicit Sandbox(const SandboxOptions &options = {});
    ~Sandbox();
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    // The sandbox of this test program (nullptr before one exists).
    static Sandbox *instance();
    bool isValid() const;

    // Once QApplication exists: points the font kit's roots at the sandbox's folders and sets
    // the application font to the fixture family.
    void applicationReady();

    static QString sandboxRoot();
    static QString homeDir();
    static QString configDir();      // XDG_CONFIG_HOME
    static QString dataDir();        // XDG_DATA_HOME
    static QString cacheDir();       // XDG_CACHE_HOME
    static QString runtimeDir();     // XDG_RUNTIME_DIR
    static QString tempDir();        // TMPDIR
    static QString systemFontsDir();
    static QString libraryFontsDir();
    static QString userFontsDir();   // $XDG_DATA_HOME/fonts
    static QString fontconfigFile();

    // The family of the application font and of most drawing in tests.
    static QString fixtureFamily();
    // The default fixture families, sorted ignoring case (what the font kit lists at start).
    static QStringList fixtureFamilies();
    // Those of one location: Users, System or Library (sorted ignoring case).
    static QStringList fixtureFamilies(fonts::FontLocation where);
    // The file of a default fixture family's regular face ("" for another name).
    static QString fixtureFile(const QString &family);
    static QString fixtureBoldFile();  // the Bold face of fixtureFamily()

    // The environment for a second process (fc-list, a script) that sees the same sandbox.
    static QProcessEnvironment processEnvironment();

    // Puts the fonts back as the sandbox made them: every local activation is taken back,
    // files a test added to the three font folders are removed, default files a test removed
    // or moved are written again, and the font kit lists afresh. Call it in init() of tests
    // that activate or install fonts.
    static void restoreFixtureFonts();

private:
    void installFixtureFonts();
    QString makeDir(const QString &relative);
    void writeFontconfigFile();
    void writeScreenFile();

    SandboxOptions m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    QHash<QString, QString> m_fixtureFiles; // family -> file of its regular face
    QStringList m_allFixtureFiles;
};

// How long the splash stays up in a test that starts the program, in milliseconds (the
// program's own second is set back by the test that checks it).
constexpr int kTestSplashTime = 50;

// Sets up the sandbox, creates the application (platform::Application, a QApplication),
// prepares the fonts, shortens the splash, runs `run` and removes the sandbox.
int runTests(int argc, char **argv, const std::function<int(int, char **)> &run,
             const SandboxOptions &options = {});
// The same with the application object a test names (the program's own App, say).
int runTestsWithApp(int argc, char **argv,
                    const std::function<std::unique_ptr<QApplication>(int &, char **)> &makeApp,
                    const std::function<int(int, char **)> &run, const SandboxOptions &options = {});

} // namespace testsupport

// Replaces QTEST_MAIN: the test object is made and run inside the sandbox. A test that wants
// Qt's 800 x 800 screen: QUILLORY_TEST_MAIN_WITH(T, (testsupport::SandboxOptions{.desktopScreen = false}))
#define QUILLORY_TEST_MAIN_WITH(TestClass, options)                                             \
    int main(int argc, char **argv)                                                            \
    {                                                                                          \
        return testsupport::runTests(                                                          \
            argc, argv,                                                                        \
            [](int c, char **v) {                                                              \
                TestClass tc;                                                                  \
                QTEST_SET_MAIN_SOURCE_PATH                                                     \
                return QTest::qExec(&tc, c, v);                                                \
            },                                                                                 \
            options);                                                                          \
    }

#define QUILLORY_TEST_MAIN(TestClass) QUILLORY_TEST_MAIN_WITH(TestClass, testsupport::SandboxOptions())

// Like QUILLORY_TEST_MAIN, with an application object of the test's choosing.
#define QUILLORY_TEST_MAIN_APP(TestClass, AppClass)                                           \
    int main(int argc, char **argv)                                                            \
    {                                                                                          \
        return testsupport::runTestsWithApp(                                                   \
            argc, argv,                                                                        \
            [](int &c, char **v) -> std::unique_ptr<QApplication> {                            \
                return std::make_unique<AppClass>(c, v);                                       \
            },                                                                                 \
            [](int c, char **v) {                                                              \
                TestClass tc;                                                                  \
                QTEST_SET_MAIN_SOURCE_PATH                                                     \
                return QTest::qExec(&tc, c, v);                                                \
            },                                                                                 \
            testsupport::SandboxOptions());                                                    \
    }
