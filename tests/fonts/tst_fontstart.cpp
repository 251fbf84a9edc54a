// The start's reading of the installed fonts: the program's own index of them is listed off
// the main thread, beside Qt's reading, so that the main window's first listing spends none of
// that time (hundreds of milliseconds with 20,000 families), and a font added after the
// reading is still found. Thai line breaks are looked for beside it too, so that libthai's
// dictionary is not read in the first paint of a Thai name.
#include "fonts/FontconfigStart.h"
#include "fonts/FontKit.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QFileInfo>
#include <QTextLayout>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

using fonts::FontKit;
using testsupport::Sandbox;

namespace {

Qt::HANDLE g_mainThread = nullptr;
std::atomic<int> g_mainThreadListings = 0;

// libthai's word dictionary, as libdatrie opens it: how often, and how often on the main thread.
const char *const kThaiDictionary = "/usr/share/libthai/thbrk.tri";
std::atomic<int> g_dictionaryReads = 0;
std::atomic<int> g_mainThreadDictionaryReads = 0;

// The start's reading, begun once in the test program as the program begins it once.
void readTheFonts()
{
    static bool begun = false;
    auto &start = fonts::FontconfigStart::instance();
    if (!std::exchange(begun, true))
        start.begin();
    QTRY_VERIFY(!start.isReading());
}

} // namespace

extern "C" FILE *fopen(const char *path, const char *mode)
{
    using Open = FILE *(*)(const char *, const char *);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen"));
    if (path && std::strstr(path, "thbrk.tri")) {
        ++g_dictionaryReads;
        if (g_mainThread && QThread::currentThreadId() == g_mainThread)
            ++g_mainThreadDictionaryReads;
    }
    return next(path, mode);
}

// Every listing of fontconfig's fonts, the program's among them, comes here first: those made
// on the main thread are counted.
extern "C" FcFontSet *FcFontList(FcConfig *config, FcPattern *pattern, FcObjectSet *objects)
{
    using List = FcFontSet *(*)(FcConfig *, FcPattern *, FcObjectSet *);
    static const List next = reinterpret_cast<List>(dlsym(RTLD_NEXT, "FcFontList"));
    if (g_mainThread && QThread::currentThreadId() == g_mainThread)
        ++g_mainThreadListings;
    return next(config, pattern, objects);
}

class TestFontStart : public QObject
{
    Q_OBJECT
private slots:
    void firstIndexIsListedBesideTheReading();
    void thaiLineBreaksAreReadyAfterTheReading();
};

void TestFontStart::firstIndexIsListedBesideTheReading()
{
    FontKit &kit = FontKit::instance();
    QCOMPARE(kit.rebuildCount(), 0);
    g_mainThread = QThread::currentThreadId();
    readTheFonts();

    // Another program installs a font once the reading has ended, before the first question.
    QTest::qWait(20); // a later time stamp on the folder than the reading saw
    QVERIFY(!testsupport::FontMaker::makeFontFile(QStringLiteral("Late Arrival"), Sandbox::userFontsDir()).isEmpty());

    // The first listing is the reading's, taken in without listing again on the main thread.
    QCOMPARE(kit.families(), Sandbox::fixtureFamilies());
    QCOMPARE(g_mainThreadListings.load(), 0);
    QCOMPARE(kit.rebuildCount(), 1);
    // The next look at the font folders finds the font that came after the reading.
    QTRY_VERIFY(kit.families().contains(QStringLiteral("Late Arrival")));
}

// Qt breaks Thai lines with libthai, which reads its dictionary at its first use: the reading
// did it, and a Thai text laid out on the main thread afterwards reads nothing.
void TestFontStart::thaiLineBreaksAreReadyAfterTheReading()
{
    if (!QFileInfo::exists(QString::fromLatin1(kThaiDictionary)))
        QSKIP("libthai's dictionary is not installed: Qt finds no Thai line breaks");
    g_mainThread = QThread::currentThreadId();
    readTheFonts();
    QCOMPARE(g_dictionaryReads.load(), 1);
    QCOMPARE(g_mainThreadDictionaryReads.load(), 0);

    QTextLayout layout(QStringLiteral("\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22 \u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35"));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(40);
    while (line.isValid())
        line = layout.createLine();
    layout.endLayout();
    QVERIFY(layout.lineCount() > 1);
    QCOMPARE(g_dictionaryReads.load(), 1);
    QCOMPARE(g_mainThreadDictionaryReads.load(), 0);
}

QUILLORY_TEST_MAIN_WITH(TestFontStart, (testsupport::SandboxOptions{.listFonts = false}))
#include "tst_fontstart.moc"
