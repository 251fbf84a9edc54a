#include "specimens/HeldFonts.h"

#include "fonts/FontKit.h"
#include "specimens/SpecimenFonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Fonts let go at each breath. Qt's cache tidies itself when a font is added to it: the tidy
// walks every font the cache holds a few times over, and twice more for each font it deletes,
// so a breath lets go of as many as keep those walks to about kVisitsPerBreath fonts in all (a
// hundred with a few hundred loaded, one with tens of thousands: a part of a hundred then held
// the window for seconds, and a part of four at 20,000 for a quarter of a second).
constexpr int kPart = 100;
constexpr qsizetype kVisitsPerBreath = 100000;
constexpr qsizetype kWalksPerTidy = 6;
constexpr qsizetype kWalksPerDeletion = 2;
// Fonts let go between two hand-backs of free memory to the system (see giveBackMemory).
constexpr int kFontsPerGiveBack = 300;
// Fonts the holders hold, all windows together.
int g_held = 0;
// Two sizes of the system font that nothing else asks for: loading one of them (they alternate,
// so each comes new to Qt's cache again) makes Qt tidy its cache at once rather than at its
// next timer, minutes later.
constexpr int kTidySizes[2] = {997, 998};

struct LetGo
{
    // The next to go last.
    QList<QFont> fonts;
    QPointer<QTimer> timer;
    int tidies = 0;
    int sinceGiveBack = 0;
    bool giveBackDue = false;
};

LetGo &waiting()
{
    // Never deleted: a font must not be deleted after the application object.
    static auto *state = new LetGo;
    return *state;
}

// Hands the heap's free pages back to the system. It walks every free block of the heap and
// holds the allocator's lock meanwhile (a thread of its own would still hold the window at its
// next allocation), so it runs in a breath of its own, every few hundred fonts: the fonts go in the
// order they were made, so what a part frees lies together in a few large blocks and each walk
// stays short (10-30 ms for a list of 3,000 families) instead of growing with what was freed.
void giveBackMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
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
    QFont tidy = fonts::FontKit::instance().fontFor(QStringLiteral("System"), kTidySizes[state.tidies++ % 2]);
    QFontMetricsF(tidy).height();
}

// One breath's step: a part of the fonts let go, or the memory they took given back.
void nextStep()
{
    LetGo &state = waiting();
    if (state.giveBackDue) {
        state.giveBackDue = false;
        giveBackMemory();
    } else {
        // Qt's cache holds the fonts held and those waiting here, at the least.
        const qsizetype loaded = qMax<qsizetype>(1, g_held + state.fonts.size());
        const qsizetype walks = kVisitsPerBreath / loaded;
        const qsizetype part = qMin<qsizetype>(
            qBound<qsizetype>(1, (walks - kWalksPerTidy) / kWalksPerDeletion, qsizetype(kPart)), state.fonts.size());
        state.fonts.remove(state.fonts.size() - part, part);
        tidyQtCache();
        state.sinceGiveBack += int(part);
        if (state.sinceGiveBack >= kFontsPerGiveBack || state.fonts.isEmpty()) {
            state.sinceGiveBack = 0;
            state.giveBackDue = true;
        }
    }
    if ((state.giveBackDue || !state.fonts.isEmpty()) && state.timer)
        state.timer->start();
}

// `fonts` in the order they were made.
void startLettingGo(QList<QFont> fonts)
{
    auto *app = QCoreApplication::instance();
    if (!app || fonts.isEmpty() || QCoreApplication::closingDown())
        return;
    LetGo &state = waiting();
    // Let go of from the end: the first made go first.
    std::reverse(fonts.begin(), fonts.end());
    fonts.append(state.fonts);
    state.fonts = std::move(fonts);
    if (!state.timer) {
        state.timer = new QTimer(app);
        state.timer->setSingleShot(true);
        state.timer->setInterval(0);
        QObject::connect(state.timer, &QTimer::timeout, nextStep);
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
        ++g_held;
        m_made.append(loaded);
    }
}

void HeldFonts::letGo()
{
    if (m_fonts.isEmpty())
        return;
    g_held -= int(m_fonts.size());
    QList<QFont> fonts = std::move(m_made);
    m_made.clear();
    m_fonts.clear();
    startLettingGo(std::move(fonts));
}

int HeldFonts::pendingCount()
{
    return int(waiting().fonts.size());
}
