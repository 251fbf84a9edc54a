#include "specimens/HeldFonts.h"

#include "platform/FontKit.h"
#include "specimens/SpecimenFonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Fonts let go at each breath. Qt's cache tidies itself when a font is added to it: each font
// it then deletes costs a walk over every font it holds, so a few hundred a breath keep the
// breath short even with thousands of fonts loaded.
constexpr int kPart = 100;
// Two sizes of the system font that nothing else asks for: loading one of them (they alternate,
// so each comes new to Qt's cache again) makes Qt tidy its cache at once rather than at its
// next timer, minutes later.
constexpr int kTidySizes[2] = {997, 998};

struct LetGo
{
    QList<QFont> fonts;
    QPointer<QTimer> timer;
    int tidies = 0;
};

LetGo &waiting()
{
    // Never deleted: a font must not be deleted after the application object.
    static auto *state = new LetGo;
    return *state;
}

void giveBackMemory()
{
#if defined(__GLIBC__)
    // The fonts' memory lies all over the heap: its free pages are handed back to the system
    // on a thread of their own (a second or more for a list of thousands, which the window
    // does not wait for).
    std::thread([] { malloc_trim(0); }).detach();
#endif
}

// At the quit the fonts waiting are let go at once, while Qt can still delete them.
void letGoOfAllNow()
{
    waiting().fonts.clear();
}

void tidyQtCache()
{
    LetGo &state = waiting();
    // Held only for the moment of loading: Qt's next tidy deletes it again.
    QFont tidy = platform::FontKit::instance().fontFor(QStringLiteral("System"), kTidySizes[state.tidies++ % 2]);
    QFontMetricsF(tidy).height();
}

void letGoOfPart()
{
    LetGo &state = waiting();
    const qsizetype part = qMin<qsizetype>(kPart, state.fonts.size());
    state.fonts.remove(state.fonts.size() - part, part);
    tidyQtCache();
    if (state.fonts.isEmpty()) {
        giveBackMemory();
        return;
    }
    if (state.timer)
        state.timer->start();
}

void startLettingGo(QList<QFont> fonts)
{
    auto *app = QCoreApplication::instance();
    if (!app || fonts.isEmpty() || QCoreApplication::closingDown())
        return;
    LetGo &state = waiting();
    state.fonts.append(fonts);
    fonts.clear();
    if (!state.timer) {
        state.timer = new QTimer(app);
        state.timer->setSingleShot(true);
        state.timer->setInterval(0);
        QObject::connect(state.timer, &QTimer::timeout, letGoOfPart);
        QObject::connect(app, &QCoreApplication::aboutToQuit, letGoOfAllNow);
        qAddPostRoutine(letGoOfAllNow);
    }
    state.timer->start();
}

} // namespace

HeldFonts::~HeldFonts()
{
    letGo();
}

QFont HeldFonts::familyFont(const QString &family, int size)
{
    QFont font = specimens::familyFont(family, size);
    hold(font);
    return font;
}

void HeldFonts::hold(const QFont &font)
{
    const QString key = font.key();
    if (!m_fonts.contains(key)) {
        QFont loaded = font;
        QFontMetricsF(loaded).height();
        m_fonts.insert(key, loaded);
    }
}

void HeldFonts::letGo()
{
    if (m_fonts.isEmpty())
        return;
    QList<QFont> fonts;
    fonts.reserve(m_fonts.size());
    for (const QFont &font : std::as_const(m_fonts))
        fonts.append(font);
    m_fonts.clear();
    startLettingGo(std::move(fonts));
}

int HeldFonts::pendingCount()
{
    return int(waiting().fonts.size());
}
