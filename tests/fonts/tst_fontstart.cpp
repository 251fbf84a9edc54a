// The start's reading of the installed fonts: the program's own index of them is listed off
// the main thread, beside Qt's reading, so that the main window's first listing spends none of
// that time (hundreds of milliseconds with 20,000 families), and a font added after the
// reading is still found.
#include "fonts/FontconfigStart.h"
#include "fonts/FontKit.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QThread>
#include <QtTest>

#include <atomic>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

using fonts::FontKit;
using testsupport::Sandbox;

namespace {

Qt::HANDLE g_mainThread = nullptr;
std::atomic<int> g_mainThreadListings = 0;

} // namespace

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
};

void TestFontStart::firstIndexIsListedBesideTheReading()
{
    FontKit &kit = FontKit::instance();
    QCOMPARE(kit.rebuildCount(), 0);
    g_mainThread = QThread::currentThreadId();
    auto &start = fonts::FontconfigStart::instance();
    start.begin();
    QTRY_VERIFY(!start.isReading());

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

QUILLORY_TEST_MAIN_WITH(TestFontStart, (testsupport::SandboxOptions{.listFonts = false}))
#include "tst_fontstart.moc"
