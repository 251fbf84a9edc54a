// A window's names in scripts its font lacks take fallback families: each family's first load
// comes while the window is made ready, a turn at a time, and none in its first paint.
#include "fonts/FirstPaintFonts.h"
#include "fonts/FontKit.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstring>

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

using testsupport::Sandbox;

namespace {

const QString kThai = QStringLiteral(u"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22");
const QString kArabic = QStringLiteral(u"\u0645\u0631\u062D\u0628\u0627");
const QString kThaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");

// The fallback families' files Qt opened (on the main thread, where the test paints), and
// those it opened while the test painted a window.
bool g_painting = false;
QStringList g_opened;
QStringList g_openedInPaint;

void noteOpen(const char *path, void *caller)
{
    Dl_info info{};
    if (!path || !std::strstr(path, "/fallback/") || !dladdr(caller, &info) || !info.dli_fname
        || !std::strstr(info.dli_fname, "libQt6Gui"))
        return;
    const QString name = QFileInfo(QFile::decodeName(path)).fileName();
    (g_painting ? g_openedInPaint : g_opened) << name;
}

} // namespace

// Qt's FreeType faces are opened here first.
extern "C" FT_Error FT_New_Face(FT_Library library, const char *path, FT_Long index, FT_Face *face)
{
    using Open = FT_Error (*)(FT_Library, const char *, FT_Long, FT_Face *);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "FT_New_Face"));
    noteOpen(path, __builtin_return_address(0));
    return next(library, path, index, face);
}

extern "C" FT_Error FT_Open_Face(FT_Library library, const FT_Open_Args *args, FT_Long index, FT_Face *face)
{
    using Open = FT_Error (*)(FT_Library, const FT_Open_Args *, FT_Long, FT_Face *);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "FT_Open_Face"));
    if (args && (args->flags & FT_OPEN_PATHNAME))
        noteOpen(args->pathname, __builtin_return_address(0));
    return next(library, args, index, face);
}

class tst_FirstPaintFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fallbackFacesAreLoadedBeforeTheFirstPaint();
};

void tst_FirstPaintFonts::initTestCase()
{
    const QString dir = Sandbox::systemFontsDir() + QStringLiteral("/fallback");
    for (const auto &[family, text] : {std::pair{QStringLiteral("Fallback Thai"), kThai},
                                       std::pair{QStringLiteral("Fallback Arabic"), kArabic},
                                       std::pair{QStringLiteral("Fallback Thaana"), kThaana}}) {
        testsupport::FontMaker::FaceSpec face;
        face.family = family;
        face.characters = testsupport::FontMaker::drawnWithBaseLetters(text + QLatin1Char(' '));
        QVERIFY(!testsupport::FontMaker::makeFontFile(face, dir, family.simplified().remove(QLatin1Char(' ')) + QStringLiteral(".ttf")).isEmpty());
    }
    fonts::FontKit::instance().invalidate();
    QVERIFY(fonts::FontKit::instance().families().contains(QStringLiteral("Fallback Thai")));
}

// A label, a button and a list show names in three scripts the interface font lacks (a hidden
// field holds a fourth): made ready, the window's first paint opens no fallback face.
void tst_FirstPaintFonts::fallbackFacesAreLoadedBeforeTheFirstPaint()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Group ") + kThai));
    layout->addWidget(new QPushButton(kArabic));
    auto *list = new QListWidget;
    list->addItems({QStringLiteral("Alpha"), kThaana, QStringLiteral("Beta")});
    layout->addWidget(list);
    auto *hidden = new QLineEdit(QStringLiteral(u"\u4F60\u597D"));
    hidden->hide();
    layout->addWidget(hidden);
    window.resize(400, 300);

    const QList<fonts::FirstPaintFonts::Name> names = fonts::FirstPaintFonts::namesShown(&window);
    QStringList texts;
    for (const auto &name : names)
        texts << name.text;
    QVERIFY2(texts.contains(QStringLiteral("Group ") + kThai) && texts.contains(kArabic) && texts.contains(kThaana),
             qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(!texts.contains(QStringLiteral(u"\u4F60\u597D")));

    bool ready = false;
    fonts::FirstPaintFonts::prepare(&window, &window, [&ready] { ready = true; });
    // In turns of the event loop, never in the caller's.
    QVERIFY(!ready);
    QTRY_VERIFY(ready);
    g_opened.sort();
    g_opened.removeDuplicates();
    QCOMPARE(g_opened, QStringList({"FallbackArabic.ttf", "FallbackThaana.ttf", "FallbackThai.ttf"}));

    g_painting = true;
    QPixmap drawn(window.size());
    window.render(&drawn);
    g_painting = false;
    QVERIFY2(g_openedInPaint.isEmpty(), qPrintable(g_openedInPaint.join(QLatin1Char(' '))));
}

QUILLORY_TEST_MAIN(tst_FirstPaintFonts)
#include "tst_firstpaintfonts.moc"
